// The Direct3D-9-like personality of the software display device: a device with a back
// buffer, textures (render targets in the default pool, managed and system-memory ones),
// off-screen surfaces, vertex buffers, Clear, screen-space quads drawn through the
// stage-0 colour and alpha operations and the alpha blend, Present, and device loss with
// Reset. The texture creator stands in for the utility library's one.
//
// The rules of the original that the drawing layer depends on are kept, so a fault there
// shows here: default-pool textures cannot be locked (their pixels go through a
// system-memory twin), drawing happens between BeginScene and EndScene, a present must not
// happen inside a scene, and a lost device is reset only after every default-pool resource
// and back-buffer reference was released.
//
// Drawing arithmetic, fixed once: a pixel is covered when its centre (x, y) lies inside the
// quad (left and top edges inclusive); texels are sampled by point at floor(u * width);
// blending is out = (s * fs + d * fd + 127) / 255 per channel; modulate is (a * b + 127) / 255.
// Quads are axis-aligned rectangles (the 2D layer draws nothing else yet).
//
// The device is lost only when a test hook says so (K4_LOSE_DEVICE at a present, or
// SimulateDeviceLoss). The first TestCooperativeLevel after a loss answers DEVICELOST and
// the following ones DEVICENOTRESET, so a restore that is tried at once fails once and then
// succeeds, as when the user comes back to the program.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/device/d3d9_types.h"
#include "platform/device/device_object.h"
#include "platform/device/keyed_rows.h"
#include "platform/device/pixel_format.h"
#include "platform/device/soft_device.h"
#include "platform/os/messages.h"
#include "platform/os/rect.h"

namespace plat {

class IDirect3DSurface9 : public DeviceObject {
public:
    // A null rectangle locks the whole surface.
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();
    HRESULT GetDesc(D3DSURFACE_DESC* desc);

    SoftSurface& Pixels() { return *pixels_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }
    bool IsRenderTarget() const { return (desc_.Usage & D3DUSAGE_RENDERTARGET) != 0; }

private:
    friend class IDirect3DDevice9;
    friend class IDirect3DTexture9;
    IDirect3DSurface9(IDirect3DDevice9* device, IDirect3DTexture9* container,
                      std::shared_ptr<SoftSurface> pixels, const D3DSURFACE_DESC& desc,
                      bool lockable);
    ~IDirect3DSurface9() override;

    Ref<IDirect3DDevice9> device_;
    Ref<IDirect3DTexture9> container_;  // the texture whose level this is
    std::shared_ptr<SoftSurface> pixels_;
    D3DSURFACE_DESC desc_;
    bool lockable_;
};

class IDirect3DTexture9 : public DeviceObject {
public:
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** out);
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    SoftSurface& Pixels() { return *pixels_; }
    const D3DSURFACE_DESC& Desc() const { return desc_; }

private:
    friend class IDirect3DDevice9;
    friend class IDirect3DSurface9;
    IDirect3DTexture9(IDirect3DDevice9* device, std::shared_ptr<SoftSurface> pixels,
                      const D3DSURFACE_DESC& desc);
    ~IDirect3DTexture9() override;
    bool Lockable() const;

    Ref<IDirect3DDevice9> device_;
    std::shared_ptr<SoftSurface> pixels_;
    D3DSURFACE_DESC desc_;
};

// The bytes of a vertex or index buffer, counted among the device's default-pool resources
// while it lives in that pool.
class D3DBuffer9 : public DeviceObject {
public:
    // size 0 locks from offset to the end.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

protected:
    D3DBuffer9(IDirect3DDevice9* device, std::shared_ptr<std::vector<std::uint8_t>> data,
               DWORD pool);
    ~D3DBuffer9() override;

    Ref<IDirect3DDevice9> device_;
    std::shared_ptr<std::vector<std::uint8_t>> data_;
    DWORD pool_;
    bool locked_ = false;
};

class IDirect3DVertexBuffer9 : public D3DBuffer9 {
private:
    friend class IDirect3DDevice9;
    using D3DBuffer9::D3DBuffer9;
};

// 16-bit indices into the vertex stream (the batches draw their quads through them).
class IDirect3DIndexBuffer9 : public D3DBuffer9 {
private:
    friend class IDirect3DDevice9;
    using D3DBuffer9::D3DBuffer9;
};

// A sprite blit handed to the device in one piece (see IDirect3DDevice9::DrawSpriteBlit).
struct SpriteBlit {
    IDirect3DTexture9* texture;
    IDirect3DSurface9* target;
    RECT dst;
    int sx, sy;
    int texWidth, texHeight;
    DWORD colorOp, alphaOp;
    D3DCOLOR diffuse;
    D3DCOLOR clearColour;
    bool whole;
    bool clear;  // dst is cleared to clearColour first
    bool mirrored;
};

class IDirect3DDevice9 : public DeviceObject {
public:
    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT Present(const RECT* src, const RECT* dst, HWND window, const void* dirty);
    HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, IDirect3DSurface9** out);

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          DWORD pool, IDirect3DTexture9** out, void* shared);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool,
                               IDirect3DVertexBuffer9** out, void* shared);
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, DWORD pool,
                                        IDirect3DSurface9** out, void* shared);
    // Only D3DFMT_INDEX16.
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, DWORD pool,
                              IDirect3DIndexBuffer9** out, void* shared);

    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* target);
    HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* dst);
    HRESULT UpdateSurface(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst,
                          const POINT* dstPoint);
    HRESULT StretchRect(IDirect3DSurface9* src, const RECT* srcRect, IDirect3DSurface9* dst,
                        const RECT* dstRect, DWORD filter);

    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT SetRenderState(DWORD state, DWORD value);
    HRESULT GetRenderState(DWORD state, DWORD* value);
    // Inline: the drawing layer sets the sprite stage before every blit.
    HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) {
        if (stage >= 8 || type >= stage0_.size()) return D3DERR_INVALIDCALL;
        // Only stage 0 takes part in drawing.
        if (stage == 0 && stage0_[type] != value) {
            stage0_[type] = value;
            ++stateChanges_;
        }
        return D3D_OK;
    }
    HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value);
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* vb, UINT offset, UINT stride);
    HRESULT SetFVF(DWORD fvf);
    // Triangle strips of two triangles forming an axis-aligned quad.
    HRESULT DrawPrimitive(DWORD type, UINT start, UINT count);
    // One quad of four vertices in strip order (not from a vertex buffer) drawn onto target,
    // as SetRenderTarget(target), a Clear of *clear to clearColour when clear is given and
    // DrawPrimitive of those vertices would draw it, leaving the render target as it was:
    // the drawing layer's single sprites, without the vertex buffer and the target switches.
    HRESULT DrawQuadOnto(IDirect3DSurface9* target, const D3DTLVERTEX* v, const RECT* clear,
                         D3DCOLOR clearColour);
    // The quad DrawQuadOnto draws for the vertices of a sprite on whole pixels over whole
    // texels one to one: pixel edges at dst's sides less half a pixel, texture coordinates
    // sx / texWidth .. (sx + width) / texWidth and sy / texHeight .. (sy + height) / texHeight,
    // one vertex colour, in the current states. Drawn here without the vertices when the
    // sprite loops take it whole (the texture is texWidth x texHeight, the rectangles lie in
    // their surfaces, the states are a sprite's): true. Otherwise false, and nothing is done:
    // the caller hands the vertices to DrawQuadOnto. Mirrored: the texture coordinates run
    // backwards, from sx / texWidth to (sx - width) / texWidth (a sprite facing the other way).
    bool DrawSpriteRectOnto(IDirect3DSurface9* target, const RECT& dst, int sx, int sy,
                            int texWidth, int texHeight, D3DCOLOR diffuse, const RECT* clear,
                            D3DCOLOR clearColour, bool mirrored = false);
    // The drawing layer's blit of a sprite in one call: the stage of a sprite set (colorOp and
    // alphaOp over the texture and the vertex colour), SetTexture(0, texture), then, when
    // whole is true, DrawSpriteRectOnto with the rest of the record (a clear, if any, of
    // exactly its rectangle): its answer. With whole false, or when it answers false, only the
    // stage and the texture are set.
    bool DrawSpriteBlit(const SpriteBlit& blit);
    // True while a keyed sprite blit onto target in this stage (colorOp and alphaOp over the
    // texture and the vertex colour diffuse) belongs to the run of keyed sprites the last
    // DrawSpriteBlit that drew one began: the same target and stage, no state changed since
    // (the stage it set, the blend and the sprite loops' answer stand), in a scene, the
    // device not lost. Inline: its caller holds these in registers.
    [[gnu::always_inline]] bool InSpriteRun(const IDirect3DSurface9* target, DWORD colorOp,
                                            DWORD alphaOp, D3DCOLOR diffuse) const {
        // (The run ends with the scene and when the device is lost: EndSpriteRun.)
        const SpriteLane& run = spriteLane_;
        return run.at == stateChanges_ && run.target == target && run.colorOp == colorOp &&
               run.alphaOp == alphaOp && run.diffuse == diffuse;
    }
    // A sprite of that run, asked right after InSpriteRun answered true: what DrawSpriteBlit
    // draws for the blit of texture onto the run's target in its stage, unscaled and without a
    // clear, w by h at (x, y), reading the texels of rows sy.. from column lo on (backwards
    // along each row when mirrored, from column lo + w - 1 down), the texture being texWidth
    // by texHeight to its user. Taken when the texture is a 32-bit sheet whose rows there were
    // found keyed before and the sprite lies inside both surfaces: true, with the texture set
    // as SetTexture sets it. Otherwise false, and nothing is done. Only what differs from one
    // sprite of a run to the next is handed over, in registers where they reach.
    bool DrawRunSprite(IDirect3DTexture9* texture, int x, int y, int w, int h, int lo, int sy,
                       int texWidth, int texHeight, bool mirrored);
    // Several sprites of one texture in that run, read forwards, in order: each drawn as
    // DrawRunSprite draws it, the texture and the target looked at once for all of them and
    // each sprite's bounds and rows for itself. Those before the first it does not take are
    // drawn; their count (0: nothing is done).
    int DrawRunSprites(IDirect3DTexture9* texture, int texWidth, int texHeight,
                       const RunSprite* sprites, int count);
    // True when target is the render target already, so that SetRenderTarget(0, target)
    // would change nothing.
    bool IsRenderTargetNow(const IDirect3DSurface9* target) const {
        return target && target->IsRenderTarget() && renderTarget_ == target->pixels_;
    }
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices);
    // The same quads with their four vertices named by indices startIndex..startIndex + 3
    // (plus baseVertexIndex).
    HRESULT DrawIndexedPrimitive(DWORD type, int baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primCount);
    HRESULT SetDialogBoxMode(BOOL on);

    // Test hook: the device is lost, as when another program took the full screen.
    void SimulateDeviceLoss();
    bool IsLost() const { return state_ != State::Ok; }
    // Default-pool resources and back-buffer references alive (a reset needs none).
    int DefaultPoolResources() const { return defaultPool_.load(); }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }
    // Index buffers made so far (tests: the batches make one per group they draw).
    int IndexBuffersCreated() const { return indexBuffersCreated_; }
    // Tests: the way the last quad drawn took (one colour, a sprite's texels, or pixel by
    // pixel through the general arithmetic).
    // Sprite: the sprite row loops; SpriteWhole: the same loops reached without the general
    // set-up, for a quad on whole pixels reading whole texels one to one. Triangles: a quad
    // that is not an axis-aligned rectangle, drawn as its two triangles.
    // Textured: a quad of one vertex colour reading its texture by other operations, through
    // loops fixed per format and operation; Modulated: one whose stage modulates each texel
    // by a colour, unscaled across, eight pixels at a time.
    // SpriteKeyed: a sprite handed over as its rectangles whose rows were found keyed before,
    // straight to the keyed row loops.
    enum class QuadPath {
        None,
        Constant,
        Sprite,
        SpriteWhole,
        SpriteKeyed,
        Textured,
        Modulated,
        General,
        Triangles,
        TriangleRows  // triangles a row at a time with the formats fixed
    };
    QuadPath LastQuadPath() const { return lastQuadPath_; }
    // The pixels of the current render target (the utility library's font draws into it);
    // null while the device is lost.
    SoftSurface* RenderTargetPixels() const {
        return state_ == State::Ok ? renderTarget_.get() : nullptr;
    }

private:
    friend class IDirect3D9;
    friend class IDirect3DSurface9;
    friend class IDirect3DTexture9;
    friend class D3DBuffer9;
    enum class State { Ok, Lost, NotReset };

    IDirect3DDevice9(const D3DCAPS9& caps, const D3DPRESENT_PARAMETERS& params);
    ~IDirect3DDevice9() override;
    // Makes the back buffer and the default states of the presentation parameters.
    bool Setup(const D3DPRESENT_PARAMETERS& params);
    void ResetStates();
    // Draws the quad of the four vertices (strip order) into rt (the render target, or the
    // target DrawQuadOnto names).
    void DrawQuad(const D3DTLVERTEX* v, SoftSurface& rt);
    // DrawQuad for the common sprite case (see DrawQuad); the way it was drawn, or
    // QuadPath::None when it does not apply.
    QuadPath DrawSpriteQuad(SoftSurface& rt, const D3DTLVERTEX* const* corner, int x0, int x1,
                            int y0, int y1, float minX, float maxX, float minY, float maxY);
    // How the sprite loops draw a quad of the vertex colour onto rt in the current states;
    // false when they do not.
    struct SpriteShading {
        bool wide;        // 32-bit texels and target (else 16-bit)
        bool texelAlpha;  // the texel's alpha is the coverage (else the vertex alpha)
        std::uint32_t vertexAlpha;
    };
    // (Both inline: defined and used in the sprite quads' file alone, in each of its ways in.)
    inline bool SpriteShadingOf(const SoftSurface& rt, D3DCOLOR diffuse, SpriteShading* out) const;
    // DrawSpriteBlit's stage (see there).
    inline void SetSpriteStage(DWORD colorOp, DWORD alphaOp);
    // The texels of a keyed sprite whose rows were found keyed before (see there).
    inline bool KnownKeyedTexels(const SoftSurface& tex, int lo, int sy, int w, int h,
                                 bool mirrored, const std::uint8_t** texels,
                                 std::size_t* texelPitch);
    // The rows of those texels over the pixels x.., y.. of rt, for the keyed row loops (see
    // there).
    inline void KnownKeyedRows(SoftSurface& rt, int x, int y, int w, int h,
                               const std::uint8_t* texels, std::size_t texelPitch,
                               d3d9_internal::KeyedRows* q);
    // The run of keyed sprites ends (the scene ends, the device is lost).
    void EndSpriteRun() { spriteLane_.at = ~std::uint64_t{0}; }
    // DrawSpriteRectOnto's work.
    inline bool DrawSpriteRect(IDirect3DSurface9* target, const RECT& dst, int sx, int sy,
                               int texWidth, int texHeight, D3DCOLOR diffuse, const RECT* clear,
                               D3DCOLOR clearColour, bool mirrored);
    // SetTexture's work for stage 0. Sprites of two sheets often take turns (a character and
    // its mark, one after another across a crowd): the texture set before is kept, and setting
    // it again swaps it back instead of counting references up and down for every sprite.
    [[gnu::always_inline]] void BindTexture(IDirect3DTexture9* texture) {
        if (!texture) {
            texture_.reset();
        } else if (texture_ != texture->pixels_) {
            if (previousTexture_ == texture->pixels_)
                std::swap(texture_, previousTexture_);
            else
                BindAnotherTexture(texture);
        }
    }
    // BindTexture for a texture that is neither of the two kept (out of line: it counts
    // references, which the sprites of a crowd need not).
    void BindAnotherTexture(IDirect3DTexture9* texture);
    // The same worked out from the states, without the answer kept from the quad before.
    bool WorkOutSpriteShading(const SoftSurface& rt, D3DCOLOR diffuse, SpriteShading* out) const;
    // The pixels x0..x1 by y0..y1 of rt from the texels first.., firstRow.. read in order,
    // or, mirrored, from texel first backwards along each row (not onto the texture itself).
    void DrawWholeSprite(SoftSurface& rt, const SpriteShading& shading, int x0, int y0, int x1,
                         int y1, int first, int firstRow, bool mirrored);
    // DrawQuad for a quad of one vertex colour, unscaled across its texture, whose stage
    // modulates each texel by a colour (the texel and the target not the same surface, the
    // column table filled): false, with nothing drawn, for any other.
    bool DrawModulatedQuad(SoftSurface& rt, int x0, int y0, int x1, int y1, float minY, float maxY,
                           double vT, double vB, D3DCOLOR diffuse);
    // Any quad, as the two triangles of its strip (see DrawQuad).
    void DrawTriangles(const D3DTLVERTEX* v, SoftSurface& rt);

    D3DCAPS9 caps_;
    D3DPRESENT_PARAMETERS params_;
    State state_ = State::Ok;
    bool inScene_ = false;
    bool fullScreen_ = false;
    std::atomic<int> defaultPool_{0};
    std::shared_ptr<SoftSurface> backBuffer_;
    std::shared_ptr<SoftSurface> renderTarget_;
    std::shared_ptr<SoftSurface> texture_;          // stage 0
    std::shared_ptr<SoftSurface> previousTexture_;  // the one set before it, kept
    std::shared_ptr<std::vector<std::uint8_t>> stream_;
    std::shared_ptr<std::vector<std::uint8_t>> indices_;
    std::vector<int> columnTexel_;        // DrawQuad's texel column per pixel column
    std::vector<int> rowTexel_;           // and texel row per pixel row
    std::vector<std::uint8_t> mirrored_;  // the texels of a mirrored sprite, turned round
    // What mirrored_ holds: the texture (by serial; a surface keeps its format, so the bytes
    // per texel go with it) and its count of changes then, and the cell (MirroredCell: the
    // first texel, the first row, the texels across and the rows). A crowd facing one way
    // draws the same block again and again.
    struct MirroredKey {
        std::uint64_t serial = 0, changes = 0, cell = ~std::uint64_t{0};
        bool operator==(const MirroredKey&) const = default;
    };
    MirroredKey mirroredKey_{};
    int indexBuffersCreated_ = 0;
    QuadPath lastQuadPath_ = QuadPath::None;
    UINT streamOffset_ = 0;
    UINT streamStride_ = 0;
    DWORD fvf_ = 0;
    std::array<DWORD, 256> renderStates_{};
    std::array<DWORD, 33> stage0_{};
    std::array<DWORD, 14> sampler0_{};
    // Counts the changes to renderStates_, stage0_ and sampler0_ (ResetStates included), and
    // to nothing else. Every answer kept from one quad to the next (shadingAnswer_,
    // spriteStage_, spriteLane_) stands while the count does, so each must key for itself
    // whatever else it reads: the render target and the texture are not counted, because
    // SetRenderTarget and SetTexture come around nearly every sprite of a crowd and would end
    // its run; shadingAnswer_ keys the formats of both, spriteLane_ its target object and
    // format (and DrawRunSprite looks at the texture anew), spriteStage_ reads neither.
    std::uint64_t stateChanges_ = 0;
    // The stage SetSpriteStage set last, and stateChanges_ once it was set.
    struct SpriteStage {
        std::uint64_t at = ~std::uint64_t{0};
        DWORD colorOp = 0, alphaOp = 0;
    };
    SpriteStage spriteStage_;
    // The run of keyed sprites DrawSpriteBlit drew last: stateChanges_ then (the stage it set,
    // the blend and the sprite loops' answer stand while it stands), the target and its
    // format, the stage's operations and the vertex colour. It begins in a scene on a device
    // that is not lost, and EndSpriteRun ends it wherever either stops being so.
    struct SpriteLane {
        std::uint64_t at = ~std::uint64_t{0};
        const IDirect3DSurface9* target = nullptr;
        D3DFORMAT rf = D3DFMT_UNKNOWN;
        DWORD colorOp = 0, alphaOp = 0;
        D3DCOLOR diffuse = 0;
    };
    SpriteLane spriteLane_;
    // The rows of the run's sprite drawn last, kept here rather than on the stack, so that
    // DrawRunSprite hands over to the row loops as its last step.
    d3d9_internal::KeyedRows runRows_{};
    struct ShadingAnswer {
        std::uint64_t stateChanges = ~std::uint64_t{0};
        D3DFORMAT textureFormat = D3DFMT_UNKNOWN, targetFormat = D3DFMT_UNKNOWN;
        D3DCOLOR diffuse = 0;
        bool sprite = false;
        SpriteShading shading{};
    };
    mutable ShadingAnswer shadingAnswer_;
};

class IDirect3D9 : public DeviceObject {
public:
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
    HRESULT GetDeviceCaps(UINT adapter, DWORD type, D3DCAPS9* caps);
    // K4_FAIL: d3d_device fails every creation, d3d_hardware_vertex the one with hardware
    // vertex processing.
    HRESULT CreateDevice(UINT adapter, DWORD type, HWND focus, DWORD flags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** out);

private:
    friend IDirect3D9* Direct3DCreate9(UINT sdk);
    IDirect3D9() = default;
};

// Null with K4_FAIL=d3d_create or a wrong SDK version.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// The texture creator of the utility library: one level of the size asked for.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                          DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DTexture9** out);

// Tests: every quad is drawn pixel by pixel through the general arithmetic (true), the
// reference that the faster ways are held to, or by the fastest way that gives its pixels
// (false).
void UseGeneralQuadPath(bool general);

// Tests: every quad, rectangles included, is drawn as the two triangles of its strip (true),
// the way a rotated quad is drawn, or by the rectangle paths (false).
void UseTriangleQuadPath(bool triangles);

// The version text the display driver reports for its interface ("9", or "8" with
// K4_FAIL=d3d_ddi_version: a driver older than the program needs).
const char* DisplayDriverDdiVersion();

}  // namespace plat
