/*
 * Emulates a subset of the Direct3D 9 API in software: the device, textures, surfaces and vertex
 * and index buffers are backed by in-memory SoftSurface pixel stores and byte vectors.
 * IDirect3D9::CreateDevice checks the presentation parameters, builds a device and calls Setup to
 * allocate the back buffer, which starts as the render target. Every resource created in the
 * default pool raises the device's defaultPool_ count in its constructor and lowers it in its
 * destructor, and Reset refuses while that count is nonzero. Device loss moves through Ok, Lost
 * and NotReset via Present, TestCooperativeLevel and Reset. The draw calls accept only four
 * pre-transformed vertices forming a two-triangle strip, which they hand to DrawQuad; FailStep
 * checks, keyed by a step name, can force a named step to fail.
 */
#include "platform/device/d3d9.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/device/d3d9_internal.h"
#include "platform/seams/seams.h"
#include "platform/window/display_window.h"
#include "platform/window/presenter.h"

namespace plat {

namespace d3d9_internal {
// Atomic so that UseGeneralQuadPath and UseTriangleQuadPath can be called from any thread; the
// relaxed stores impose no ordering on other memory.
std::atomic<bool> generalQuadPath{false};
std::atomic<bool> triangleQuadPath{false};
}  // namespace d3d9_internal

using namespace d3d9_internal;

namespace {

// Reported as both texture limits by GetDeviceCaps, and used by CreateDevice when the caps it
// reads give a zero width.
constexpr DWORD kMaxTextureSide = 8192;
// Upper bound, in bytes, on the length of vertex and index buffers (1 MiB).
constexpr UINT kMaxVertexBuffer = 1u << 20;
// The only vertex layout the draw calls take: a screen-space position with rhw, a diffuse colour
// and one texture coordinate set, matching D3DTLVERTEX.
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Formats allowed for the back buffer by CreateDevice and Reset.
bool IsBackBufferFormat(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_A1R5G5B5;
}

// Textures and offscreen surfaces may also carry an alpha channel.
bool IsTextureFormat(D3DFORMAT f) {
    return IsBackBufferFormat(f) || f == D3DFMT_A8R8G8B8;
}

}  // namespace

// ---- surfaces

IDirect3DSurface9::IDirect3DSurface9(IDirect3DDevice9* device, IDirect3DTexture9* container,
                                     std::shared_ptr<SoftSurface> pixels,
                                     const D3DSURFACE_DESC& desc, bool lockable)
    : device_(device),
      container_(container),
      pixels_(std::move(pixels)),
      desc_(desc),
      lockable_(lockable) {
    // A texture's level is counted with its texture.
    if (!container && desc.Pool == D3DPOOL_DEFAULT) ++device->defaultPool_;
}

// Mirrors the constructor, so a level surface (one with a container) is neither counted nor
// uncounted, and the texture alone keeps its place in defaultPool_.
IDirect3DSurface9::~IDirect3DSurface9() {
    if (!container_ && desc_.Pool == D3DPOOL_DEFAULT) --device_->defaultPool_;
}

// The pixel store is shared with the container texture, so a texture level follows the texture's
// lockability rather than its own flag. pBits points at the rectangle's top-left pixel, while
// Pitch stays the full row stride: for left 10, top 5 and 4 bytes per pixel, pBits is Row(5) + 40.
// A rectangle outside the surface, or a store that TryLock refuses because it is already locked,
// is rejected. Flags are ignored.
HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked) return D3DERR_INVALIDCALL;
    const bool lockable = container_ ? container_->Lockable() : lockable_;
    if (!lockable) return D3DERR_INVALIDCALL;
    SoftSurface& s = *pixels_;
    const RECT r = rect ? *rect : s.Bounds();
    if (!s.Holds(r) || !s.TryLock()) return D3DERR_INVALIDCALL;
    locked->Pitch = s.Pitch();
    locked->pBits = s.Row(r.top) + r.left * s.BytesPerPixel();
    return D3D_OK;
}

// Because the store is shared, a lock taken through the texture can be released here and the
// reverse also holds; a failed Unlock in the store becomes INVALIDCALL.
HRESULT IDirect3DSurface9::UnlockRect() {
    return pixels_->Unlock() ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

// ---- textures

IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* device, std::shared_ptr<SoftSurface> pixels,
                                     const D3DSURFACE_DESC& desc)
    : device_(device), pixels_(std::move(pixels)), desc_(desc) {
    // A texture has a single level, so it is counted once, here, and its level surfaces are not
    // counted.
    if (desc.Pool == D3DPOOL_DEFAULT) ++device->defaultPool_;
}

IDirect3DTexture9::~IDirect3DTexture9() {
    if (desc_.Pool == D3DPOOL_DEFAULT) --device_->defaultPool_;
}

// Managed and system-memory textures can always be locked, while a default-pool texture can be
// locked only if it was created with D3DUSAGE_DYNAMIC.
bool IDirect3DTexture9::Lockable() const {
    return desc_.Pool != D3DPOOL_DEFAULT || (desc_.Usage & D3DUSAGE_DYNAMIC) != 0;
}

// Level 0 is the only level, because CreateTexture refuses more than one. Each call allocates a
// new surface wrapper over the same pixels and hands ownership to the caller. The wrapper gets the
// texture's description retyped as a surface and the texture's current lockability.
HRESULT IDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
    if (!out || level != 0) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // The output is cleared first, so a forced failure leaves the caller holding null rather than
    // a stale pointer.
    if (FailStep("d3d_surface_level")) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc = desc_;
    desc.Type = D3DRTYPE_SURFACE;
    *out = new (std::nothrow) IDirect3DSurface9(device_.get(), this, pixels_, desc, Lockable());
    return *out ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (!desc || level != 0) return D3DERR_INVALIDCALL;
    *desc = desc_;
    desc->Type = D3DRTYPE_SURFACE;
    return D3D_OK;
}

// Works like the surface LockRect over the same pixel store, so a lock taken through either object
// blocks the other until Unlock.
HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked || level != 0 || !Lockable()) return D3DERR_INVALIDCALL;
    SoftSurface& s = *pixels_;
    const RECT r = rect ? *rect : s.Bounds();
    if (!s.Holds(r) || !s.TryLock()) return D3DERR_INVALIDCALL;
    locked->Pitch = s.Pitch();
    locked->pBits = s.Row(r.top) + r.left * s.BytesPerPixel();
    return D3D_OK;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return pixels_->Unlock() ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---- vertex and index buffers

D3DBuffer9::D3DBuffer9(IDirect3DDevice9* device, std::shared_ptr<std::vector<std::uint8_t>> data,
                       DWORD pool)
    : device_(device), data_(std::move(data)), pool_(pool) {
    // Buffers follow the same default-pool accounting as textures and surfaces, which keeps Reset
    // blocked until they are released.
    if (pool_ == D3DPOOL_DEFAULT) ++device->defaultPool_;
}

D3DBuffer9::~D3DBuffer9() {
    if (pool_ == D3DPOOL_DEFAULT) --device_->defaultPool_;
}

// A size of 0 means from offset to the end, so an offset equal to the length with size 0 is
// accepted and yields the end pointer. Offset is checked before the subtraction, so length -
// offset cannot wrap. For example, with length 256, offset 200 and size 64, 64 > 56 is rejected.
// Only one lock may be held at a time, and there is no per-region locking.
HRESULT D3DBuffer9::Lock(UINT offset, UINT size, void** data, DWORD) {
    if (!data || locked_) return D3DERR_INVALIDCALL;
    const std::size_t length = data_->size();
    if (offset > length || (size != 0 && size > length - offset)) return D3DERR_INVALIDCALL;
    locked_ = true;
    *data = data_->data() + offset;
    return D3D_OK;
}

HRESULT D3DBuffer9::Unlock() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

// ---- the device

IDirect3DDevice9::IDirect3DDevice9(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& params)
    : caps_(caps), params_(params) {}

// Leaves full-screen mode if the device set it, so the desktop display mode comes back when the
// device goes away.
IDirect3DDevice9::~IDirect3DDevice9() {
    if (fullScreen_) SetDisplayFullScreen(false);
}

// The new back buffer is allocated first, so on failure the method returns false with the old
// buffer, parameters and bindings untouched. On success the render target goes back to the new
// back buffer, every binding is dropped, any scene and sprite run is closed and all states return
// to their defaults. The display mode switches only when the windowed flag differs from the
// current mode.
bool IDirect3DDevice9::Setup(const D3DPRESENT_PARAMETERS& params) {
    auto back =
        SoftSurface::Create(static_cast<int>(params.BackBufferWidth),
                            static_cast<int>(params.BackBufferHeight), params.BackBufferFormat);
    if (!back) return false;
    params_ = params;
    backBuffer_ = std::move(back);
    renderTarget_ = backBuffer_;
    texture_.reset();
    previousTexture_.reset();
    stream_.reset();
    indices_.reset();
    inScene_ = false;
    EndSpriteRun();
    ResetStates();
    const bool full = !params.Windowed;
    if (full != fullScreen_) SetDisplayFullScreen(full);
    fullScreen_ = full;
    return true;
}

// Increments stateChanges_ before rewriting the tables, so anything comparing that counter sees a
// change even if the values end up the same. The defaults give opaque blending (ONE, ZERO), a
// white texture factor, colour as texture modulated with the current colour, alpha from the
// texture alone, wrapped addressing and point filtering.
void IDirect3DDevice9::ResetStates() {
    ++stateChanges_;
    renderStates_.fill(0);
    renderStates_[D3DRS_ZENABLE] = 1;
    renderStates_[D3DRS_CULLMODE] = 3;
    renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    renderStates_[D3DRS_COLORVERTEX] = 1;
    renderStates_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    stage0_.fill(0);
    stage0_[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    stage0_[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    stage0_[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    stage0_[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    stage0_[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    stage0_[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    sampler0_.fill(0);
    sampler0_[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    sampler0_[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    sampler0_[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    sampler0_[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
}

// Closing the scene here means a BeginScene after recovery does not fail with INVALIDCALL.
void IDirect3DDevice9::SimulateDeviceLoss() {
    state_ = State::Lost;
    inScene_ = false;
    EndSpriteRun();
}

// The loss sequence is a one-shot: the first call after a loss reports DEVICELOST, and every later
// call reports DEVICENOTRESET until Reset sets Ok again.
HRESULT IDirect3DDevice9::TestCooperativeLevel() {
    switch (state_) {
        case State::Ok:
            return D3D_OK;
        case State::Lost:
            // The next question finds the program back in front.
            state_ = State::NotReset;
            return D3DERR_DEVICELOST;
        default:
            return D3DERR_DEVICENOTRESET;
    }
}

// Reset works only once TestCooperativeLevel has moved the state from Lost to NotReset. Any
// default-pool surface, texture or buffer still alive makes it fail and leaves the device needing
// a reset. A windowed reset with a zero dimension keeps both old dimensions, so from 640x480 a
// request of 0x0 or 800x0 gives 640x480. The adjusted parameters are written back to the caller.
HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params || !IsBackBufferFormat(params->BackBufferFormat)) return D3DERR_INVALIDCALL;
    if (state_ == State::Lost) return D3DERR_DEVICELOST;
    if (defaultPool_ != 0) {
        // Still holding video memory: the device stays (or becomes) lost until a reset works.
        if (state_ == State::Ok) state_ = State::NotReset;
        EndSpriteRun();
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS p = *params;
    if (p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) {
        p.BackBufferWidth = params_.BackBufferWidth;
        p.BackBufferHeight = params_.BackBufferHeight;
    }
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    if (!Setup(p)) return D3DERR_OUTOFVIDEOMEMORY;
    *params = p;
    state_ = State::Ok;
    return D3D_OK;
}

// Refused inside a BeginScene/EndScene pair. A device that is not Ok counts the frame as lost.
// DeviceLossDue can make the device lost at this point, which is the only place in this code where
// Present causes a loss. Any interval other than IMMEDIATE waits for vertical blank before the
// back buffer is shown. The rectangles, window and region are ignored.
HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*) {
    if (inScene_) return D3DERR_INVALIDCALL;
    if (state_ != State::Ok) {
        CountLostFrame();
        return D3DERR_DEVICELOST;
    }
    if (DeviceLossDue()) {
        SimulateDeviceLoss();
        CountLostFrame();
        return D3DERR_DEVICELOST;
    }
    if (params_.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) WaitForVerticalBlank();
    PresentFrame(*backBuffer_, nullptr);
    return D3D_OK;
}

// Each call makes a new wrapper that shares backBuffer_. It has no container and lies in the
// default pool, so it counts in defaultPool_, and the caller must release it before Reset can
// succeed. Only a device created with D3DPRESENTFLAG_LOCKABLE_BACKBUFFER hands out a lockable back
// buffer.
HRESULT IDirect3DDevice9::GetBackBuffer(UINT swapChain, UINT index, DWORD,
                                        IDirect3DSurface9** out) {
    if (!out || swapChain != 0 || index != 0) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (FailStep("d3d_back_buffer")) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    desc.Format = params_.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = params_.BackBufferWidth;
    desc.Height = params_.BackBufferHeight;
    *out = new (std::nothrow)
        IDirect3DSurface9(this, nullptr, backBuffer_, desc,
                          (params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    return *out ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                        D3DFORMAT format, DWORD pool, IDirect3DTexture9** out,
                                        void*) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // A levels value of 0 (a full chain in Direct3D) or 1 both produce a single level here. A pool
    // above SYSTEMMEM, such as SCRATCH, is rejected.
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth ||
        height > caps_.MaxTextureHeight || levels > 1 || !IsTextureFormat(format) ||
        pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    // A render-target texture must live in the default pool.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (FailStep("d3d_texture")) return D3DERR_INVALIDCALL;
    // Each pool has its own forced-failure step, so tests can make video memory run out while
    // system memory still succeeds, and the reverse.
    if (pool == D3DPOOL_DEFAULT && FailStep("d3d_video_memory")) return D3DERR_OUTOFVIDEOMEMORY;
    if (pool == D3DPOOL_SYSTEMMEM && FailStep("d3d_system_texture")) return E_OUTOFMEMORY;
    auto pixels = SoftSurface::Create(static_cast<int>(width), static_cast<int>(height), format);
    // A managed texture is held in video memory as well: when the device's memory is full,
    // that is what the caller is told, and it can fall back to a system-memory texture.
    if (!pixels) return pool == D3DPOOL_SYSTEMMEM ? E_OUTOFMEMORY : D3DERR_OUTOFVIDEOMEMORY;
    D3DSURFACE_DESC desc;
    desc.Format = format;
    desc.Type = D3DRTYPE_TEXTURE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Width = width;
    desc.Height = height;
    *out = new (std::nothrow) IDirect3DTexture9(this, std::move(pixels), desc);
    return *out ? D3D_OK : E_OUTOFMEMORY;
}

// Usage and FVF are ignored. The byte vector is value-initialised, so a new buffer reads as zeros.
HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD, DWORD, DWORD pool,
                                             IDirect3DVertexBuffer9** out, void*) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Length is capped at kMaxVertexBuffer (1 MiB) before any allocation.
    if (length == 0 || length > kMaxVertexBuffer || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (FailStep("d3d_vertex_buffer")) return D3DERR_OUTOFVIDEOMEMORY;
    std::shared_ptr<std::vector<std::uint8_t>> data;
    // A bad_alloc from the shared vector is turned into E_OUTOFMEMORY instead of leaving the
    // function.
    try {
        data = std::make_shared<std::vector<std::uint8_t>>(length);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *out = new (std::nothrow) IDirect3DVertexBuffer9(this, std::move(data), pool);
    return *out ? D3D_OK : E_OUTOFMEMORY;
}

// Offscreen surfaces are always lockable and have no container. A default-pool one therefore
// counts in defaultPool_ like the back buffer wrapper.
HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format,
                                                      DWORD pool, IDirect3DSurface9** out, void*) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (width == 0 || height == 0 || !IsTextureFormat(format) || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (FailStep("d3d_offscreen_surface")) return E_OUTOFMEMORY;
    auto pixels = SoftSurface::Create(static_cast<int>(width), static_cast<int>(height), format);
    if (!pixels) return E_OUTOFMEMORY;
    D3DSURFACE_DESC desc;
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Pool = pool;
    desc.Width = width;
    desc.Height = height;
    *out = new (std::nothrow) IDirect3DSurface9(this, nullptr, std::move(pixels), desc, true);
    return *out ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, DWORD pool,
                                            IDirect3DIndexBuffer9** out, void*) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Only 16-bit indices are supported, and DrawIndexedPrimitive reads them as two little-endian
    // bytes.
    if (length == 0 || length > kMaxVertexBuffer || format != D3DFMT_INDEX16 ||
        pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    std::shared_ptr<std::vector<std::uint8_t>> data;
    try {
        data = std::make_shared<std::vector<std::uint8_t>>(length);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *out = new (std::nothrow) IDirect3DIndexBuffer9(this, std::move(data), pool);
    if (!*out) return E_OUTOFMEMORY;
    // Counted only after the wrapper exists, so failed creations are not included.
    ++indexBuffersCreated_;
    return D3D_OK;
}

// The device takes its own share of the target's pixel store, so releasing the surface wrapper
// afterwards does not free the pixels being drawn to.
HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* target) {
    if (index != 0 || !target || !target->IsRenderTarget()) return D3DERR_INVALIDCALL;
    // The drawing layer names the render target before and after every draw: the same one
    // again costs nothing.
    if (renderTarget_ != target->pixels_) renderTarget_ = target->pixels_;
    return D3D_OK;
}

// Copies the whole render target into a system-memory surface of the same size and format. Bad
// arguments are reported before device loss is.
HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dst) {
    if (!target || !dst || !target->IsRenderTarget() || dst->desc_.Pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    SoftSurface& s = *target->pixels_;
    SoftSurface& d = *dst->pixels_;
    if (s.Width() != d.Width() || s.Height() != d.Height() || s.Format() != d.Format() ||
        s.IsLocked() || d.IsLocked())
        return D3DERR_INVALIDCALL;
    if (state_ != State::Ok) return D3DERR_DEVICELOST;
    CopyWholeSurface(d, s);
    return D3D_OK;
}

// Copies from system memory to the default pool with no scaling. Without a destination point the
// copy lands at the source rectangle's own position: srcRect {10,20,42,52} with no point gives
// {10,20,42,52}, and with point (0,0) gives {0,0,32,32}. Both rectangles must lie inside their
// surfaces.
HRESULT IDirect3DDevice9::UpdateSurface(IDirect3DSurface9* src, const RECT* srcRect,
                                        IDirect3DSurface9* dst, const POINT* dstPoint) {
    if (!src || !dst || src->desc_.Pool != D3DPOOL_SYSTEMMEM || dst->desc_.Pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    const SoftSurface& s = *src->pixels_;
    SoftSurface& d = *dst->pixels_;
    if (s.Format() != d.Format() || s.IsLocked() || d.IsLocked()) return D3DERR_INVALIDCALL;
    const RECT sr = srcRect ? *srcRect : s.Bounds();
    const POINT at = dstPoint ? *dstPoint : POINT{sr.left, sr.top};
    const RECT dr{at.x, at.y, at.x + (sr.right - sr.left), at.y + (sr.bottom - sr.top)};
    if (!s.Holds(sr) || !d.Holds(dr)) return D3DERR_INVALIDCALL;
    CopyPixels(d, dr, s, sr, nullptr);
    return D3D_OK;
}

// Both surfaces must be in the default pool, and the destination must be a render target. On a
// lost device the arguments are still checked, but the call returns D3D_OK without touching
// pixels. Same-format pairs go to CopyPixels; a format change is scaled by nearest neighbour here
// and converted through ARGB.
HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9* src, const RECT* srcRect,
                                      IDirect3DSurface9* dst, const RECT* dstRect, DWORD) {
    if (!src || !dst || src->desc_.Pool != D3DPOOL_DEFAULT || dst->desc_.Pool != D3DPOOL_DEFAULT ||
        !dst->IsRenderTarget())
        return D3DERR_INVALIDCALL;
    const SoftSurface& s = *src->pixels_;
    SoftSurface& d = *dst->pixels_;
    if (s.IsLocked() || d.IsLocked()) return D3DERR_INVALIDCALL;
    const RECT sr = srcRect ? *srcRect : s.Bounds();
    const RECT dr = dstRect ? *dstRect : d.Bounds();
    if (!s.Holds(sr) || !d.Holds(dr)) return D3DERR_INVALIDCALL;
    if (state_ != State::Ok) return D3D_OK;
    if (s.Format() == d.Format()) {
        CopyPixels(d, dr, s, sr, nullptr);
        return D3D_OK;
    }
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    for (int k = 0; k < dh; ++k) {
        // The 64-bit product avoids overflow before the division. For sh 64 and dh 128, row k 5
        // reads source row top + 320/128 = top + 2, so each source row is used twice.
        const int sy = sr.top + static_cast<int>(std::int64_t{k} * sh / dh);
        for (int j = 0; j < dw; ++j) {
            const int sx = sr.left + static_cast<int>(std::int64_t{j} * sw / dw);
            d.SetPixel(dr.left + j, dr.top + k,
                       ArgbToPixel(d.Format(), PixelToArgb(s.Format(), s.Pixel(sx, sy), nullptr)));
        }
    }
    return D3D_OK;
}

// Only the colour target is cleared, so depth, stencil and their values are ignored. A lost device
// or a clear without the target flag succeeds silently, but a locked target is still rejected. A
// count of 0 fills the whole target, while several rectangles are each clipped to the target and
// filled at once.
HRESULT IDirect3DDevice9::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float,
                                DWORD) {
    if (count != 0 && !rects) return D3DERR_INVALIDCALL;
    SoftSurface& rt = *renderTarget_;
    if (rt.IsLocked()) return D3DERR_INVALIDCALL;
    if (state_ != State::Ok || !(flags & D3DCLEAR_TARGET)) return D3D_OK;
    const std::uint32_t pixel = ArgbToPixel(rt.Format(), color);
    if (count == 0) {
        FillPixels(rt, rt.Bounds(), pixel);
        return D3D_OK;
    }
    if (count == 1) {
        // A keyed copy clears the rectangle its quad then covers: the quad takes the fill
        // over (DrawSpriteQuad), and anything else that uses the pixels first makes it.
        const RECT r = IntersectRect(rects[0], rt.Bounds());
        if (!IsRectEmpty(r)) rt.FillLater(r, pixel);
        return D3D_OK;
    }
    for (DWORD i = 0; i < count; ++i) {
        const RECT r = IntersectRect(rects[i], rt.Bounds());
        if (!IsRectEmpty(r)) FillPixels(rt, r, pixel);
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

// Closes any sprite run, so batched sprite work does not carry over past the scene.
HRESULT IDirect3DDevice9::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    EndSpriteRun();
    return D3D_OK;
}

// Setting a state to the value it already holds does not bump stateChanges_, so repeated calls do
// not look like changes. States beyond the table size are rejected.
HRESULT IDirect3DDevice9::SetRenderState(DWORD state, DWORD value) {
    if (state >= renderStates_.size()) return D3DERR_INVALIDCALL;
    if (renderStates_[state] != value) {
        renderStates_[state] = value;
        ++stateChanges_;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(DWORD state, DWORD* value) {
    if (!value || state >= renderStates_.size()) return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

// Samplers 1 to 15 are accepted so callers do not fail, but their values are dropped.
HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, DWORD type, DWORD value) {
    if (sampler >= 16 || type >= sampler0_.size()) return D3DERR_INVALIDCALL;
    // Only sampler 0 takes part in drawing.
    if (sampler == 0 && sampler0_[type] != value) {
        sampler0_[type] = value;
        ++stateChanges_;
    }
    return D3D_OK;
}

// Stages 1 to 7 are accepted and ignored, and only stage 0 reaches BindTexture.
HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    if (stage == 0) BindTexture(texture);
    return D3D_OK;
}

// The device keeps its own share of the buffer's bytes, so the buffer wrapper can be released
// while its data stays bound. Offset and stride are not checked until a draw.
HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* vb, UINT offset,
                                          UINT stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;
    if (vb)
        stream_ = vb->data_;
    else
        stream_.reset();
    streamOffset_ = offset;
    streamStride_ = stride;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf) {
    fvf_ = fvf;
    return D3D_OK;
}

// Accepts exactly one quad: a triangle strip of two primitives, meaning four consecutive vertices,
// in kQuadFvf layout. The byte offset is computed in 64 bits: with streamOffset 0 and start 8 the
// quad takes vertices 8 to 11, so the stream must hold 12 vertices. Every check runs before the
// lost test, so a bad call fails even on a lost device, while a valid one draws nothing there.
HRESULT IDirect3DDevice9::DrawPrimitive(DWORD type, UINT start, UINT count) {
    if (!inScene_ || type != D3DPT_TRIANGLESTRIP || count != 2 || fvf_ != kQuadFvf ||
        streamStride_ != sizeof(D3DTLVERTEX) || !stream_)
        return D3DERR_INVALIDCALL;
    const std::uint64_t offset =
        std::uint64_t{streamOffset_} + std::uint64_t{start} * streamStride_;
    if (offset + 4 * sizeof(D3DTLVERTEX) > stream_->size()) return D3DERR_INVALIDCALL;
    if (renderTarget_->IsLocked() || (texture_ && texture_->IsLocked())) return D3DERR_INVALIDCALL;
    if (state_ != State::Ok) return D3D_OK;
    D3DTLVERTEX v[4];
    std::memcpy(v, stream_->data() + offset, sizeof v);
    DrawQuad(v, *renderTarget_);
    return D3D_OK;
}

// Draws one quad onto a given render-target surface without rebinding the device's target. An
// optional clear rectangle is clipped to that surface and queued with FillLater, so the quad drawn
// next can take the fill over.
HRESULT IDirect3DDevice9::DrawQuadOnto(IDirect3DSurface9* target, const D3DTLVERTEX* v,
                                       const RECT* clear, D3DCOLOR clearColour) {
    if (!target || !target->IsRenderTarget() || !v || !inScene_) return D3DERR_INVALIDCALL;
    SoftSurface& rt = *target->pixels_;
    if (rt.IsLocked() || (texture_ && texture_->IsLocked())) return D3DERR_INVALIDCALL;
    if (state_ != State::Ok) return D3D_OK;
    if (clear) {
        const RECT r = IntersectRect(*clear, rt.Bounds());
        if (!IsRectEmpty(r)) rt.FillLater(r, ArgbToPixel(rt.Format(), clearColour));
    }
    // The target stands in for the render target while the quad is drawn, as it would
    // between two SetRenderTarget calls (without taking a share of it: this runs per sprite).
    DrawQuad(v, rt);
    return D3D_OK;
}

// Like SetStreamSource, the device keeps a share of the index bytes, so the buffer wrapper may be
// released while its indices stay bound.
HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* indices) {
    if (indices)
        indices_ = indices->data_;
    else
        indices_.reset();
    return D3D_OK;
}

// Reads four 16-bit indices starting at startIndex and adds each to baseVertexIndex, which may be
// negative. A base of -2 with index 5 gives vertex 3, read at streamOffset + 3 * stride. MinIndex
// is ignored, and numVertices only has to be at least 4. Unlike DrawPrimitive, vertices are
// bounds-checked one at a time, because indexed vertices need not be adjacent.
HRESULT IDirect3DDevice9::DrawIndexedPrimitive(DWORD type, int baseVertexIndex, UINT,
                                               UINT numVertices, UINT startIndex, UINT primCount) {
    if (!inScene_ || type != D3DPT_TRIANGLESTRIP || primCount != 2 || numVertices < 4 ||
        fvf_ != kQuadFvf || streamStride_ != sizeof(D3DTLVERTEX) || !stream_ || !indices_)
        return D3DERR_INVALIDCALL;
    // Four indices of two bytes each must fit after startIndex.
    if ((std::uint64_t{startIndex} + 4) * 2 > indices_->size()) return D3DERR_INVALIDCALL;
    if (renderTarget_->IsLocked() || (texture_ && texture_->IsLocked())) return D3DERR_INVALIDCALL;
    D3DTLVERTEX v[4];
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* at = indices_->data() + (std::size_t{startIndex} + i) * 2;
        const std::int64_t vertex = std::int64_t{baseVertexIndex} + (at[0] | at[1] << 8);
        const std::int64_t offset = std::int64_t{streamOffset_} + vertex * streamStride_;
        // A negative vertex, or one whose last byte falls past the stream, rejects the whole draw
        // before anything is drawn.
        if (vertex < 0 || offset + static_cast<std::int64_t>(sizeof(D3DTLVERTEX)) >
                              static_cast<std::int64_t>(stream_->size()))
            return D3DERR_INVALIDCALL;
        std::memcpy(&v[i], stream_->data() + offset, sizeof(D3DTLVERTEX));
    }
    if (state_ != State::Ok) return D3D_OK;
    DrawQuad(v, *renderTarget_);
    return D3D_OK;
}

// The quads are drawn in d3d9_quads.cpp, the triangles in d3d9_triangles.cpp.

HRESULT IDirect3DDevice9::SetDialogBoxMode(BOOL) {
    // Has no effect on the device; the only possible failure is the forced step.
    if (FailStep("d3d_dialog_box_mode")) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// ---- the Direct3D object

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    // Only the exact D3D_SDK_VERSION is accepted, and any other version yields null.
    if (sdkVersion != D3D_SDK_VERSION || FailStep("d3d_create")) return nullptr;
    return new (std::nothrow) IDirect3D9;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (!mode || adapter != 0) return D3DERR_INVALIDCALL;
    // The mode size is fixed at 640x480. Only the refresh rate and the format come from the
    // desktop: 16 bits per pixel maps to R5G6B5, and any other depth to X8R8G8B8.
    mode->Width = 640;
    mode->Height = 480;
    mode->RefreshRate = static_cast<UINT>(GetDesktopRefreshRate());
    mode->Format = GetDesktopBitsPerPixel() == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT IDirect3D9::GetDeviceCaps(UINT adapter, DWORD type, D3DCAPS9* caps) {
    if (!caps || adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (FailStep("d3d_caps")) return D3DERR_NOTAVAILABLE;
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    caps->TextureCaps = 0;
    caps->MaxTextureWidth = kMaxTextureSide;
    caps->MaxTextureHeight = kMaxTextureSide;
    return D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(UINT adapter, DWORD type, HWND focus, DWORD flags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // A back buffer count above one is refused, and 0 is later treated as 1.
    if (!params || adapter != 0 || type != D3DDEVTYPE_HAL ||
        !IsBackBufferFormat(params->BackBufferFormat) || params->BackBufferCount > 1)
        return D3DERR_INVALIDCALL;
    if (FailStep("d3d_device")) return D3DERR_NOTAVAILABLE;
    if ((flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && FailStep("d3d_hardware_vertex"))
        return D3DERR_NOTAVAILABLE;
    D3DPRESENT_PARAMETERS p = *params;
    if (p.Windowed) {
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
            RECT client{};
            // The device window is preferred over the focus window when sizing the back buffer
            // from a client area.
            HWND window = p.hDeviceWindow ? p.hDeviceWindow : focus;
            if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
                return D3DERR_INVALIDCALL;
            // Only the missing dimension is taken from the client area, so a given width is kept:
            // for 800x0 in a 1024x768 client the result is 800x768.
            if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(client.right);
            if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(client.bottom);
        }
    } else {
        // Full screen needs an explicit size, and a refresh rate must be either 0 or exactly the
        // desktop's current rate.
        const UINT rate = p.FullScreen_RefreshRateInHz;
        if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 ||
            (rate != 0 && rate != static_cast<UINT>(GetDesktopRefreshRate())))
            return D3DERR_INVALIDCALL;
    }
    if (p.BackBufferCount == 0) p.BackBufferCount = 1;
    D3DCAPS9 caps;
    GetDeviceCaps(adapter, type, &caps);
    if (caps.MaxTextureWidth == 0) caps.MaxTextureWidth = caps.MaxTextureHeight = kMaxTextureSide;
    auto* device = new (std::nothrow) IDirect3DDevice9(caps, p);
    if (!device) return E_OUTOFMEMORY;
    if (!device->Setup(p)) {
        device->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *params = p;
    *out = device;
    return D3D_OK;
}

// Always makes a single-level texture, whatever mip count is asked for, by routing through
// CreateTexture.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT, DWORD usage,
                          D3DFORMAT format, DWORD pool, IDirect3DTexture9** out) {
    if (!device || !out) return D3DERR_INVALIDCALL;
    return device->CreateTexture(width, height, 1, usage, format, pool, out, nullptr);
}

// Relaxed store into the shared flag; the value is not tied to any other write.
void UseGeneralQuadPath(bool general) {
    generalQuadPath.store(general, std::memory_order_relaxed);
}

void UseTriangleQuadPath(bool triangles) {
    triangleQuadPath.store(triangles, std::memory_order_relaxed);
}

// Reports "9" unless the forced failure step is taken, in which case it reports "8".
const char* DisplayDriverDdiVersion() {
    return FailStep("d3d_ddi_version") ? "8" : "9";
}

}  // namespace plat
