/*
 * Fills rectangles, plots pixels and circle outlines, and locks DirectDraw surfaces, choosing the
 * back end on each call by whether Screen.lpDTCon is set. Palette-number calls convert through
 * PalNumToRGB and go to D3DFillRect. That function sends Direct3D work to Direct3DFill and
 * DirectDraw work to ColorFill, a Blt colour fill. Direct3DFill picks one of four routes: a locked
 * software fill for textures that are not render targets, a device Clear for the colour-key
 * colour, a queued rectangle while a rectangle batch is open, or a quad drawn from the surface's
 * vertex buffer.
 */
#include "gfx/drawing/fill.h"

#include <algorithm>

#include "base/log.h"
#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/circle_walk.h"
#include "gfx/surfaces/palette.h"
#include "gfx/surfaces/surface_lock.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"

namespace {

// Cuts the span [pos, pos + len) to [0, limit); len <= 0 afterwards means nothing is left.
void ClipSpan(int& pos, int& len, int limit) {
    // The end is taken in 64 bits, so pos + len cannot overflow. Example: pos -3, len 10, limit 5
    // gives pos 0, len 5; pos 8, len 4, limit 5 gives pos 5, len 0.
    std::int64_t start = pos, end = std::int64_t{pos} + len;
    start = std::max<std::int64_t>(start, 0);
    end = std::min<std::int64_t>(end, limit);
    // pos is held to limit as well, so even an empty span has a start within [0, limit].
    pos = static_cast<int>(std::min<std::int64_t>(start, limit));
    len = static_cast<int>(std::max<std::int64_t>(end - start, 0));
}

// A DirectDraw colour fill of the rectangle, cut to the surface.
int ColorFill(DDSURFACEDATA* lpSD, int x, int y, int w, int h, std::uint32_t value) {
    // Missing surface objects give DDERR_INVALIDOBJECT; a rectangle that clips to nothing gives
    // DD_OK without calling Blt.
    if (!lpSD || !lpSD->lpDS || !lpSD->lpDS->lpDDSurface) return plat::DDERR_INVALIDOBJECT;
    ClipSpan(x, w, lpSD->nWidth);
    ClipSpan(y, h, lpSD->nHeight);
    if (w <= 0 || h <= 0) return plat::DD_OK;
    plat::RECT r{x, y, x + w, y + h};
    plat::DDBLTFX fx;
    fx.dwFillColor = value;
    // value goes straight into dwFillColor, so it is a pixel value of the surface's format.
    // DDBLT_WAIT makes Blt wait while the blitter is busy; the Blt result is returned as is.
    return lpSD->lpDS->lpDDSurface->Blt(&r, nullptr, nullptr,
                                        plat::DDBLT_COLORFILL | plat::DDBLT_WAIT, &fx);
}

// Takes the byte at shift and rescales it from 0..255 to 0..max, truncating: a byte of 200 with
// max 31 gives 6200 / 255 = 24.
std::uint32_t Scale(std::uint32_t c, int shift, int max) {
    return ((c >> shift) & 0xFF) * static_cast<std::uint32_t>(max) / 255;
}

// A D3DCOLOR as a 16-bit pixel of the surface's format.
std::uint16_t To16(DDSURFACEDATA* lpSD, std::uint32_t c) {
    if (IsFullScreenBackBuffer(lpSD)) {
        // The back buffer has 6 bits of green; the value is scaled to 5 and doubled.
        return static_cast<std::uint16_t>(Scale(c, 16, 31) << Screen.PixFmtBack.nShiftR |
                                          (Scale(c, 8, 31) * 2) << Screen.PixFmtBack.nShiftG |
                                          Scale(c, 0, 31) << Screen.PixFmtBack.nShiftB);
    }
    // Other surfaces use the screen format, including an alpha taken from the colour's top byte;
    // red 255 with nMaxR 31 becomes 31 before the shift.
    return static_cast<std::uint16_t>(Scale(c, 16, Screen.PixFmt.nMaxR) << Screen.PixFmt.nShiftR |
                                      Scale(c, 8, Screen.PixFmt.nMaxG) << Screen.PixFmt.nShiftG |
                                      Scale(c, 0, Screen.PixFmt.nMaxB) << Screen.PixFmt.nShiftB |
                                      Scale(c, 24, Screen.PixFmt.nMaxA) << Screen.PixFmt.nShiftA);
}

// Returns 0 only when the lock fails and 1 otherwise, also for depths other than 16 and 32, where
// nothing is written. Clipping uses the surface data the lock hands back, not lpSD.
int SoftwareFill(DDSURFACEDATA* lpSD, int x, int y, int w, int h, std::uint32_t color) {
    cSurfaceLock lock;
    if (!lock.Lock(lpSD)) return 0;
    DDSURFACEDATA* sd = lock.m_lpSD;
    ClipSpan(x, w, sd->nWidth);
    ClipSpan(y, h, sd->nHeight);
    if (lock.m_nBpp == 16) {
        // The colour is converted once, before the rows. The pitch is added to a pointer of the
        // pixel type, so m_nPitch counts pixels here.
        const std::uint16_t v = To16(sd, color);
        for (int j = 0; j < h; ++j) {
            auto* row = reinterpret_cast<std::uint16_t*>(lock.m_lpBits) +
                        static_cast<std::ptrdiff_t>(y + j) * lock.m_nPitch + x;
            std::fill_n(row, w, v);
        }
    } else if (lock.m_nBpp == 32) {
        for (int j = 0; j < h; ++j) {
            auto* row = reinterpret_cast<std::uint32_t*>(lock.m_lpBits) +
                        static_cast<std::ptrdiff_t>(y + j) * lock.m_nPitch + x;
            // At 32 bits the D3DCOLOR is stored unchanged as the pixel.
            std::fill_n(row, w, color);
        }
    }
    return 1;
}

// The quad of the rectangle, pixel centres inside it, in the surface's own vertex buffer.
bool WriteQuad(plat::IDirect3DVertexBuffer9* vb, int x, int y, int w, int h, std::uint32_t color) {
    // Lock(0, 0) maps the whole buffer; the four vertices are copied to its start, so it must hold
    // at least four.
    void* data = nullptr;
    if (!vb || plat::FAILED(vb->Lock(0, 0, &data, 0))) return false;
    // Subtracting 0.5 puts the quad's edges between pixel centres: x 2 and w 3 give 1.5 to 4.5,
    // which covers the centres 2, 3 and 4.
    const float l = static_cast<float>(x) - 0.5f, t = static_cast<float>(y) - 0.5f;
    const float r = static_cast<float>(x + w) - 0.5f, b = static_cast<float>(y + h) - 0.5f;
    // Left-top, left-bottom, right-top, right-bottom is the order of a two-triangle strip; z 0 and
    // rhw 1 are pre-transformed positions. The texture coordinates do not matter, since the stages
    // read only the texture factor.
    const plat::D3DTLVERTEX quad[4] = {{l, t, 0, 1, color, 0, 0},
                                       {l, b, 0, 1, color, 0, 0},
                                       {r, t, 0, 1, color, 0, 0},
                                       {r, b, 0, 1, color, 0, 0}};
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    return true;
}

int Direct3DFill(DDSURFACEDATA* lpSD, int x, int y, int w, int h, std::uint32_t color) {
    // Both redirections run before any field of lpSD is read, so the surface clipped and drawn to
    // is the resolved one.
    DDGetShareSD(&lpSD);
    D3DRedirectBackBuffer(&lpSD);
    if (!lpSD->lpDT) return 0;
    DDTEXTUREDATA& dt = *lpSD->lpDT;
    // A texture that cannot be a render target is filled through a lock instead; SoftwareFill does
    // its own clipping.
    if (!dt.bRenderTarget) return SoftwareFill(lpSD, x, y, w, h, color);

    ClipSpan(x, w, lpSD->nWidth);
    ClipSpan(y, h, lpSD->nHeight);
    if (w <= 0 || h <= 0) return 1;
    // The back buffer has its own colour-key value.
    const std::uint32_t transparent =
        lpSD == &Screen.BackBuffer ? Screen.lpDTCon->dwTransmitBack : Screen.lpDTCon->dwTransmit;
    if (dt.bColorKey && (Screen.nBpp == 16 || Screen.nBpp == 32) && color == transparent) {
        // A quad of alpha 0 would change nothing under the blend: the clear writes it.
        D3DBeginScene();
        // The render target is lpSD only for the Clear and is put back to the screen surface
        // afterwards.
        if (!D3DSetRenderTarget(0, lpSD)) return 0;
        const plat::RECT r{x, y, x + w, y + h};
        Screen.lpDevice->Clear(1, &r, plat::D3DCLEAR_TARGET, color, 1.0f, 0);
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
        return 1;
    }
    // While a rectangle batch is open the fill is only queued, to be drawn when the batch closes.
    if (RectBatch.bActive) {
        if (!dt.lpSurface) return 0;  // an empty surface takes nothing
        DDQueueRect(lpSD, x, y, w, h, color);
        return 1;
    }
    // The vertex buffer is written before the scene begins; a failed lock returns 0 with nothing
    // drawn.
    if (!WriteQuad(dt.lpVB, x, y, w, h, color)) return 0;
    if (!D3DBeginScene() || !D3DSetRenderTarget(0, lpSD)) return 0;
    // Stage 0 selects the texture factor as both colour and alpha, so the pixels take the fill
    // colour whatever texture is bound.
    Screen.lpDevice->SetRenderState(plat::D3DRS_TEXTUREFACTOR, color);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG2);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_TFACTOR);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG2);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_TFACTOR);
    Screen.lpDevice->SetStreamSource(0, dt.lpVB, 0, sizeof(plat::D3DTLVERTEX));
    Screen.lpDevice->SetFVF(plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1);
    Screen.lpDevice->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2);
    // The screen surface is restored as render target before returning, as on the Clear path.
    D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
    return 1;
}

// One pixel of a circle or of DDSetPixel.
void Plot(DDSURFACEDATA* lpSD, int x, int y, std::uint32_t dwPalNum) {
    // Points off the surface are dropped here. Under Direct3D each point is a 1 x 1 fill, queued
    // like any other while a rectangle batch is open.
    if (x < 0 || y < 0 || x >= lpSD->nWidth || y >= lpSD->nHeight) return;
    if (Screen.lpDTCon)
        DDFillRect(lpSD, x, y, 1, 1, dwPalNum);
    else
        ColorFill(lpSD, x, y, 1, 1, PalNumToRGB(dwPalNum));
}

}  // namespace

int DDFillRect(DDSURFACEDATA* lpSD, int x, int y, int w, int h, std::uint32_t dwPalNum) {
    if (Screen.lpDTCon) return D3DFillRect(lpSD, x, y, w, h, PalNumToRGB(dwPalNum));
    return ColorFill(lpSD, x, y, w, h, PalNumToRGB(dwPalNum));
}

int DDFillSurface(DDSURFACEDATA* lpSD, std::uint32_t dwPalNum) {
    if (!lpSD) return 0;
    return DDFillRect(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, dwPalNum);
}

// dwColor is used as given: a D3DCOLOR for Direct3D, a pixel value for the DirectDraw colour fill.
// With Direct3D active but no device, nothing is drawn and 0 returned.
int D3DFillRect(DDSURFACEDATA* lpSD, int x, int y, int w, int h, std::uint32_t dwColor) {
    if (!lpSD) return 0;
    if (Screen.lpDTCon) return Screen.lpDevice ? Direct3DFill(lpSD, x, y, w, h, dwColor) : 0;
    return ColorFill(lpSD, x, y, w, h, dwColor);
}

int D3DFillSurface(DDSURFACEDATA* lpSD, std::uint32_t dwColor) {
    if (!lpSD) return 0;
    return D3DFillRect(lpSD, 0, 0, lpSD->nWidth, lpSD->nHeight, dwColor);
}

void DDSetPixel(DDSURFACEDATA* lpSD, int x, int y, std::uint32_t dwPalNum) {
    if (lpSD) Plot(lpSD, x, y, dwPalNum);
}

void DDDrawCircle(DDSURFACEDATA* lpSD, int cx, int cy, int r, std::uint32_t dwPalNum) {
    // A null surface or a radius below 1 draws nothing; each walked point still goes through
    // Plot's bounds test.
    if (!lpSD || r < 1) return;
    WalkCircleOnSurface(cx, cy, r, lpSD->nWidth, lpSD->nHeight,
                        [&](int x, int y) { Plot(lpSD, x, y, dwPalNum); });
}

bool DDLock(DDSURFACEDATA* lpSD, plat::DDSURFACEDESC2* lpDesc, std::uint8_t** ppBits, int bpp) {
    // Under Direct3D only the log line is written; lpDesc and ppBits are not touched, yet the
    // answer is true.
    if (Screen.lpDTCon) {
        ErrorLog("D3DではDDLockは未対応");
        return true;
    }
    if (!lpSD || !lpDesc || !lpSD->lpDS || !lpSD->lpDS->lpDDSurface) return false;
    // DirectDraw needs dwSize before Lock; the null rectangle locks the whole surface.
    lpDesc->dwSize = sizeof(plat::DDSURFACEDESC2);
    if (plat::FAILED(lpSD->lpDS->lpDDSurface->Lock(nullptr, lpDesc, plat::DDLOCK_WAIT, nullptr)))
        return false;
    // ppBits is filled only for 8, 16, 24 or 32. With another bpp the surface is still locked and
    // true returned, so the caller unlocks it either way.
    if (ppBits && (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        *ppBits = static_cast<std::uint8_t*>(lpDesc->lpSurface);
    return true;
}
