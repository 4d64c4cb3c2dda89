// Blank surfaces in both back ends, their release, the scene containers and the surface
// list of the Direct3D back end.
#include "gfx/surfaces/surface.h"

#include <cstring>
#include <iterator>
#include <new>

#include "base/globals.h"
#include "base/log.h"
#include "base/message_box.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fill.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"
#include "platform/os/threads.h"

// Never destroyed: surfaces released during process exit still find it.
CheckedList<DDSURFACEDATA*>& SDList = *new CheckedList<DDSURFACEDATA*>;

namespace {

// Releases the interface if one is held and always nulls the pointer, so a second call on the same
// field does nothing.
template <class T>
void ReleaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Copies at most 259 bytes and always terminates the result. A null source gives an empty string.
void CopyText(char (&dst)[260], const char* src) {
    std::strncpy(dst, src ? src : "", sizeof dst - 1);
    dst[sizeof dst - 1] = '\0';
}

// The vertex layout of the four-vertex quad that each owning Direct3D surface gets: pretransformed
// position, diffuse colour and one texture coordinate set.
constexpr plat::DWORD kQuadFvf = plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1;

// The warning of a texture that cannot be made, and the close that follows it.
void TextureFailureAndClose() {
    // The box is shown only when the context has a warning text. The close message is posted
    // either way.
    if (Screen.lpDTCon && !Screen.lpDTCon->strTextureWarning.empty())
        ErrorBox(Screen.lpDTCon->strTextureWarning.c_str());
    plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
}

// nDDMemory 1 asks for system memory only. Any other value first lets the driver choose, then
// falls back to system memory. Needs lpDS to be allocated already.
bool CreateDirectDrawSurface(DDSURFACEDATA* lpSD, int w, int h, int bColorKey, int nDDMemory) {
    if (!Screen.lpDD || !lpSD->lpDS) return false;
    DDSDATA& ds = *lpSD->lpDS;
    // A surface made again over a live one gives the old one back first.
    ReleaseInterface(ds.lpDDSurface);
    auto create = [&](bool system) {
        plat::DDSURFACEDESC2 desc;
        desc.dwFlags = plat::DDSD_CAPS | plat::DDSD_HEIGHT | plat::DDSD_WIDTH;
        desc.dwWidth = static_cast<plat::DWORD>(w);
        desc.dwHeight = static_cast<plat::DWORD>(h);
        desc.ddsCaps.dwCaps =
            plat::DDSCAPS_OFFSCREENPLAIN | (system ? plat::DDSCAPS_SYSTEMMEMORY : 0);
        return Screen.lpDD->CreateSurface(&desc, &ds.lpDDSurface, nullptr);
    };
    // placement records where the surface really ended up, so a request for 0 that fell back is
    // stored as 1.
    int placement = nDDMemory;
    if (plat::FAILED(create(nDDMemory == 1))) {
        if (nDDMemory == 1) {
            ReportLog("CreateSurface System Err");
            return false;
        }
        if (plat::FAILED(create(true))) {
            ReportLog("CreateSurface Video -> System Err");
            return false;
        }
        placement = 1;
    }
    // Only the exact value 1 sets a source key, a single colour with low and high both
    // Screen.dwColorKey. A failed SetColorKey is only logged, and the surface still counts as
    // created.
    if (bColorKey == 1) {
        plat::DDCOLORKEY key{Screen.dwColorKey, Screen.dwColorKey};
        if (plat::FAILED(ds.lpDDSurface->SetColorKey(plat::DDCKEY_SRCBLT, &key)))
            ReportLog("SetColorKey Err");
    }
    // The size is known before the fill, which clips to it: a new surface starts as the
    // transparent colour.
    lpSD->nWidth = lpSD->nTexWidth = w;
    lpSD->nHeight = lpSD->nTexHeight = h;
    DDFillRect(lpSD, 0, 0, w, h, 0);
    lpSD->nDDMemory = placement;
    return true;
}

// Without bRecreate the record is reset and, unless it shares, gets a new ID and its own quad
// buffer. With bRecreate the ID, buffer and any kept system-memory texture stay. A sharing surface
// only records its size; it never gets a texture and never enters SDList.
bool CreateDirect3DSurface(DDSURFACEDATA* lpSD, int w, int h, int bColorKey, int nDDMemory,
                           int nMemoryType, DDSURFACEDATA* lpShareSD, int bRecreate) {
    if (!Screen.lpDevice || !Screen.lpDTCon || !lpSD->lpDT) return false;
    DDTEXTUREDATA& dt = *lpSD->lpDT;
    if (!bRecreate) {
        CopyText(lpSD->szSurfaceType, "OffScreen");
        CopyText(lpSD->szFileName, "E");
        dt.nMemoryType = nMemoryType;
        ReleaseInterface(dt.lpSurface);
        ReleaseInterface(dt.lpSystemSurface);
        ReleaseInterface(dt.lpTexture);
        dt.bColorKey = bColorKey == 1;
        if (!lpShareSD) {
            // IDs come from a counter on the context; DDFreeSurfaceData matches on them when it
            // clears SDList.
            dt.dwID = static_cast<std::uint32_t>(Screen.lpDTCon->nDTCount++);
            ReleaseInterface(dt.lpVB);
            if (plat::FAILED(Screen.lpDevice->CreateVertexBuffer(
                    4 * sizeof(plat::D3DTLVERTEX), plat::D3DUSAGE_WRITEONLY, kQuadFvf,
                    plat::D3DPOOL_MANAGED, &dt.lpVB, nullptr))) {
                ReportLog("CreateVertexBuffer Err");
                return false;
            }
        }
    }
    lpSD->nDDMemory = nDDMemory;
    if (lpShareSD) {
        lpSD->nWidth = lpSD->nTexWidth = w;
        lpSD->nHeight = lpSD->nTexHeight = h;
        return true;
    }

    int tw = w, th = h;
    // The texture may grow past the requested size (power of two, square). nWidth and nHeight keep
    // the request, while nTexWidth and nTexHeight take the real size below. An oversized texture
    // is only warned about, not refused.
    D3DAdjustTextureSize(&tw, &th);
    if (!D3DCheckTextureSize(static_cast<unsigned>(tw), static_cast<unsigned>(th)))
        ReportLog("上記の理由でテクスチャの描画が失敗する可能性があります。(空)");

    // Blank textures treat the no-render-target type as a render target.
    if (nMemoryType == DTMEMORYTYPE_VIDEO_NORT) nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    dt.nMemoryType = nMemoryType;
    const auto utw = static_cast<plat::UINT>(tw), uth = static_cast<plat::UINT>(th);
    if (nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        dt.bRenderTarget = 1;
        ReleaseInterface(dt.lpTexture);
        const plat::HRESULT hr = plat::D3DXCreateTexture(
            Screen.lpDevice, utw, uth, 1, plat::D3DUSAGE_RENDERTARGET,
            Screen.lpDTCon->TextureFormat, plat::D3DPOOL_DEFAULT, &dt.lpTexture);
        // Running out of video memory is not a failure here: the type switches to system memory,
        // and the next block makes the texture there.
        if (hr == plat::D3DERR_OUTOFVIDEOMEMORY) {
            ReportLog("VRAM不足のためシステムメモリにテクスチャを作成します。(空)");
            nMemoryType = dt.nMemoryType = DTMEMORYTYPE_SYSTEM;
        } else if (plat::FAILED(hr)) {
            return false;
        }
    }
    // A system-memory texture survives a reset and is kept; one is made whenever there is
    // none, also when a re-creation finds the video memory full.
    if (nMemoryType == DTMEMORYTYPE_SYSTEM && !dt.lpTexture) {
        dt.bRenderTarget = 0;
        const plat::HRESULT hr = plat::D3DXCreateTexture(
            Screen.lpDevice, utw, uth, 1, plat::D3DUSAGE_DYNAMIC, Screen.lpDTCon->TextureFormat,
            plat::D3DPOOL_SYSTEMMEM, &dt.lpTexture);
        if (plat::FAILED(hr)) {
            ReportLog("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(hr));
            TextureFailureAndClose();
            return false;
        }
    }
    // The surface of the previous texture is given back before the new level is fetched.
    ReleaseInterface(dt.lpSurface);
    const plat::HRESULT level = dt.lpTexture->GetSurfaceLevel(0, &dt.lpSurface);
    if (plat::FAILED(level)) {
        ReportLog("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(level));
        return false;
    }
    dt.lpTexture->GetLevelDesc(0, &dt.desc);
    // A render target gets a system-memory twin of the same size and format, made once and kept
    // across re-creations.
    if (nMemoryType == DTMEMORYTYPE_VIDEO_RT && !dt.lpSystemSurface) {
        const plat::HRESULT hr = Screen.lpDevice->CreateOffscreenPlainSurface(
            dt.desc.Width, dt.desc.Height, dt.desc.Format, plat::D3DPOOL_SYSTEMMEM,
            &dt.lpSystemSurface, nullptr);
        if (plat::FAILED(hr)) {
            ReportLog("CreateOffscreenPlainSurface Err hr = %x", static_cast<unsigned>(hr));
            TextureFailureAndClose();
            return false;
        }
    }
    lpSD->nWidth = w;
    lpSD->nHeight = h;
    lpSD->nTexWidth = static_cast<int>(dt.desc.Width);
    lpSD->nTexHeight = static_cast<int>(dt.desc.Height);
    // The texture is cleared to dwTransmitBack by making it the render target for one Clear, then
    // restoring the screen surface. If it cannot be set as the target it stays uncleared.
    if (D3DSetRenderTarget(0, lpSD)) {
        Screen.lpDevice->Clear(0, nullptr, plat::D3DCLEAR_TARGET, Screen.lpDTCon->dwTransmitBack,
                               1.0f, 0);
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
    }
    // A re-creation keeps its existing entry, so each surface is listed once.
    if (!bRecreate) SDList.push_back(lpSD);
    return true;
}

}  // namespace

// Either attachment triggers the release, which also takes the record off SDList.
DDSURFACEDATA::~DDSURFACEDATA() {
    if (lpDT || lpDS) DDReleaseSurface(this);
}

void DDSURFACEDEF::Set(const char* fileName, int colorKey, int ddMemory, int memoryType,
                       DDSURFACEDATA* srcSD, const void* palData, int optional, int mirrorWidth,
                       int mirrorHeight, int width, int height) {
    CopyText(szFileName, fileName);
    bColorKey = colorKey;
    nDDMemory = ddMemory;
    nMemoryType = memoryType;
    lpSrcSD = srcSD;
    lpPalData = palData;
    bOptional = optional;
    nMirrorWidth = mirrorWidth;
    nMirrorHeight = mirrorHeight;
    nWidth = width;
    nHeight = height;
}

// Indices out of range, negatives included, are reported and answered with a standby record, so
// the caller always gets a reference and the deque is never indexed out of bounds.
DDSURFACEDATA& SurfaceVector::operator[](int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < items_.size()) [[likely]]
        return items_[static_cast<std::size_t>(index)];
    checked_detail::ReportBadIndex('V', index, items_.size(), sizeof(DDSURFACEDATA));
    return checked_detail::Standby<DDSURFACEDATA>();
}

// The attachment follows Screen.bDirect3D. An existing one is kept, so repeated calls allocate
// only once.
bool DDAllocSurfaceData(DDSURFACEDATA* lpSD) {
    if (!lpSD) return false;
    if (Screen.bDirect3D) {
        if (!lpSD->lpDT) lpSD->lpDT = new (std::nothrow) DDTEXTUREDATA;
        return lpSD->lpDT != nullptr;
    }
    if (!lpSD->lpDS) lpSD->lpDS = new (std::nothrow) DDSDATA;
    return lpSD->lpDS != nullptr;
}

// Allocation comes first, so both creators can rely on lpDT or lpDS being present.
bool DDCreateSurface(DDSURFACEDATA* lpSD, int nWidth, int nHeight, int bColorKey, int nDDMemory,
                     int nMemoryType, DDSURFACEDATA* lpShareSD, int bRecreate) {
    if (!DDAllocSurfaceData(lpSD)) return false;
    if (Screen.bDirect3D)
        return CreateDirect3DSurface(lpSD, nWidth, nHeight, bColorKey, nDDMemory, nMemoryType,
                                     lpShareSD, bRecreate);
    return CreateDirectDrawSurface(lpSD, nWidth, nHeight, bColorKey, nDDMemory);
}

// Only 4, 8 and 9 are failures. Every other code, including 0, 1 (mirror failure) and negative
// texture-creation results, passes.
bool DDCheckResult(int code) {
    switch (code) {
        case 4:
            ErrorLogLine("CREATESURFACE_ERR");
            return false;
        case 8:
            ErrorLogLine("LOADIMAGE_ERR");
            return false;
        case 9:
            ErrorLogLine("SETCOLORKEY_ERR");
            return false;
        default:
            return true;
    }
}

// Rebuilds the surfaces named by lpIndices from Screen.lpSurfaceDef, releasing each one first. The
// name "E" means a blank surface of the stored size; any other name is loaded from file. A failing
// non-optional entry, or an index outside the table, stops the set and leaves later entries
// untouched.
bool DDLoadSurfaceSet(DDSURFACEDATA* lpSDArray, const int* lpIndices, int nCount) {
    if (!lpSDArray || !lpIndices || !Screen.lpSurfaceDef) return false;
    for (int k = 0; k < nCount; ++k) {
        // A sheet can take a while to decode: a thread told to end stops between sheets
        // instead of decoding the rest of the set first.
        plat::CancellationPoint();
        const int i = lpIndices[k];
        if (i < 0 || i >= Screen.nSurfaceDef) return false;
        DDReleaseSurface(&lpSDArray[i]);
        const DDSURFACEDEF& d = Screen.lpSurfaceDef[i];
        if (std::strcmp(d.szFileName, "E") == 0) {
            if (!DDCreateSurface(&lpSDArray[i], d.nWidth, d.nHeight, d.bColorKey, d.nDDMemory,
                                 d.nMemoryType, d.lpSrcSD, 0) &&
                !d.bOptional) {
                // A blank surface that cannot be made is treated as running out of memory.
                MemoryErrorAndClose();
                return false;
            }
        } else {
            const int result = DDCreateSurfaceFromFile(
                &lpSDArray[i], d.szFileName, d.bColorKey, Screen.nBpp, d.nDDMemory, d.nMemoryType,
                d.lpSrcSD, d.lpPalData, d.nMirrorWidth, d.nMirrorHeight, 0);
            if (!DDCheckResult(result) && !d.bOptional) {
                ErrorBoxF("%s の読み込みに失敗！", d.szFileName);
                return false;
            }
        }
    }
    return true;
}

namespace {

// The definition of a blank surface keeps only the creation options; its name stays empty and its
// size zero.
DDSURFACEDEF BlankDefinition(int bColorKey, int nDDMemory, int nMemoryType, DDSURFACEDATA* src) {
    DDSURFACEDEF d;
    d.bColorKey = bColorKey;
    d.nDDMemory = nDDMemory;
    d.nMemoryType = nMemoryType;
    d.lpSrcSD = src;
    return d;
}

}  // namespace

// Appends the surface and its definition together, so position i in both names the same surface.
// The definition stays even when creation fails.
bool DDAddSurfaceToVector(SurfaceVector& surfaces, SurfaceDefVector& defs, int nWidth, int nHeight,
                          int bColorKey, int nDDMemory, int nMemoryType, DDSURFACEDATA* lpSrcSD) {
    DDSURFACEDATA& sd = surfaces.emplace_back();
    defs.push_back(BlankDefinition(bColorKey, nDDMemory, nMemoryType, lpSrcSD));
    return DDCreateSurface(&sd, nWidth, nHeight, bColorKey, nDDMemory, nMemoryType, lpSrcSD, 0);
}

bool DDAddSurfaceToList(SurfaceList& surfaces, SurfaceDefList& defs, int nWidth, int nHeight,
                        int bColorKey, int nDDMemory, int nMemoryType, DDSURFACEDATA* lpSrcSD) {
    DDSURFACEDATA& sd = surfaces.emplace_back();
    defs.push_back(BlankDefinition(bColorKey, nDDMemory, nMemoryType, lpSrcSD));
    return DDCreateSurface(&sd, nWidth, nHeight, bColorKey, nDDMemory, nMemoryType, lpSrcSD, 0);
}

// Finds the record by address and drops the definition at the same position. Returns 0 when the
// record is not in this list.
int DDRemoveSurfaceFromList(SurfaceList& surfaces, SurfaceDefList& defs, DDSURFACEDATA* lpSD) {
    int position = 0;
    auto it = surfaces.begin();
    for (; it != surfaces.end(); ++it, ++position) {
        if (&*it == lpSD) break;
    }
    if (it == surfaces.end()) return 0;
    // Released before the erase, so SDList loses its pointer before the record is destroyed, and
    // the destructor then finds no attachment.
    DDReleaseSurface(lpSD);
    surfaces.erase(it);
    if (position < static_cast<int>(defs.size())) defs.erase(std::next(defs.begin(), position));
    return 1;
}

void DDFreeSurfaceData(DDSURFACEDATA* lpSD) {
    if (!lpSD) return;
    if (DDTEXTUREDATA* dt = lpSD->lpDT) {
        // A sharing surface owns nothing but its record. One that owns a texture after all
        // (it was linked after it made its own) gives it back like any other.
        const bool owns = dt->lpTexture || dt->lpVB || dt->lpSurface || dt->lpSystemSurface;
        if (!lpSD->lpShareSD || owns) {
            ReleaseInterface(dt->lpTexture);
            ReleaseInterface(dt->lpVB);
            ReleaseInterface(dt->lpSystemSurface);
            ReleaseInterface(dt->lpSurface);
            // Each SDList entry for this record, and any other whose attachment carries the same
            // ID, is removed.
            const std::uint32_t id = dt->dwID;
            for (auto it = SDList.begin(); it != SDList.end();) {
                DDSURFACEDATA* listed = *it;
                const bool same = listed == lpSD || (listed->lpDT && listed->lpDT->dwID == id);
                it = same ? SDList.erase(it) : std::next(it);
            }
        }
        // The texture record is deleted whether or not the surface was sharing.
        delete dt;
        lpSD->lpDT = nullptr;
    }
    if (DDSDATA* ds = lpSD->lpDS) {
        ReleaseInterface(ds->lpDDSurface);
        delete ds;
        lpSD->lpDS = nullptr;
    }
}

void DDReleaseSurface(DDSURFACEDATA* lpSD) {
    DDFreeSurfaceData(lpSD);
}

void DDReleaseSurfaceVector(SurfaceVector& surfaces) {
    for (DDSURFACEDATA& sd : surfaces) DDReleaseSurface(&sd);
}

void DDReleaseSurfaceList(SurfaceList& surfaces) {
    for (DDSURFACEDATA& sd : surfaces) DDReleaseSurface(&sd);
}

// Follows the share link one step only, and only under Direct3D.
void DDGetShareSD(DDSURFACEDATA** ppSD) {
    if (Screen.lpDTCon && ppSD && *ppSD && (*ppSD)->lpShareSD) *ppSD = (*ppSD)->lpShareSD;
}

// Rounds each side up to a power of two when the device needs it, then makes both sides equal to
// the larger one when only squares are allowed. For example, 300x100 becomes 512x128, and 512x512
// with bSquareOnly. Powers of two, zero or negative sides, and sides above 2^30 are left as they
// are.
void D3DAdjustTextureSize(int* pW, int* pH) {
    if (!Screen.lpDTCon || !pW || !pH) return;
    auto pow2 = [](int v) {
        if (v <= 0 || (v & (v - 1)) == 0 || v > (1 << 30)) return v;
        int p = 1;
        while (p <= v) p <<= 1;  // just above the highest set bit
        return p;
    };
    if (Screen.lpDTCon->bPow2) {
        *pW = pow2(*pW);
        *pH = pow2(*pH);
    }
    if (Screen.lpDTCon->bSquareOnly) *pW = *pH = std::max(*pW, *pH);
}

// Logs each side that is over the device maximum. Returns 1 only when both sides fit, and 0 when
// there is no context.
int D3DCheckTextureSize(unsigned w, unsigned h) {
    if (!Screen.lpDTCon) return 0;
    int ok = 1;
    if (w > Screen.lpDTCon->d3dCaps.MaxTextureWidth) {
        ReportLog("このビデオカードでは横幅%dを超える画像はサポートされていません！",
                  static_cast<int>(Screen.lpDTCon->d3dCaps.MaxTextureWidth));
        ok = 0;
    }
    if (h > Screen.lpDTCon->d3dCaps.MaxTextureHeight) {
        ReportLog("このビデオカードでは縦幅%dを超える画像はサポートされていません！",
                  static_cast<int>(Screen.lpDTCon->d3dCaps.MaxTextureHeight));
        ok = 0;
    }
    return ok;
}
