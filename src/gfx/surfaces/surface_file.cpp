// Surfaces from bitmap files in both back ends: DirectDraw makes a blank surface of the
// bitmap's size and copies the pixels itself; Direct3D loads a texture through the texture
// loader, with the transparent colour made transparent black. Mirrored sheets are built from
// a second copy of the image.
//
// A file that cannot be loaded leaves an empty surface (no device surface or texture), which
// every drawing operation takes as nothing to draw.
#include <cstring>

#include "base/globals.h"
#include "base/log.h"
#include "base/message_box.h"
#include "gfx/display/display.h"
#include "gfx/surfaces/bitmap.h"
#include "gfx/surfaces/surface.h"
#include "platform/device/d3dx_texture.h"
#include "platform/device/ddraw.h"
#include "platform/device/image_decoder.h"

namespace {

template <class T>
void ReleaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// A bounded copy that always terminates; the early return avoids a strncpy of a buffer onto
// itself.
void CopyText(char (&dst)[260], const char* src) {
    if (src == dst) return;  // a surface made again from its own file name
    std::strncpy(dst, src ? src : "", sizeof dst - 1);
    dst[sizeof dst - 1] = '\0';
}

void TextureFailureAndClose() {
    if (Screen.lpDTCon && !Screen.lpDTCon->strTextureWarning.empty())
        ErrorBox(Screen.lpDTCon->strTextureWarning.c_str());
    plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
}

// The size of a bitmap file; false when it cannot be loaded.
bool BitmapSize(const char* name, int& width, int& height) {
    plat::DecodedImage image;
    if (!plat::LoadImageFile(name, true, image, nullptr)) return false;
    width = image.width;
    height = image.height;
    return true;
}

// Releases only the device surface and the palette index; the attachment record stays allocated,
// so the surface is empty but still usable as a record.
void EmptyDirectDrawSurface(DDSURFACEDATA* lpSD) {
    if (!lpSD->lpDS) return;
    ReleaseInterface(lpSD->lpDS->lpDDSurface);
    lpSD->lpDS->lpPalIndex.reset();
}

// Reads the size from the file, makes a blank surface of that size (filled with the transparent
// colour by DDCreateSurface), then copies the pixels with CopyBitmap. Size, mirror sizes, name and
// memory setting are stored only on success. Returns 8 for an unreadable file and 4 for a failed
// surface.
int DirectDrawFromFile(DDSURFACEDATA* lpSD, const char* name, int bColorKey, int nBpp_,
                       int nDDMemory, const void* lpPalData, int W, int H) {
    int bw = 0, bh = 0;
    if (!BitmapSize(name, bw, bh)) {
        ErrorLogLine(name);
        EmptyDirectDrawSurface(lpSD);
        return 8;
    }
    if (!DDCreateSurface(lpSD, bw, bh, bColorKey, nDDMemory, 0, nullptr, 0)) {
        EmptyDirectDrawSurface(lpSD);
        return 4;
    }
    if (!CopyBitmap(lpSD, name, nBpp_, lpPalData, W, H)) {
        EmptyDirectDrawSurface(lpSD);
        return 8;
    }
    lpSD->nMirrorWidth = W;
    lpSD->nMirrorHeight = H;
    lpSD->nWidth = lpSD->nTexWidth = bw;
    lpSD->nHeight = lpSD->nTexHeight = bh;
    CopyText(lpSD->szFileName, name);
    lpSD->nDDMemory = nDDMemory;
    return 0;
}

// The colour the texture loader makes transparent: the image files' transparent colour.
plat::D3DCOLOR LoaderColorKey() {
    // Only 16 and 32 bits get a loader key; any other depth gets 0, which turns keying off. At 16
    // bits the key is the one taken from an 8-bit palette image's first entry. Red 0xFF, green 0
    // and blue 0xFF give 0xFFFF00FF.
    const plat::RGBTRIPLE& c =
        Screen.nBpp == 16 ? Screen.lpDTCon->rgbTransmit16 : Screen.lpDTCon->rgbTransmit;
    if (Screen.nBpp != 16 && Screen.nBpp != 32) return 0;
    return 0xFF000000u | std::uint32_t{c.rgbtRed} << 16 | std::uint32_t{c.rgbtGreen} << 8 |
           c.rgbtBlue;
}

// Resets the record as in the blank-surface case, then loads the file into a texture sized by
// D3DAdjustTextureSize. A sharing surface only takes the bitmap's size. Returns 0, 1 for a mirror
// failure, 4, 8, or the loader's failing HRESULT.
int Direct3DFromFile(DDSURFACEDATA* lpSD, const char* name, int bColorKey, int nBpp_, int nDDMemory,
                     int nMemoryType, DDSURFACEDATA* lpShareSD, const void* lpPalData, int W, int H,
                     int bRecreate) {
    if (!Screen.lpDevice) return 4;
    DDTEXTUREDATA& dt = *lpSD->lpDT;
    if (!bRecreate) {
        CopyText(lpSD->szSurfaceType, "OffScreenFromFile");
        CopyText(lpSD->szFileName, name);
        dt.nMemoryType = nMemoryType;
        ReleaseInterface(dt.lpSurface);
        ReleaseInterface(dt.lpSystemSurface);
        ReleaseInterface(dt.lpTexture);
        dt.bColorKey = bColorKey == 1;
        if (!lpShareSD) {
            dt.dwID = static_cast<std::uint32_t>(Screen.lpDTCon->nDTCount++);
            ReleaseInterface(dt.lpVB);
            const plat::HRESULT hr = Screen.lpDevice->CreateVertexBuffer(
                4 * sizeof(plat::D3DTLVERTEX), plat::D3DUSAGE_WRITEONLY,
                plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1,
                plat::D3DPOOL_MANAGED, &dt.lpVB, nullptr);
            if (plat::FAILED(hr)) {
                // Without its quad the surface cannot be drawn: it counts as not created.
                ReportLog("CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
                return 4;
            }
        }
    }
    int bw = 0, bh = 0;
    if (!BitmapSize(name, bw, bh)) {
        // Only a non-empty name is logged.
        if (*name) ReportLog("LoadImage Err %s", name);
        return 8;
    }
    bool mirrorFailed = false;
    if (lpShareSD) {
        lpSD->nWidth = lpSD->nTexWidth = bw;
        lpSD->nHeight = lpSD->nTexHeight = bh;
    } else {
        int tw = bw, th = bh;
        D3DAdjustTextureSize(&tw, &th);
        if (!D3DCheckTextureSize(static_cast<unsigned>(tw), static_cast<unsigned>(th)))
            ReportLog("上記の理由でテクスチャの描画が失敗する可能性があります。(%s)", name);
        const plat::D3DCOLOR key = LoaderColorKey();
        const auto utw = static_cast<plat::UINT>(tw), uth = static_cast<plat::UINT>(th);
        int type = nMemoryType;
        if (type == DTMEMORYTYPE_VIDEO_NORT) {
            ErrorLog(
                "DDCreateSurfaceFromFile Err "
                "DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成"
                "します。");
            type = DTMEMORYTYPE_VIDEO_RT;
        }
        if (type == DTMEMORYTYPE_VIDEO_RT) {
            dt.bRenderTarget = 0;
            ReleaseInterface(dt.lpTexture);
            // Loads into the managed pool, not as a render target, with no filter, so the image is
            // not scaled to the adjusted texture size. Pixels matching the key load as transparent
            // black.
            const plat::HRESULT hr = plat::D3DXCreateTextureFromFileExA(
                Screen.lpDevice, name, utw, uth, 1, 0, Screen.lpDTCon->TextureFormat,
                plat::D3DPOOL_MANAGED, plat::D3DX_FILTER_NONE, plat::D3DX_DEFAULT, key, nullptr,
                nullptr, &dt.lpTexture);
            // Running out of video memory switches to system memory. Any other failure returns the
            // HRESULT itself.
            if (hr == plat::D3DERR_OUTOFVIDEOMEMORY) {
                ReportLog("VRAM不足のためシステムメモリにテクスチャを作成します。(%s)", name);
                type = DTMEMORYTYPE_SYSTEM;
            } else if (plat::FAILED(hr)) {
                ReportLog("テクスチャの作成に失敗。(%s)", name);
                return hr;
            }
        }
        dt.nMemoryType = type;
        // A system-memory texture survives a reset and is kept when the surface is made
        // again; one is made whenever there is none.
        if (type == DTMEMORYTYPE_SYSTEM && !dt.lpTexture) {
            dt.bRenderTarget = 0;
            const plat::HRESULT hr = plat::D3DXCreateTextureFromFileExA(
                Screen.lpDevice, name, utw, uth, 1, plat::D3DUSAGE_DYNAMIC,
                Screen.lpDTCon->TextureFormat, plat::D3DPOOL_SYSTEMMEM, plat::D3DX_FILTER_NONE,
                plat::D3DX_DEFAULT, key, nullptr, nullptr, &dt.lpTexture);
            if (plat::FAILED(hr)) {
                ReportLog("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(hr), name);
                TextureFailureAndClose();
                return hr;
            }
        }
        ReleaseInterface(dt.lpSurface);
        const plat::HRESULT level = dt.lpTexture->GetSurfaceLevel(0, &dt.lpSurface);
        // A texture without its level surface is dropped, so the surface stays empty.
        if (plat::FAILED(level)) {
            ReportLog("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(level));
            ReleaseInterface(dt.lpTexture);
            return 4;
        }
        dt.lpTexture->GetLevelDesc(0, &dt.desc);
        lpSD->nWidth = bw;
        lpSD->nHeight = bh;
        lpSD->nTexWidth = static_cast<int>(dt.desc.Width);
        lpSD->nTexHeight = static_cast<int>(dt.desc.Height);
        // A non-zero mirror size loads a second, unmirrored copy of the file, and CreateMirror
        // builds the sheet into lpSD from it. The copy is always released. On failure the loaded
        // texture is kept and the result is 1.
        if (W != 0 || H != 0) {
            DDSURFACEDATA copy;
            const int loaded = DDCreateSurfaceFromFile(&copy, name, bColorKey, nBpp_, nDDMemory,
                                                       nMemoryType, nullptr, nullptr, 0, 0, 0);
            if (loaded != 0 || !CreateMirror(lpSD, &copy, W, H)) {
                ReportLog("CreateMirror Err");
                mirrorFailed = true;
            }
            DDReleaseSurface(&copy);
        }
        // A re-creation keeps its existing entry. A sharing surface never gets here, so it is
        // never listed.
        if (!bRecreate) SDList.push_back(lpSD);
    }
    lpSD->nMirrorWidth = W;
    lpSD->nMirrorHeight = H;
    lpSD->nDDMemory = nDDMemory;
    // A mirror failure returns before the palette index is built or cleared.
    if (mirrorFailed) return 1;
    // An index is built only when palette data is given and the depth is not 8. Otherwise any old
    // index is dropped.
    if (lpPalData && nBpp_ != 8)
        DDMakePalIndex(&dt.lpPalIndex, lpSD);
    else
        dt.lpPalIndex.reset();
    return 0;
}

}  // namespace

// Allocates the attachment, then picks a back end by context: Direct3D first, then DirectDraw.
// With neither context the result is 4. A null name becomes the empty string.
int DDCreateSurfaceFromFile(DDSURFACEDATA* lpSD, const char* szFileName, int bColorKey, int nBpp_,
                            int nDDMemory, int nMemoryType, DDSURFACEDATA* lpShareSD,
                            const void* lpPalData, int nMirrorWidth, int nMirrorHeight,
                            int bRecreate) {
    if (!lpSD) return 4;
    const char* name = szFileName ? szFileName : "";
    if (!DDAllocSurfaceData(lpSD)) return 4;
    if (Screen.lpDTCon)
        return Direct3DFromFile(lpSD, name, bColorKey, nBpp_, nDDMemory, nMemoryType, lpShareSD,
                                lpPalData, nMirrorWidth, nMirrorHeight, bRecreate);
    if (Screen.lpDDCon)
        return DirectDrawFromFile(lpSD, name, bColorKey, nBpp_, nDDMemory, lpPalData, nMirrorWidth,
                                  nMirrorHeight);
    return 4;
}

// Direct3D skips the check and leaves the flag alone. A null or unreadable file returns 0 and
// clears the flag. A 640x480 bitmap checked against 512x512 sets the flag to 1.
int DDCheckBitmapSize(int* pbTooLarge, const char* szFileName, int nWidth, int nHeight) {
    if (Screen.lpDTCon) return 1;
    int bw = 0, bh = 0;
    if (!szFileName || !BitmapSize(szFileName, bw, bh)) {
        if (pbTooLarge) *pbTooLarge = 0;
        return 0;
    }
    if (pbTooLarge) *pbTooLarge = (bw > nWidth || bh > nHeight) ? 1 : 0;
    return 1;
}
