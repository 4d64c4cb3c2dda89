/*
 * Screen fades for both back ends, one frame per call. DDFadeOut and DDFadeIn each keep an angle
 * per back end across calls and step it by dStep degrees between 0 and 90; the sine of that angle
 * sets how much of the picture shows. Direct3D draws a black quad whose alpha follows the angle.
 * DirectDraw fades the palette in 8-bit modes, and in 16- and 32-bit modes rebuilds the back
 * buffer from a copy kept in FadeSD. A call returns true on the frame that reaches the end, which
 * also puts the angle back to its start for the next fade.
 */
#include "gfx/drawing/fade.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface_lock.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"
#include "platform/os/trunc.h"

namespace {

// Degrees to radians: the fade angles are kept in degrees.
constexpr double kDegree = 0.017453292519943295;

// The angle of each fade in each back end, for the life of the program.
double gFadeOutD3D = 90.0;
double gFadeOutDD = 90.0;
// Fade-in runs from 0 up to 90 and fade-out from 90 down to 0. A finished fade puts its angle back
// to its start, so an angle at its start marks the first frame of the next fade.
double gFadeInD3D = 0.0;
double gFadeInDD = 0.0;

// Weighted mix of a source channel s and a colour channel c, by level out of 256: level 256 gives
// s and level 0 gives c. For example, s=200, c=0, level=128 gives 100.
std::uint8_t Mix(int s, int c, int level) {
    return static_cast<std::uint8_t>((s * level + c * (256 - level)) >> 8);
}

// Failed ends the caller's frame without moving its angle; Skipped (no vertex buffer to fill)
// still lets the angle advance.
enum class Drawn { Yes, Skipped, Failed };

// Direct3D: a black quad over the whole target with alpha 255 - trunc(sin(A) * 255).
Drawn DrawOverlay(double angle) {
    if (!Screen.lpDevice) return Drawn::Failed;
    DDSURFACEDATA* target = &Screen.BackBuffer;
    // D3DRedirectBackBuffer may point target at another surface; the quad is sized from whichever
    // surface it ends on.
    D3DRedirectBackBuffer(&target);
    if (!target->lpDT) return Drawn::Failed;
    // At 90 degrees t is 255 and the quad is clear (alpha 0); at 0 degrees it is fully black. At
    // 30 degrees t = trunc(127.5) = 127, so alpha is 128.
    const int t = plat::TruncToInt(std::sin(angle * kDegree) * 255.0);
    const std::uint32_t diffuse = static_cast<std::uint32_t>(255 - t) << 24;
    const float W = static_cast<float>(target->nWidth), H = static_cast<float>(target->nHeight);
    const float TW = target->nTexWidth > 0 ? static_cast<float>(target->nTexWidth) : 1.0f;
    const float TH = target->nTexHeight > 0 ? static_cast<float>(target->nTexHeight) : 1.0f;
    // The corners are offset by half a pixel so the quad covers whole pixels under the Direct3D 9
    // pixel-centre rule. The strip order (top-left, bottom-left, top-right, bottom-right) makes
    // two triangles. The colour is black; only the alpha byte of the diffuse varies.
    const plat::D3DTLVERTEX quad[4] = {{-0.5f, -0.5f, 0, 1, diffuse, 0, 0},
                                       {-0.5f, H - 0.5f, 0, 1, diffuse, 0, H / TH},
                                       {W - 0.5f, -0.5f, 0, 1, diffuse, W / TW, 0},
                                       {W - 0.5f, H - 0.5f, 0, 1, diffuse, W / TW, H / TH}};
    // Colour and alpha both come from the vertex diffuse alone, so no bound texture shows.
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_COLOROP, plat::D3DTOP_SELECTARG2);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_DIFFUSE);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG2);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG2, plat::D3DTA_DIFFUSE);
    plat::IDirect3DVertexBuffer9* vb = target->lpDT->lpVB;
    void* data = nullptr;
    if (!vb || plat::FAILED(vb->Lock(0, sizeof quad, &data, 0))) return Drawn::Skipped;
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    if (!D3DBeginScene() || !D3DSetRenderTarget(0, target)) return Drawn::Failed;
    Screen.lpDevice->SetStreamSource(0, vb, 0, sizeof(plat::D3DTLVERTEX));
    Screen.lpDevice->SetFVF(kQuadFvf);
    Screen.lpDevice->DrawPrimitive(plat::D3DPT_TRIANGLESTRIP, 0, 2);
    // Puts the screen surface back as the render target; a failure here counts as Failed.
    if (!D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD)) return Drawn::Failed;
    return Drawn::Yes;
}

// DirectDraw: the picture of the fade at the angle.
void DrawDirectDraw(double angle, plat::PALETTEENTRY* lpPal, int nFirst, int nLast, std::uint8_t r,
                    std::uint8_t g, std::uint8_t b, const plat::PALETTEENTRY* lpSrc) {
    // level runs from 0 to 256: 0 at 0 degrees (the colour alone) and 256 at 90 degrees (the
    // picture alone).
    const int level = plat::TruncToInt(std::sin(angle * kDegree) * 256.0);
    if (Screen.nBpp == 8) {
        if (!lpPal || !lpSrc) return;
        // 8-bit: the mixed palette is built in lpPal from lpSrc, then only the clamped range is
        // sent to the device.
        PalFadeToRGB(lpPal, nFirst, nLast, level, r, g, b, lpSrc);
        const int first = std::max(nFirst, 0), last = std::min(nLast, 255);
        if (Screen.lpDDPalette && first <= last)
            Screen.lpDDPalette->SetEntries(0, static_cast<plat::DWORD>(first),
                                           static_cast<plat::DWORD>(last - first + 1),
                                           &lpPal[first]);
    } else if (Screen.nBpp == 16 || Screen.nBpp == 32) {
        // 16- and 32-bit: the back buffer is rewritten every frame from FadeSD, the unfaded copy,
        // so the levels of successive frames never compound.
        DDFade_UnPal(&Screen.BackBuffer, level, r, g, b, &Screen.FadeSD);
    }
}

void TakeScreenCopy() {
    // Keeps the unfaded picture in FadeSD; 8-bit modes fade the palette instead and need no copy.
    if (Screen.nBpp != 8)
        DDBltRect(&Screen.FadeSD, 0, 0, Screen.FadeSD.nWidth, Screen.FadeSD.nHeight,
                  &Screen.BackBuffer, 0, 0, 0);
}

}  // namespace

void PalFadeToRGB(plat::PALETTEENTRY* lpDst, int nFirst, int nLast, int nLevel, int r, int g, int b,
                  const plat::PALETTEENTRY* lpSrc) {
    if (!lpDst || !lpSrc) return;
    // Requested indices outside 0..255 are ignored. The peFlags of every written entry become
    // PC_RESERVED.
    const int first = std::max(nFirst, 0), last = std::min(nLast, 255);
    for (int i = first; i <= last; ++i) {
        const plat::PALETTEENTRY s = lpSrc[i];
        lpDst[i] =
            plat::PALETTEENTRY{Mix(s.peRed, r & 0xFF, nLevel), Mix(s.peGreen, g & 0xFF, nLevel),
                               Mix(s.peBlue, b & 0xFF, nLevel), plat::PC_RESERVED};
    }
}

void PalRotate(plat::PALETTEENTRY* lpDst, int nFirst, int nLast, int nCount, int nDir,
               const plat::PALETTEENTRY* lpSrc) {
    // At any other depth lpDst is left untouched.
    if (Screen.nBpp != 8 && Screen.nBpp != 16 && Screen.nBpp != 32) return;
    if (!lpDst || !lpSrc) return;
    // Both palettes are read and written as 256 entries; the local copy lets lpDst and lpSrc be
    // the same array.
    plat::PALETTEENTRY copy[256];
    std::memcpy(copy, lpSrc, sizeof copy);
    // All 256 entries are copied first. Entries outside the range, and the whole palette when the
    // range is empty or nDir is neither 0 nor 1, come out equal to lpSrc.
    std::memcpy(lpDst, copy, sizeof copy);
    const int first = std::max(nFirst, 0), last = std::min(nLast, 255);
    if (first > last || (nDir != 0 && nDir != 1)) return;
    const int n = last - first + 1;
    // c is nCount reduced into 0..n-1, negative counts included: n=5 and nCount=-3 give 2.
    const int c = ((nCount % n) + n) % n;
    for (int i = 0; i < n; ++i) {
        // nDir 0 moves each entry c places up, wrapping within the range; nDir 1 moves it down.
        // Example: with range 10..14, c=2 and nDir 0, entry 10 goes to 12 and entry 13 goes to 10.
        const int to = nDir == 0 ? (i + c) % n : (i - c + n) % n;
        lpDst[first + to] = copy[first + i];
    }
}

bool DDFadeOut(plat::PALETTEENTRY* lpPal, int nFirst, int nLast, std::uint8_t r, std::uint8_t g,
               std::uint8_t b, double dStep, const plat::PALETTEENTRY* lpSrc, bool bReset) {
    double* angle;
    // Direct3D is chosen when both back ends are present. bReset sets the angle to 0, so that call
    // draws the fully faded frame and returns true.
    if (Screen.lpDTCon) {
        angle = &gFadeOutD3D;
        if (bReset) *angle = 0;
        if (DrawOverlay(*angle) == Drawn::Failed) return false;
    } else if (Screen.lpDDCon) {
        angle = &gFadeOutDD;
        // The screen copy is taken at the idle angle, which is the first frame of a fade, before
        // bReset can move the angle.
        if (*angle == 90.0) TakeScreenCopy();
        if (bReset) *angle = 0;
        DrawDirectDraw(*angle, lpPal, nFirst, nLast, r, g, b, lpSrc);
    } else {
        return false;
    }
    // The frame at the current angle is drawn before stepping. A fade with dStep 30 starting at 90
    // draws 90, 60, 30 and 0, and returns true on the fourth call with the angle back at 90.
    if (*angle > 0) {
        *angle = std::max(*angle - dStep, 0.0);
        return false;
    }
    *angle = 90.0;
    return true;
}

bool DDFadeIn(plat::PALETTEENTRY* lpPal, int nFirst, int nLast, std::uint8_t r, std::uint8_t g,
              std::uint8_t b, double dStep, const plat::PALETTEENTRY* lpSrc, bool bReset) {
    double* angle;
    if (Screen.lpDTCon) {
        angle = &gFadeInD3D;
        // bReset sets the angle to 90, so that call draws the clear frame and finishes.
        if (bReset) *angle = 90.0;
        if (DrawOverlay(*angle) == Drawn::Failed) return false;
    } else if (Screen.lpDDCon) {
        angle = &gFadeInDD;
        if (*angle == 0.0) TakeScreenCopy();
        if (bReset) *angle = 90.0;
        DrawDirectDraw(*angle, lpPal, nFirst, nLast, r, g, b, lpSrc);
    } else {
        return false;
    }
    // This mirrors the fade-out: with dStep 45 the frames are at 0, 45 and 90, and the call
    // returns true on the third, with the angle back at 0.
    if (*angle < 90) {
        *angle = std::min(*angle + dStep, 90.0);
        return false;
    }
    *angle = 0.0;
    return true;
}

namespace {

// The 16-bit fade of one channel value of `max`, through 8-bit space. At the full level the
// fade has arrived at the picture itself: the round trip through 8-bit space would leave most
// values a step darker, and the last frame of a fade-in would differ from the scene after it.
std::uint32_t Fade16(std::uint32_t v, int max, int c, int level) {
    // Example of the darkening: with max 31, v=16 gives e=131, and 131*31/255 = 15.
    if (level == 256) return v;
    const int e = static_cast<int>(v) * 255 / max;
    const int f = (e * level + c * (256 - level)) >> 8;
    // At other levels, v=31, max 31, c=0 and level 128 give e=255, f=127, and a result of 15.
    return static_cast<std::uint32_t>(f * max / 255);
}

}  // namespace

int DDFade_UnPal(DDSURFACEDATA* lpDstSD, int nLevel, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                 DDSURFACEDATA* lpSrcSD) {
    // Direct3D: the call logs and returns 1 with nothing drawn.
    if (Screen.lpDTCon) {
        ErrorLog("D3DではDDFade_UnPalは未対応");
        return 1;
    }
    // Null surfaces or a failed lock give 0. Every other path gives 1, including depth pairs that
    // match neither case below.
    if (!lpDstSD || !lpSrcSD) return 0;
    // The source is released first, the destination last.
    cSurfaceLock dst, src;
    if (!dst.Lock(lpDstSD) || !src.Lock(lpSrcSD)) return 0;
    // Only the overlap of the two surfaces is faded.
    const int w = std::min(dst.m_lpSD->nWidth, src.m_lpSD->nWidth);
    const int h = std::min(dst.m_lpSD->nHeight, src.m_lpSD->nHeight);
    if (dst.m_nBpp == 32 && src.m_nBpp == 32) {
        // The colour's share of each mix, colour * (256 - level), is fixed for the whole frame.
        const int cr = r * (256 - nLevel), cg = g * (256 - nLevel), cb = b * (256 - nLevel);
        for (int y = 0; y < h; ++y) {
            // m_nPitch counts pixels, so a row starts at pitch times the pixel size in bytes.
            std::uint8_t* d = dst.m_lpBits + static_cast<std::ptrdiff_t>(y) * dst.m_nPitch * 4;
            const std::uint8_t* s =
                src.m_lpBits + static_cast<std::ptrdiff_t>(y) * src.m_nPitch * 4;
            int x = 0;
            // Four pixels at a time in 16-bit lanes when the level lies in 0..256: each sum
            // is then at most 255 * 256 and fits. The fourth byte of each pixel stays.
            if (nLevel >= 0 && nLevel <= 256) {
                typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
                typedef std::uint16_t Lanes16 __attribute__((vector_size(32)));
                typedef std::uint32_t Four __attribute__((vector_size(16)));
                const Lanes16 level = Lanes16{} + static_cast<std::uint16_t>(nLevel);
                Lanes16 colour{};
                // Lanes 0..2 of each pixel hold blue, green and red, matching the byte order of
                // the scalar loop; lane 3 stays 0.
                for (int i = 0; i < 16; i += 4) {
                    colour[i] = static_cast<std::uint16_t>(cb);
                    colour[i + 1] = static_cast<std::uint16_t>(cg);
                    colour[i + 2] = static_cast<std::uint16_t>(cr);
                }
                for (; x + 4 <= w; x += 4, d += 16, s += 16) {
                    Bytes16 in;
                    Four kept;
                    std::memcpy(&in, s, 16);
                    std::memcpy(&kept, d, 16);
                    const Lanes16 v = (__builtin_convertvector(in, Lanes16) * level + colour) >> 8;
                    // Narrowing keeps the low byte of each lane, which after the shift is the
                    // whole result; the fourth byte is then taken back from the destination.
                    const Four out = (reinterpret_cast<Four>(__builtin_convertvector(v, Bytes16)) &
                                      0x00FFFFFFu) |
                                     (kept & 0xFF000000u);
                    std::memcpy(d, &out, 16);
                }
            }
            // Handles the pixels left after the groups of four, or whole rows when the level is
            // outside 0..256.
            for (; x < w; ++x, d += 4, s += 4) {
                d[0] = static_cast<std::uint8_t>((s[0] * nLevel + cb) >> 8);
                d[1] = static_cast<std::uint8_t>((s[1] * nLevel + cg) >> 8);
                d[2] = static_cast<std::uint8_t>((s[2] * nLevel + cr) >> 8);
            }
        }
    } else if (dst.m_nBpp == 16 && src.m_nBpp == 16) {
        const DDPIXFMT f = Screen.PixFmt;
        // A channel maximum outside 1..255 would index past the 256-entry tables or divide by zero
        // in Fade16, so the call returns 1 without drawing.
        if (f.nMaxR <= 0 || f.nMaxG <= 0 || f.nMaxB <= 0 || f.nMaxR > 255 || f.nMaxG > 255 ||
            f.nMaxB > 255)
            return 1;
        // Every channel value has one result: the tables hold them.
        std::uint16_t red[256], green[256], blue[256];
        // Each table entry is the faded value already shifted into its field.
        for (int v = 0; v <= f.nMaxR; ++v)
            red[v] = static_cast<std::uint16_t>(Fade16(v, f.nMaxR, r, nLevel) << f.nShiftR);
        for (int v = 0; v <= f.nMaxG; ++v)
            green[v] = static_cast<std::uint16_t>(Fade16(v, f.nMaxG, g, nLevel) << f.nShiftG);
        for (int v = 0; v <= f.nMaxB; ++v)
            blue[v] = static_cast<std::uint16_t>(Fade16(v, f.nMaxB, b, nLevel) << f.nShiftB);
        // The display's usual R5G6B5 with its shifts and masks fixed, which keeps the loop to
        // three look-ups a pixel; any other layout through the variables.
        const bool r565 = f.nShiftR == 11 && f.nShiftG == 5 && f.nShiftB == 0 && f.nMaxR == 31 &&
                          f.nMaxG == 63 && f.nMaxB == 31;
        for (int y = 0; y < h; ++y) {
            auto* d = reinterpret_cast<std::uint16_t*>(dst.m_lpBits) +
                      static_cast<std::ptrdiff_t>(y) * dst.m_nPitch;
            const auto* s = reinterpret_cast<const std::uint16_t*>(src.m_lpBits) +
                            static_cast<std::ptrdiff_t>(y) * src.m_nPitch;
            if (r565) {
                for (int x = 0; x < w; ++x) {
                    const unsigned p = s[x];
                    d[x] = static_cast<std::uint16_t>(red[p >> 11] | green[(p >> 5) & 63] |
                                                      blue[p & 31]);
                }
                continue;
            }
            for (int x = 0; x < w; ++x) {
                const unsigned p = s[x];
                // nMax serves both as the channel's largest value and as its field mask.
                d[x] = static_cast<std::uint16_t>(red[(p >> f.nShiftR) & f.nMaxR] |
                                                  green[(p >> f.nShiftG) & f.nMaxG] |
                                                  blue[(p >> f.nShiftB) & f.nMaxB]);
            }
        }
    }
    return 1;
}

void DDSetPalette_UnPal(plat::PALETTEENTRY* lpPal, DDSURFACEDATA* lpSD) {
    if (!lpPal || !lpSD) return;
    cSurfaceLock lock;
    // A failed lock is logged only under Direct3D.
    if (!lock.Lock(lpSD) || !lock.m_lpBits) {
        if (Screen.lpDTCon) ErrorLog("DDSetPalette_UnPal Lock Err");
        return;
    }
    const DDSURFACEDATA* sd = lock.m_lpSD;
    // Under Direct3D, reads stay inside both the image and its texture.
    const int w = Screen.lpDTCon ? std::min(sd->nWidth, sd->nTexWidth) : sd->nWidth;
    const int h = Screen.lpDTCon ? std::min(sd->nHeight, sd->nTexHeight) : sd->nHeight;
    const DDPIXFMT f = Screen.PixFmt;
    const int bytes = lock.m_nBytePerPixel;
    // Only 2- and 4-byte pixels are read; any other size leaves lpPal as it was.
    if (bytes != 2 && bytes != 4) return;
    // The palette comes from the 16 x 16 block of pixels starting at row 8, column 0: row k gives
    // entries 16k to 16k+15. Rows or columns beyond the surface leave their entries unchanged.
    for (int k = 0; k < 16; ++k) {
        const int y = 8 + k;
        if (y >= h) break;
        for (int c = 0; c < 16 && c < w; ++c) {
            const std::uint32_t p = plat::ReadPixel(
                lock.m_lpBits + (static_cast<std::ptrdiff_t>(y) * lock.m_nPitch + c) * bytes,
                bytes);
            plat::PALETTEENTRY& e = lpPal[16 * k + c];
            if (bytes == 2) {
                const std::uint32_t pr = (p >> f.nShiftR) & f.nMaxR,
                                    pg = (p >> f.nShiftG) & f.nMaxG,
                                    pb = (p >> f.nShiftB) & f.nMaxB;
                if (Screen.lpDTCon) {
                    // Direct3D skips pixels whose alpha is zero, keeping their entries, and skips
                    // any channel maximum of 0 that would divide by zero.
                    if (((p >> f.nShiftA) & f.nMaxA) == 0 || f.nMaxR <= 0 || f.nMaxG <= 0 ||
                        f.nMaxB <= 0)
                        continue;
                    // Scales each channel to 0..255: with a maximum of 31, 31 gives 255 and 16
                    // gives 131.
                    e.peRed = static_cast<std::uint8_t>(pr * 255 / f.nMaxR);
                    e.peGreen = static_cast<std::uint8_t>(pg * 255 / f.nMaxG);
                    e.peBlue = static_cast<std::uint8_t>(pb * 255 / f.nMaxB);
                } else {
                    // 16-bit DirectDraw keeps its palette in the channels' own units.
                    e.peRed = static_cast<std::uint8_t>(pr);
                    e.peGreen = static_cast<std::uint8_t>(pg);
                    e.peBlue = static_cast<std::uint8_t>(pb);
                }
            } else {
                if (Screen.lpDTCon && (p >> 24) == 0) continue;
                // Bits 16..23 give red, 8..15 green and 0..7 blue; the top byte goes into peFlags.
                e = plat::PALETTEENTRY{
                    static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                    static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
            }
        }
    }
}
