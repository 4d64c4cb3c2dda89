#include "gfx/drawing/blit.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/log.h"
#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/surfaces/surface_lock.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"
#include "platform/os/trunc.h"

namespace {

plat::IDirectDrawSurface7* DirectDrawSurface(DDSURFACEDATA* sd) {
    return sd && sd->lpDS ? sd->lpDS->lpDDSurface : nullptr;
}

int Trunc(double v) {
    return plat::TruncToInt(v);
}

// The rectangle at (x, y) of size w x h, its far edges computed in 64 bits: one whose edge
// does not fit an int lies far outside every surface, and its blit draws nothing.
bool RectOf(int x, int y, int w, int h, plat::RECT* r) {
    const long long right = static_cast<long long>(x) + w, bottom = static_cast<long long>(y) + h;
    if (right < INT_MIN || right > INT_MAX || bottom < INT_MIN || bottom > INT_MAX) return false;
    *r = plat::RECT{x, y, static_cast<int>(right), static_cast<int>(bottom)};
    return true;
}

// Unscaled and inside both surfaces (nearly every blit of a frame), or unscaled and read
// right to left from inside the source in Direct3D (every sprite facing the other way;
// Direct3D cuts only the source): the clip keeps both rectangles as they are. In 64 bits, as
// the clip computes its edges.
[[gnu::always_inline]] inline bool NeedsNoCut(const DDSURFACEDATA& dst, long long DX, long long DY,
                                              long long DW, long long DH, const DDSURFACEDATA& src,
                                              long long SX, long long SY, long long SW,
                                              long long SH) {
    if (DW <= 0 || DH <= 0 || SH != DH || SY < 0 || SY + SH > src.nHeight) return false;
    if (SW == DW)
        return DX >= 0 && DY >= 0 && SX >= 0 && DX + DW <= dst.nWidth && DY + DH <= dst.nHeight &&
               SX + SW <= src.nWidth;
    return SW == -DW && Screen.lpDTCon != nullptr && SX + SW >= 0 && SX <= src.nWidth;
}

// ---- DirectDraw

int DirectDrawBltRect(DDSURFACEDATA* lpDst, int x, int y, int w, int h, DDSURFACEDATA* lpSrc,
                      int sx, int sy, std::uint32_t dwFlags) {
    plat::IDirectDrawSurface7* dst = DirectDrawSurface(lpDst);
    plat::IDirectDrawSurface7* src = DirectDrawSurface(lpSrc);
    if (!dst || !src) return 0;
    int sw = w, sh = h;
    if (!DDClipBlt(lpDst, &x, &y, &w, &h, lpSrc, &sx, &sy, &sw, &sh)) return 0;
    plat::RECT r;
    if (!RectOf(sx, sy, sw, sh, &r)) return 0;
    return dst->BltFast(static_cast<plat::DWORD>(x), static_cast<plat::DWORD>(y), src, &r,
                        dwFlags | plat::DDBLTFAST_WAIT);
}

int DirectDrawBltScale(DDSURFACEDATA* lpDst, int dx, int dy, int dw, int dh, DDSURFACEDATA* lpSrc,
                       int sx, int sy, int sw, int sh, std::uint32_t dwFlags) {
    plat::IDirectDrawSurface7* dst = DirectDrawSurface(lpDst);
    plat::IDirectDrawSurface7* src = DirectDrawSurface(lpSrc);
    if (!dst || !src) return 0;
    if (!DDClipBlt(lpDst, &dx, &dy, &dw, &dh, lpSrc, &sx, &sy, &sw, &sh)) return 0;
    plat::RECT dr, sr;
    if (!RectOf(dx, dy, dw, dh, &dr) || !RectOf(sx, sy, sw, sh, &sr)) return 0;
    const plat::DWORD flags =
        plat::DDBLT_WAIT | (dwFlags == DDBLT_COLORKEY ? plat::DDBLT_KEYSRC : 0);
    return dst->Blt(&dr, src, &sr, flags, nullptr);
}

// ---- Direct3D, the device path

// The transparent colour a keyed opaque copy leaves in the destination.
std::uint32_t TransparentOf(DDSURFACEDATA* lpDst) {
    // The 16-bit forms of the back end are pixel values; the clear takes the colour they
    // stand for, which the D3DCOLOR forms hold at both depths.
    return lpDst == &Screen.BackBuffer ? Screen.lpDTCon->dwTransmitBack
                                       : Screen.lpDTCon->dwTransmit;
}

// Every draw leaves the screen the render target; most find it so already.
[[gnu::always_inline]] inline void BackToScreenTarget(const DTCONTEXT& con) {
    const DDSURFACEDATA* screen = con.lpScreenSD;
    if (screen && screen->lpDT && screen->lpDT->bRenderTarget &&
        Screen.lpDevice->IsRenderTargetNow(screen->lpDT->lpSurface))
        return;
    D3DSetRenderTarget(0, con.lpScreenSD);
}

// A quad the device draws from its vertices (stretched, or a sprite its rectangle ways do not
// take).
[[gnu::noinline]] void DrawSpriteVertices(plat::IDirect3DSurface9* target, const plat::RECT& r,
                                          DDSURFACEDATA* lpSrc, int dx, int dy, int dw, int dh,
                                          int sx, int sy, int sw, int sh, std::uint32_t diffuse,
                                          bool clear, plat::D3DCOLOR clearColour) {
    plat::D3DTLVERTEX v[4];
    WriteSpriteVertices(v, lpSrc, dx, dy, dw, dh, sx, sy, sw, sh, diffuse);
    Screen.lpDevice->DrawQuadOnto(target, v, clear ? &r : nullptr, clearColour);
}

// The quad of a blit that needs no cut, or is cut, drawn onto target (the destination's
// surface, a render target) in a scene with no batch open: the device takes a sprite in one
// call, and the vertices when it does not take it as its rectangles.
[[gnu::always_inline]] inline int DrawOntoTarget(DTCONTEXT& con, plat::IDirect3DSurface9* target,
                                                 const plat::RECT& r, DDSURFACEDATA* lpDst,
                                                 DDSURFACEDATA* lpSrc, int dx, int dy, int dw,
                                                 int dh, int sx, int sy, int sw, int sh,
                                                 std::uint32_t dwFlags) {
    const bool clear = dwFlags == 0 && lpSrc->lpDT->bColorKey;
    const plat::D3DCOLOR clearColour = clear ? TransparentOf(lpDst) : 0;
    // Unscaled sprites and tiles, facing either way, are drawn from their rectangles,
    // without the vertices.
    const plat::SpriteBlit blit{.texture = lpSrc->lpDT->lpTexture,
                                .target = target,
                                .dst = r,
                                .sx = sx,
                                .sy = sy,
                                .texWidth = lpSrc->nTexWidth,
                                .texHeight = lpSrc->nTexHeight,
                                .colorOp = con.dwColorOp,
                                .alphaOp = con.dwAlphaOp,
                                .diffuse = con.dwDiffuse,
                                .clearColour = clearColour,
                                .whole = (sw == dw || sw == -dw) && sh == dh,
                                .clear = clear,
                                .mirrored = sw < 0};
    if (!Screen.lpDevice->DrawSpriteBlit(blit))
        DrawSpriteVertices(target, r, lpSrc, dx, dy, dw, dh, sx, sy, sw, sh, con.dwDiffuse, clear,
                           clearColour);
    BackToScreenTarget(con);
    return 1;
}

[[gnu::always_inline]] inline int DevicePath(DDSURFACEDATA* lpDst, int dx, int dy, int dw, int dh,
                                             DDSURFACEDATA* lpSrc, int sx, int sy, int sw, int sh,
                                             std::uint32_t dwFlags) {
    // A sprite inside both surfaces needs no call of the clip.
    if (!NeedsNoCut(*lpDst, dx, dy, dw, dh, *lpSrc, sx, sy, sw, sh) &&
        !DDClipBlt(lpDst, &dx, &dy, &dw, &dh, lpSrc, &sx, &sy, &sw, &sh))
        return 0;
    // The device path leaves the destination unclipped, so its far edges may not fit an int.
    plat::RECT r;
    if (!RectOf(dx, dy, dw, dh, &r)) return 0;
    DDTEXTUREDATA& src = *lpSrc->lpDT;
    if (!src.lpTexture || !lpDst->lpDT->lpSurface) return 0;
    if (SpriteBatch.bActive) {
        DDQueueSprite(lpDst, lpSrc, dx, dy, dw, dh, sx, sy, sw, sh, dwFlags);
        return 1;
    }
    DTCONTEXT& con = *Screen.lpDTCon;
    // The quad goes to the device as it is, without the texture's vertex buffer (which only
    // this draw reads, after writing it) and without making the target the render target.
    if (!src.lpVB || !(con.bInScene || D3DBeginScene())) return 0;
    // A target the device refuses draws nothing, as when it cannot be made the render target
    // (which is reported); a locked one draws nothing either, and the blit still counts.
    plat::IDirect3DSurface9* target = lpDst->lpDT->lpSurface;
    if (!target->IsRenderTarget()) {
        SetSpriteStageStates(con.dwColorOp, con.dwAlphaOp);
        Screen.lpDevice->SetTexture(0, src.lpTexture);
        ReportLog("SetRenderTarget Err %x (%s)", static_cast<unsigned>(plat::D3DERR_INVALIDCALL),
                  lpDst->szFileName);
        return 0;
    }
    return DrawOntoTarget(con, target, r, lpDst, lpSrc, dx, dy, dw, dh, sx, sy, sw, sh, dwFlags);
}

// ---- Direct3D, the software path

struct LockedPixels {
    std::uint8_t* bits;
    int pitch;  // in pixels
    int width;  // logical size, within the storage
    int height;
};

LockedPixels Pixels(const cSurfaceLock& lock) {
    const DDSURFACEDATA* sd = lock.m_lpSD;
    return LockedPixels{lock.m_lpBits, lock.m_nPitch, std::min(sd->nWidth, sd->nTexWidth),
                        std::min(sd->nHeight, sd->nTexHeight)};
}

template <class Pixel>
Pixel* At(const LockedPixels& p, int x, int y) {
    return reinterpret_cast<Pixel*>(p.bits) + static_cast<std::ptrdiff_t>(y) * p.pitch + x;
}

struct Geometry {
    int dx, dy, dw, dh, sx, sy, sw, sh;
};

// Unscaled: destination (dx + k, dy + j) takes source (sx + k, sy + j), both inside their
// logical sizes. Within one surface rows and columns run in the order that reads every
// source pixel before it is overwritten.
template <class Pixel, class Skip, class Convert>
void CopyUnscaled(const LockedPixels& d, const LockedPixels& s, const Geometry& g, bool self,
                  Skip skip, Convert convert) {
    using i64 = long long;
    const i64 dx = g.dx, dy = g.dy, sx = g.sx, sy = g.sy;
    const i64 kFrom = std::max({0LL, -dx, -sx});
    const i64 kTo = std::min({static_cast<i64>(g.dw), d.width - dx, s.width - sx});
    if (kFrom >= kTo) return;
    // Only the rows that lie in both surfaces, however large the rectangle.
    const i64 jFrom = std::max({0LL, -dy, -sy});
    const i64 jTo = std::min({static_cast<i64>(g.dh), d.height - dy, s.height - sy});
    if (jFrom >= jTo) return;
    const bool upward = self && g.dy > g.sy;
    const bool leftward = self && g.dy == g.sy && g.dx > g.sx;
    for (i64 n = jFrom; n < jTo; ++n) {
        const i64 j = upward ? jTo - 1 - (n - jFrom) : n;
        const int ty = static_cast<int>(dy + j), fy = static_cast<int>(sy + j);
        Pixel* out = At<Pixel>(d, 0, ty);
        const Pixel* in = At<Pixel>(s, 0, fy);
        if (leftward) {
            for (i64 k = kTo - 1; k >= kFrom; --k)
                if (!skip(in[sx + k])) out[dx + k] = convert(in[sx + k]);
        } else {
            for (i64 k = kFrom; k < kTo; ++k)
                if (!skip(in[sx + k])) out[dx + k] = convert(in[sx + k]);
        }
    }
}

// Scaled (and mirrored): the source row of destination row j is sy + trunc(j * ry), the
// source column of column k sx + trunc(k * rx) (one further left when reading backwards),
// with the ratios in single precision.
template <class Pixel, class Skip, class Convert>
void CopyScaled(const LockedPixels& d, const LockedPixels& s, const Geometry& g, Skip skip,
                Convert convert) {
    const float rx = static_cast<float>(g.sw) / static_cast<float>(g.dw);
    const float ry = static_cast<float>(g.sh) / static_cast<float>(g.dh);
    // Only the rows and columns that land in the destination: a huge stretch (a damaged
    // effect record) costs no more than the destination's pixels.
    const long long jFrom = std::max(0LL, -static_cast<long long>(g.dy));
    const long long jTo = std::min<long long>(g.dh, static_cast<long long>(d.height) - g.dy);
    const long long kFrom = std::max(0LL, -static_cast<long long>(g.dx));
    const long long kTo = std::min<long long>(g.dw, static_cast<long long>(d.width) - g.dx);
    for (long long j = jFrom; j < jTo; ++j) {
        const int ty = static_cast<int>(g.dy + j);
        const long long fy = g.sy + static_cast<long long>(Trunc(static_cast<float>(j) * ry));
        if (fy < 0 || fy >= s.height) continue;
        Pixel* out = At<Pixel>(d, 0, ty);
        const Pixel* in = At<Pixel>(s, 0, static_cast<int>(fy));
        for (long long k = kFrom; k < kTo; ++k) {
            const int tx = static_cast<int>(g.dx + k);
            const long long t = Trunc(static_cast<float>(k) * rx);
            long long fx;
            if (g.sw >= 0) {
                if (t < 0 || t >= g.sw) continue;
                fx = g.sx + t;
            } else {
                if (t <= g.sw || t > 0) continue;
                fx = g.sx + t - 1;
            }
            if (fx < 0 || fx >= s.width) continue;
            if (!skip(in[fx])) out[tx] = convert(in[fx]);
        }
    }
}

template <class Pixel, class Skip, class Convert>
void Copy(const LockedPixels& d, const LockedPixels& s, const Geometry& g, bool self, Skip skip,
          Convert convert) {
    if (g.sw == g.dw && g.sh == g.dh)
        CopyUnscaled<Pixel>(d, s, g, self, skip, convert);
    else
        CopyScaled<Pixel>(d, s, g, skip, convert);
}

template <class Pixel, class Convert>
void CopyKeyedOrNot(const LockedPixels& d, const LockedPixels& s, const Geometry& g, bool self,
                    bool keyed, Convert convert) {
    auto never = [](Pixel) { return false; };
    if (!keyed) {
        Copy<Pixel>(d, s, g, self, never, convert);
    } else if constexpr (sizeof(Pixel) == 2) {
        // The 16-bit test of the original: a texel without its alpha bit and bit 13.
        Copy<Pixel>(
            d, s, g, self, [](Pixel p) { return (p & 0xA000) == 0; }, convert);
    } else {
        Copy<Pixel>(
            d, s, g, self, [](Pixel p) { return (p >> 24) == 0; }, convert);
    }
}

[[gnu::noinline]] int SoftwarePath(DDSURFACEDATA* lpDst, const Geometry& g, DDSURFACEDATA* lpSrc,
                                   std::uint32_t dwFlags) {
    if (g.dw <= 0 || g.dh <= 0 || g.sw == 0 || g.sh == 0) return 0;
    // The destination is locked first and released last.
    cSurfaceLock dstLock, srcLock;
    if (!dstLock.Lock(lpDst)) return 0;
    const bool self = lpSrc == dstLock.m_lpSD;
    if (!self && !srcLock.Lock(lpSrc)) return 0;
    const LockedPixels d = Pixels(dstLock), s = Pixels(self ? dstLock : srcLock);
    const bool keyed = dwFlags == DDBLT_COLORKEY;
    if (dstLock.m_nBpp == 32) {
        CopyKeyedOrNot<std::uint32_t>(d, s, g, self, keyed, [](std::uint32_t p) { return p; });
    } else if (dstLock.m_nBpp == 16) {
        if (IsFullScreenBackBuffer(dstLock.m_lpSD)) {
            // Texture pixels into the back buffer's format: red and blue keep their value,
            // green doubles from 5 to 6 bits, alpha is dropped.
            const DDPIXFMT t = Screen.PixFmt, b = Screen.PixFmtBack;
            CopyKeyedOrNot<std::uint16_t>(d, s, g, self, keyed, [t, b](std::uint16_t p) {
                const unsigned r = (p >> t.nShiftR) & t.nMaxR, gr = (p >> t.nShiftG) & t.nMaxG,
                               bl = (p >> t.nShiftB) & t.nMaxB;
                return static_cast<std::uint16_t>(r << b.nShiftR | (gr * 2) << b.nShiftG |
                                                  bl << b.nShiftB);
            });
        } else {
            CopyKeyedOrNot<std::uint16_t>(d, s, g, self, keyed, [](std::uint16_t p) { return p; });
        }
    }
    return 1;
}

// A mirrored Direct3D surface's rectangle as the negative-width (or -height) rectangle of its
// plain image's cell.
[[gnu::always_inline]] inline void AdjustMirror(const DDSURFACEDATA& src, int* sx, int* sy, int* sw,
                                                int* sh) {
    const int W = src.nMirrorWidth, H = src.nMirrorHeight;
    if (W != 0) {
        if (*sw == W) {
            *sx += W;
            *sw = -*sw;
        } else if (*sw < W) {
            *sx = *sx - 2 * (*sx % W) + W;
            *sw = -*sw;
        }
    }
    if (H != 0) {
        if (*sh == H) {
            *sy += H;
            *sh = -*sh;
        } else if (*sh < H) {
            *sy = *sy - 2 * (*sy % H) + H;
            *sh = -*sh;
        }
    }
}

// DDBltScale in Direct3D, mirror adjustment included: one body for DDBltRect and DDBltScale,
// so that the blit of a sprite is one call.
int Direct3DBltScale(DDSURFACEDATA* lpDst, int dx, int dy, int dw, int dh, DDSURFACEDATA* lpSrc,
                     int sx, int sy, int sw, int sh, std::uint32_t dwFlags) {
    if (lpSrc && lpSrc->lpShareSD) AdjustMirror(*lpSrc, &sx, &sy, &sw, &sh);
    if (!lpDst || !lpSrc || !Screen.lpDevice) return 0;
    // Most surfaces share no other's data, and most frames draw without the virtual back
    // buffer: the calls that would change nothing are not made.
    if (lpDst->lpShareSD) DDGetShareSD(&lpDst);
    if (lpSrc->lpShareSD) DDGetShareSD(&lpSrc);
    if (Screen.lpDTCon->bVirCopy) {
        lpDst = &Screen.BackBuffer;
        lpSrc = &Screen.VirBackBuffer;
    } else if (Screen.lpDTCon->bVirBackBuffer) {
        D3DRedirectBackBuffer(&lpDst);
        D3DRedirectBackBuffer(&lpSrc);
    }
    if (!lpDst->lpDT || !lpSrc->lpDT) return 0;
    if (lpDst->lpDT->bRenderTarget && lpSrc->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM)
        return DevicePath(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
    return SoftwarePath(lpDst, Geometry{dx, dy, dw, dh, sx, sy, sw, sh}, lpSrc, dwFlags);
}

// The geometry the sprite lane takes: unscaled (a mirrored sheet's cell read backwards
// included) and needing no cut, as NeedsNoCut says, with the destination's far edges inside
// an int; *lo is the leftmost texel column read. The sums in 64 bits, as the clip forms them.
[[gnu::always_inline]] inline bool LaneGeometry(const DDSURFACEDATA& dst, int dx, int dy, int dw,
                                                int dh, const DDSURFACEDATA& src, int sx, int sy,
                                                int sw, int sh, int* lo) {
    using i64 = long long;
    if (dw <= 0 || dh <= 0 || sh != dh || sy < 0 || i64{sy} + dh > src.nHeight) return false;
    if (sw == dw) {
        *lo = sx;
        return (dx | dy | sx) >= 0 && i64{dx} + dw <= dst.nWidth && i64{dy} + dh <= dst.nHeight &&
               i64{sx} + sw <= src.nWidth;
    }
    // Read backwards: Direct3D cuts only the source, and the destination may lie partly
    // outside its surface (the device draws such a sprite from its vertices).
    if (sw != -dw || sx < dw || sx > src.nWidth || dx > INT_MAX - dw || dy > INT_MAX - dh)
        return false;
    *lo = sx - dw;
    return true;
}

// Set by UseGeneralBlitPath.
std::atomic<bool> generalBlitPath{false};

constexpr int kNotInLane = -1;

// What the sprite lane asks of the state and of the surfaces' objects before it looks at a
// blit or a run of cells: the device, a scene, no sprite batch open, the virtual back buffer
// out of play, the lane not turned off, and a destination that is no other's share.
[[gnu::always_inline]] inline bool LaneOpen(const DTCONTEXT& con, const DDSURFACEDATA* lpDst,
                                            const DDSURFACEDATA* lpSrc) {
    return lpDst && lpSrc && !lpDst->lpShareSD && Screen.lpDevice &&
           (con.bVirCopy | con.bVirBackBuffer | SpriteBatch.bActive) == 0 && con.bInScene &&
           !generalBlitPath.load(std::memory_order_relaxed);
}

// The textures of a blit in the lane: onto a render target with its surface, from a texture the
// device draws.
[[gnu::always_inline]] inline bool LaneTextures(const DDTEXTUREDATA* dt, const DDTEXTUREDATA* st) {
    return dt && st && dt->bRenderTarget && st->nMemoryType != DTMEMORYTYPE_SYSTEM &&
           st->lpTexture && st->lpVB && dt->lpSurface;
}

// The sprite lane's blit that is no sprite of a run (the first of one, a tile, a sprite with a
// clear under it): drawn onto its target, a render target, as DevicePath draws it. Out of
// line: the sprites of a run need none of its values kept.
[[gnu::noinline]] int LaneOntoTarget(plat::IDirect3DSurface9* target, DDSURFACEDATA* lpDst,
                                     DDSURFACEDATA* lpSrc, int dx, int dy, int dw, int dh, int sx,
                                     int sy, int sw, int sh, std::uint32_t dwFlags) {
    if (!target->IsRenderTarget()) return kNotInLane;
    const plat::RECT r{dx, dy, dx + dw, dy + dh};
    return DrawOntoTarget(*Screen.lpDTCon, target, r, lpDst, lpSrc, dx, dy, dw, dh, sx, sy, sw, sh,
                          dwFlags);
}

// The blit of nearly every sprite and tile of a frame, from DDBltRect or DDBltScale straight to
// the device: Direct3D, onto a render target that is no other's share from a texture the
// device draws, unscaled (a mirrored sheet's cell read backwards included) and inside both
// surfaces, in a scene, with no sprite batch open and the virtual back buffer out of play. It
// draws what Direct3DBltScale draws for it, without the steps that would change nothing for
// it; any other blit is left to Direct3DBltScale (kNotInLane), before anything is done. The
// sprites of a run (one target, one blend, keyed sheets: a crowd) go to the device with only
// what differs from one to the next.
[[gnu::always_inline]] inline int SpriteLane(DDSURFACEDATA* lpDst, int dx, int dy, int dw, int dh,
                                             DDSURFACEDATA* lpSrc, int sx, int sy, int sw, int sh,
                                             std::uint32_t dwFlags) {
    DTCONTEXT& con = *Screen.lpDTCon;
    plat::IDirect3DDevice9* const device = Screen.lpDevice;
    if (!LaneOpen(con, lpDst, lpSrc)) return kNotInLane;
    if (DDSURFACEDATA* const plain = lpSrc->lpShareSD) {
        // A mirrored sheet's cell across (AdjustMirror's steps for it); one mirrored down is
        // left to the general path.
        const int W = lpSrc->nMirrorWidth;
        if (lpSrc->nMirrorHeight != 0) return kNotInLane;
        if (W != 0 && sw <= W) {
            sx = sw == W ? sx + W : sx - 2 * (sx % W) + W;
            sw = -sw;
        }
        lpSrc = plain;
    }
    const DDTEXTUREDATA* const dt = lpDst->lpDT;
    const DDTEXTUREDATA* const st = lpSrc->lpDT;
    if (!LaneTextures(dt, st)) return kNotInLane;
    int lo;
    if (!LaneGeometry(*lpDst, dx, dy, dw, dh, *lpSrc, sx, sy, sw, sh, &lo)) return kNotInLane;
    plat::IDirect3DSurface9* const target = dt->lpSurface;
    // A sprite of the run the blit before began (no clear under it): the device looks at what
    // may differ, the target's render-target use among it.
    if ((dwFlags != 0 || !st->bColorKey) &&
        device->InSpriteRun(target, con.dwColorOp, con.dwAlphaOp, con.dwDiffuse) &&
        device->DrawRunSprite(st->lpTexture, dx, dy, dw, dh, lo, sy, lpSrc->nTexWidth,
                              lpSrc->nTexHeight, sw < 0)) {
        BackToScreenTarget(con);
        return 1;
    }
    return LaneOntoTarget(target, lpDst, lpSrc, dx, dy, dw, dh, sx, sy, sw, sh, dwFlags);
}

// DDBltKeyedCells' cells from the first on that the run of keyed sprites going on takes
// whole: SpriteLane's look at the surfaces and the state once for all of them, each cell's
// geometry as it bounds it, then the device's look at each. Those drawn: their count. (A
// mirrored sheet, which SpriteLane turns round, is left to DDBltRect.)
int KeyedCellsOfRun(DDSURFACEDATA* lpDst, DDSURFACEDATA* lpSrc, const DDKEYEDCELL* cells,
                    int count) {
    DTCONTEXT& con = *Screen.lpDTCon;
    plat::IDirect3DDevice9* const device = Screen.lpDevice;
    if (!LaneOpen(con, lpDst, lpSrc) || lpSrc->lpShareSD) return 0;
    const DDTEXTUREDATA* const dt = lpDst->lpDT;
    const DDTEXTUREDATA* const st = lpSrc->lpDT;
    if (!LaneTextures(dt, st) ||
        !device->InSpriteRun(dt->lpSurface, con.dwColorOp, con.dwAlphaOp, con.dwDiffuse))
        return 0;
    int whole = 0, lo;
    while (whole < count) {
        const DDKEYEDCELL& c = cells[whole];
        if (!LaneGeometry(*lpDst, c.x, c.y, c.w, c.h, *lpSrc, c.sx, c.sy, c.w, c.h, &lo)) break;
        ++whole;
    }
    if (whole == 0) return 0;
    const int drawn =
        device->DrawRunSprites(st->lpTexture, lpSrc->nTexWidth, lpSrc->nTexHeight, cells, whole);
    // Drawing them left the render target as it was: one look puts the screen back.
    if (drawn > 0) BackToScreenTarget(con);
    return drawn;
}

}  // namespace

void UseGeneralBlitPath(bool general) {
    generalBlitPath.store(general, std::memory_order_relaxed);
}

int DDClipBlt(DDSURFACEDATA* lpDst, int* dx, int* dy, int* dw, int* dh, DDSURFACEDATA* lpSrc,
              int* sx, int* sy, int* sw, int* sh) {
    if (!lpDst || !lpSrc || !dx || !dy || !dw || !dh || !sx || !sy || !sw || !sh) return 0;
    if (NeedsNoCut(*lpDst, *dx, *dy, *dw, *dh, *lpSrc, *sx, *sy, *sw, *sh)) return 1;
    return DDClipBltGeneral(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh);
}

int DDClipBltGeneral(DDSURFACEDATA* lpDst, int* dx, int* dy, int* dw, int* dh, DDSURFACEDATA* lpSrc,
                     int* sx, int* sy, int* sw, int* sh) {
    if (!lpDst || !lpSrc || !dx || !dy || !dw || !dh || !sx || !sy || !sw || !sh) return 0;
    long long DX = *dx, DY = *dy, DW = *dw, DH = *dh;
    long long SX = *sx, SY = *sy, SW = *sw, SH = *sh;
    const long long origSW = SW, origSH = SH;
    if (DW <= 0 || DH <= 0 || SW == 0 || SH == 0) return 0;
    const long long srcW = lpSrc->nWidth, srcH = lpSrc->nHeight;
    const long long dstW = lpDst->nWidth, dstH = lpDst->nHeight;

    if (SW == DW && SH == DH) {
        long long left = std::max(SX, 0LL), top = std::max(SY, 0LL);
        long long right = std::min(SX + SW, srcW), bottom = std::min(SY + SH, srcH);
        // A negative destination position cuts the source's left (top) side; the right
        // (bottom) side is cut against the destination in every case.
        if (DX < 0) {
            left -= DX;
            DX = 0;
        }
        if (DX + (right - left) > dstW) right = left + dstW - DX;
        if (DY < 0) {
            top -= DY;
            DY = 0;
        }
        if (DY + (bottom - top) > dstH) bottom = top + dstH - DY;
        SX = left;
        SY = top;
        SW = DW = right - left;
        SH = DH = bottom - top;
    } else {
        const double rx = static_cast<double>(SW) / static_cast<double>(DW);
        const double ry = static_cast<double>(SH) / static_cast<double>(DH);
        if (rx == 0 || ry == 0) return 0;
        const bool d3d = Screen.lpDTCon != nullptr;
        long long x0 = SX, x1 = SX + SW, y0 = SY, y1 = SY + SH;
        if (d3d && SW < 0) std::swap(x0, x1);
        if (d3d && SH < 0) std::swap(y0, y1);
        const long long left = std::max(x0, 0LL), right = std::min(x1, srcW);
        const long long top = std::max(y0, 0LL), bottom = std::min(y1, srcH);
        if (d3d && SW < 0) {
            SX = right;
            SW = left - right;
        } else {
            SX = left;
            SW = right - left;
        }
        if (d3d && SH < 0) {
            SY = bottom;
            SH = top - bottom;
        } else {
            SY = top;
            SH = bottom - top;
        }
        // The destination keeps its position and shrinks with the source.
        DW = Trunc(static_cast<double>(DW) *
                   std::fabs(static_cast<double>(SW) / static_cast<double>(origSW)));
        DH = Trunc(static_cast<double>(DH) *
                   std::fabs(static_cast<double>(SH) / static_cast<double>(origSH)));
        if (!d3d) {
            if (DX < 0) {
                if (DX + DW < 0 || DW == 0) return 0;
                const long long cut = Trunc(static_cast<double>(-DX) / DW * SW);
                SX += cut;
                SW -= cut;
                DW += DX;
                DX = 0;
            }
            if (DX + DW > dstW) {
                if (DX >= dstW || DW == 0) return 0;
                SW = Trunc(static_cast<double>(dstW - DX) / DW * SW);
                DW = dstW - DX;
            }
            if (DY < 0) {
                if (DY + DH < 0 || DH == 0) return 0;
                const long long cut = Trunc(static_cast<double>(-DY) / DH * SH);
                SY += cut;
                SH -= cut;
                DH += DY;
                DY = 0;
            }
            if (DY + DH > dstH) {
                if (DY >= dstH || DH == 0) return 0;
                SH = Trunc(static_cast<double>(dstH - DY) / DH * SH);
                DH = dstH - DY;
            }
        }
    }
    *dx = static_cast<int>(DX);
    *dy = static_cast<int>(DY);
    *dw = static_cast<int>(DW);
    *dh = static_cast<int>(DH);
    *sx = static_cast<int>(SX);
    *sy = static_cast<int>(SY);
    *sw = static_cast<int>(SW);
    *sh = static_cast<int>(SH);
    const bool keptX = SW != 0 && (SW > 0) == (origSW > 0);
    const bool keptY = SH != 0 && (SH > 0) == (origSH > 0);
    return keptX && keptY && DW > 0 && DH > 0 ? 1 : 0;
}

void DDAdjustMirrorRect(DDSURFACEDATA* lpSrc, int* sx, int* sy, int* sw, int* sh) {
    if (!Screen.lpDTCon || !lpSrc || !lpSrc->lpShareSD || !sx || !sy || !sw || !sh) return;
    AdjustMirror(*lpSrc, sx, sy, sw, sh);
}

int DDBltRect(DDSURFACEDATA* lpDst, int x, int y, int w, int h, DDSURFACEDATA* lpSrc, int sx,
              int sy, std::uint32_t dwFlags) {
    if (Screen.lpDTCon) {
        const int drawn = SpriteLane(lpDst, x, y, w, h, lpSrc, sx, sy, w, h, dwFlags);
        if (drawn != kNotInLane) return drawn;
        return Direct3DBltScale(lpDst, x, y, w, h, lpSrc, sx, sy, w, h, dwFlags);
    }
    if (Screen.lpDDCon) return DirectDrawBltRect(lpDst, x, y, w, h, lpSrc, sx, sy, dwFlags);
    return 0;
}

void DDBltKeyedCells(DDSURFACEDATA* lpDst, DDSURFACEDATA* lpSrc, const DDKEYEDCELL* cells,
                     int count) {
    int i = 0;
    while (i < count) {
        if (Screen.lpDTCon) i += KeyedCellsOfRun(lpDst, lpSrc, cells + i, count - i);
        if (i == count) return;
        const DDKEYEDCELL& c = cells[i++];
        DDBltRect(lpDst, c.x, c.y, c.w, c.h, lpSrc, c.sx, c.sy, DDBLT_COLORKEY);
    }
}

int DDBltScale(DDSURFACEDATA* lpDst, int dx, int dy, int dw, int dh, DDSURFACEDATA* lpSrc, int sx,
               int sy, int sw, int sh, std::uint32_t dwFlags) {
    // (A mirror is adjusted in Direct3D alone.)
    if (Screen.lpDTCon) {
        const int drawn = SpriteLane(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
        if (drawn != kNotInLane) return drawn;
        return Direct3DBltScale(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
    }
    if (Screen.lpDDCon)
        return DirectDrawBltScale(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
    return 0;
}

int DDBltBlend(DDSURFACEDATA* lpDst, int x, int y, int w, int h, DDSURFACEDATA* lpSrc, int sx,
               int sy, std::uint32_t dwFlags, const DDBLEND* lpBlend) {
    if (Screen.lpDTCon)
        return DDBltScaleBlend(lpDst, x, y, w, h, lpSrc, sx, sy, w, h, dwFlags, lpBlend);
    return DDBltRect(lpDst, x, y, w, h, lpSrc, sx, sy, dwFlags);
}

int DDBltScaleBlend(DDSURFACEDATA* lpDst, int dx, int dy, int dw, int dh, DDSURFACEDATA* lpSrc,
                    int sx, int sy, int sw, int sh, std::uint32_t dwFlags, const DDBLEND* lpBlend) {
    if (!Screen.lpDTCon || !lpBlend)
        return DDBltScale(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
    D3DSetDiffuse(lpBlend->dwDiffuse);
    D3DSetColorOp(lpBlend->dwColorOp);
    const int result = DDBltScale(lpDst, dx, dy, dw, dh, lpSrc, sx, sy, sw, sh, dwFlags);
    D3DResetDiffuse();
    D3DResetColorOp();
    return result;
}

void D3DSetDiffuse(std::uint32_t dwDiffuse) {
    if (Screen.lpDTCon) Screen.lpDTCon->dwDiffuse = dwDiffuse;
}
void D3DResetDiffuse() {
    D3DSetDiffuse(0xFFFFFFFFu);
}
void D3DSetColorOp(std::uint32_t dwColorOp) {
    if (Screen.lpDTCon) Screen.lpDTCon->dwColorOp = dwColorOp;
}
void D3DResetColorOp() {
    D3DSetColorOp(plat::D3DTOP_MODULATE);
}
void D3DSetAlphaOp(std::uint32_t dwAlphaOp) {
    if (Screen.lpDTCon) Screen.lpDTCon->dwAlphaOp = dwAlphaOp;
}
void D3DResetAlphaOp() {
    D3DSetAlphaOp(plat::D3DTOP_SELECTARG1);
}
