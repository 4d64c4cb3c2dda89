/*
 * Provides the flash (blending toward a palette colour), translucency and tint effects. Under
 * Direct3D, DDBltFlash and DDBltTrans try ResolveEffectSurfaces and draw one textured quad whose
 * stage states are set in the callable given to DrawEffectQuad. When that fails, or under
 * DirectDraw, they fall back to SoftwareFlash and SoftwareTrans. Those lock both surfaces and mix
 * pixel by pixel over the part of the rectangle inside both, through ForEachPixel. In Direct3D
 * mode the fallbacks still take their Direct3D branch. DDChangeColor and DDChangeColorEx only draw
 * under Direct3D.
 */
#include "gfx/effects/effect_colour.h"

#include <algorithm>

#include "base/log.h"
#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/blit.h"
#include "gfx/effects/effect_pixels.h"
#include "gfx/effects/effect_quad.h"
#include "gfx/surfaces/hbt_table.h"
#include "platform/device/d3d9.h"
#include "platform/os/trunc.h"

namespace {

using i64 = long long;

// The pixels (j, i) of a w x h rectangle that lie inside both the destination (at x, y) and
// the source (at sx, sy).
struct Overlap {
    i64 j0, j1, i0, i1;
};
// Example: x -2, sx 0, w 10 and a destination 5 wide give columns 2..6, which land on destination
// x 0..4.
Overlap Overlapping(const EFFECTPIXELS& d, const EFFECTPIXELS& s, i64 x, i64 y, i64 w, i64 h,
                    i64 sx, i64 sy) {
    return Overlap{std::max<i64>({0, -x, -sx}), std::min<i64>({w, d.width - x, s.width - sx}),
                   std::max<i64>({0, -y, -sy}), std::min<i64>({h, d.height - y, s.height - sy})};
}

// The transparent-pixel test of the software paths' mode 1.
bool Transparent(std::uint32_t p, int bpp) {
    // Direct3D tests the alpha bits; DirectDraw compares with the colour key.
    if (Screen.lpDTCon) return bpp == 32 ? (p >> 24) == 0 : (p & 0xA000) == 0;
    return p == Screen.dwColorKey;
}

// Runs `mix(dst, src)` over the overlap at one depth (16- or 32-bit pixels, or bytes).
template <class Pixel, class Mix>
void ForEachPixel(const cEffectLocks& l, const Overlap& o, i64 x, i64 y, i64 sx, i64 sy, bool skip,
                  int bpp, Mix mix) {
    // Rows are offset by x and sx, so j and i index the rectangle. Each mix gets (destination,
    // source) and its result replaces the destination; a skipped transparent source leaves the
    // destination as it was.
    for (i64 i = o.i0; i < o.i1; ++i) {
        Pixel* out = l.dst.Row<Pixel>(static_cast<int>(y + i)) + x;
        const Pixel* in = l.src.Row<Pixel>(static_cast<int>(sy + i)) + sx;
        for (i64 j = o.j0; j < o.j1; ++j) {
            if (skip && Transparent(in[j], bpp)) continue;
            out[j] = mix(out[j], in[j]);
        }
    }
}

// ---- flash

// The 8-bit half-mix with a colour, n times over: the walk through the table repeats within
// 256 steps, so any count is reached by stepping into the cycle and taking the rest modulo
// its length.
void FlashIndexTable(int colour, long long n, std::uint8_t* out) {
    // Up to 256 mixes are walked directly, 256 * n table steps in all.
    if (n <= 256) {  // the levels the editor gives: walk them
        for (int p = 0; p < 256; ++p) {
            int v = p;
            for (long long k = 0; k < n; ++k) v = HbtTable[v * 256 + colour];
            out[p] = static_cast<std::uint8_t>(v);
        }
        return;
    }
    for (int p = 0; p < 256; ++p) {
        // seen records the step at which each byte value was first reached; values are bytes, so
        // 256 entries cover them.
        int seen[256];
        std::fill(seen, seen + 256, -1);
        int v = p;
        long long step = 0;
        // The walk stops after n steps or on the first value met twice.
        while (step < n && seen[v] < 0) {
            seen[v] = static_cast<int>(step);
            v = HbtTable[v * 256 + colour];
            ++step;
        }
        if (step < n) {
            // The cycle length is the steps since v was first seen, and the remaining steps are
            // taken modulo it. Example: n 1000 with a repeat found at step 5 and seen[v] 3 gives a
            // cycle of 2 and (1000 - 5) % 2 = 1 more step.
            const long long cycle = step - seen[v];
            for (long long k = (n - step) % cycle; k > 0; --k) v = HbtTable[v * 256 + colour];
        }
        out[p] = static_cast<std::uint8_t>(v);
    }
}

// A channel half-mixed with c n times; it settles within 9 mixes.
unsigned HalfMixes(unsigned ch, unsigned c, int n) {
    // At most 16 mixes are run, whatever n is. From 0 toward 255 the values run 127, 191, 223,
    // 239, 247, 251, 253, 254 and then stay at 254.
    for (int k = std::min(n, 16); k > 0; --k) ch = (ch + c) >> 1;
    return ch;
}

bool SoftwareFlash(DDSURFACEDATA* lpDst, int x, int y, int w, int h, DDSURFACEDATA* lpSrc, int sx,
                   int sy, int nMode, const plat::PALETTEENTRY& colour, int nPalNum, int nLevel) {
    cEffectLocks l;
    // A lock failure returns false; no overlap returns true with nothing drawn.
    if (!l.Lock(lpDst, lpSrc)) return false;
    const int bpp = l.Bpp();
    const Overlap o = Overlapping(l.dst, l.src, x, y, w, h, sx, sy);
    if (o.j0 >= o.j1 || o.i0 >= o.i1) return true;
    const bool skip = nMode == 1;
    if (Screen.lpDTCon) {
        // Levels 1 to 4 give the source weights 128, 64, 32 and 16, and any other level 0, which
        // is the plain colour. Level 1 is an exact integer half-mix instead.
        const int a = nLevel == 1   ? 128
                      : nLevel == 2 ? 64
                      : nLevel == 3 ? 32
                      : nLevel == 4 ? 16
                                    : 0;
        const float alpha = static_cast<float>(a) * 0.003921568859368563f;
        auto mix = [&](unsigned s, unsigned c) -> unsigned {
            if (nLevel == 1) return (s + c) >> 1;
            // Example: level 2 with source 200 and colour 0 truncates to 50.
            return static_cast<unsigned>(plat::TruncToInt(static_cast<double>(
                alpha * static_cast<float>(s) + (1.0f - alpha) * static_cast<float>(c))));
        };
        if (bpp == 32) {
            ForEachPixel<std::uint32_t>(
                l, o, x, y, sx, sy, skip, bpp, [&](std::uint32_t, std::uint32_t s) {
                    // The destination is ignored, and each 32-bit result is opaque.
                    return 0xFF000000u | mix((s >> 16) & 0xFF, colour.peRed) << 16 |
                           mix((s >> 8) & 0xFF, colour.peGreen) << 8 | mix(s & 0xFF, colour.peBlue);
                });
        } else if (bpp == 16) {
            // The colour is scaled to each channel's maximum, since the 16-bit mix works on
            // channel values.
            const unsigned cr = colour.peRed * static_cast<unsigned>(Screen.PixFmt.nMaxR) / 255,
                           cg = colour.peGreen * static_cast<unsigned>(Screen.PixFmt.nMaxG) / 255,
                           cb = colour.peBlue * static_cast<unsigned>(Screen.PixFmt.nMaxB) / 255;
            const bool back = l.FullScreenBack();
            ForEachPixel<std::uint16_t>(
                l, o, x, y, sx, sy, skip, bpp, [&](std::uint16_t, std::uint16_t p) {
                    const EFFECTCHANNELS s = SplitPixel(p, Screen.PixFmt);
                    // Textures get the texture format, and the full-screen back buffer below gets
                    // its own format.
                    if (!back) return ComposeTexturePixel(mix(s.r, cr), mix(s.g, cg), mix(s.b, cb));
                    if (nLevel == 1)  // the green of the back buffer's 6 bits: the sum, unhalved
                        return static_cast<std::uint16_t>(
                            mix(s.r, cr) << Screen.PixFmtBack.nShiftR |
                            (s.g + cg) << Screen.PixFmtBack.nShiftG |
                            mix(s.b, cb) << Screen.PixFmtBack.nShiftB);
                    return ComposeBackPixel(mix(s.r, cr), mix(s.g, cg), mix(s.b, cb));
                });
        }
        return true;
    }
    // DirectDraw: nLevel half-mixes toward the colour; a negative level copies the source.
    const int n = std::max(nLevel, 0);
    if (bpp == 8) {
        std::uint8_t table[256];
        // The table maps every index through n mixes with the low byte of nPalNum, built once per
        // call.
        FlashIndexTable(nPalNum & 0xFF, n, table);
        ForEachPixel<std::uint8_t>(l, o, x, y, sx, sy, skip, bpp,
                                   [&](std::uint8_t, std::uint8_t s) { return table[s]; });
    } else if (bpp == 16) {
        const unsigned mr = static_cast<unsigned>(Screen.PixFmt.nMaxR),
                       mg = static_cast<unsigned>(Screen.PixFmt.nMaxG),
                       mb = static_cast<unsigned>(Screen.PixFmt.nMaxB);
        const unsigned cr = colour.peRed * 255u / mr, cg = colour.peGreen * 255u / mg,
                       cb = colour.peBlue * 255u / mb;
        ForEachPixel<std::uint16_t>(
            l, o, x, y, sx, sy, skip, bpp, [&](std::uint16_t, std::uint16_t p) {
                const EFFECTCHANNELS s = SplitPixel(p, Screen.PixFmt);
                // Each channel goes to 0..255, is mixed n times and is scaled back to its maximum.
                const unsigned r = HalfMixes(s.r * 255 / mr, cr, n) * mr / 255,
                               g = HalfMixes(s.g * 255 / mg, cg, n) * mg / 255,
                               b = HalfMixes(s.b * 255 / mb, cb, n) * mb / 255;
                return static_cast<std::uint16_t>(r << Screen.PixFmt.nShiftR |
                                                  g << Screen.PixFmt.nShiftG |
                                                  b << Screen.PixFmt.nShiftB);
            });
    } else if (bpp == 32) {
        ForEachPixel<std::uint32_t>(
            l, o, x, y, sx, sy, skip, bpp, [&](std::uint32_t d, std::uint32_t s) {
                // The destination's top byte is kept and the three colour bytes are mixed.
                return (d & 0xFF000000u) | HalfMixes((s >> 16) & 0xFF, colour.peRed, n) << 16 |
                       HalfMixes((s >> 8) & 0xFF, colour.peGreen, n) << 8 |
                       HalfMixes(s & 0xFF, colour.peBlue, n);
            });
    }
    return true;
}

// ---- translucency

bool SoftwareTrans(DDSURFACEDATA* lpDst, int x, int y, int w, int h, DDSURFACEDATA* lpSrc, int sx,
                   int sy, int nMode, const std::uint8_t* lpTable) {
    cEffectLocks l;
    if (!l.Lock(lpDst, lpSrc)) return false;
    const int bpp = l.Bpp();
    const Overlap o = Overlapping(l.dst, l.src, x, y, w, h, sx, sy);
    if (o.j0 >= o.j1 || o.i0 >= o.i1) return true;
    const bool skip = nMode == 1;
    if (Screen.lpDTCon) {
        // Direct3D averages each of the three colour bytes, truncating, and sets the result
        // opaque.
        if (bpp == 32) {
            ForEachPixel<std::uint32_t>(
                l, o, x, y, sx, sy, skip, bpp, [](std::uint32_t d, std::uint32_t s) {
                    std::uint32_t out = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8)
                        out |= ((((s >> shift) & 0xFF) + ((d >> shift) & 0xFF)) >> 1) << shift;
                    return out;
                });
        } else if (bpp == 16) {
            const bool back = l.FullScreenBack();
            ForEachPixel<std::uint16_t>(
                l, o, x, y, sx, sy, skip, bpp, [&](std::uint16_t dp, std::uint16_t sp) {
                    const EFFECTCHANNELS s = SplitPixel(sp, Screen.PixFmt);
                    // Toward the back buffer the source green is doubled before the average, as
                    // the back buffer's green is wider than the source format's.
                    if (back) {
                        const EFFECTCHANNELS d = SplitPixel(dp, Screen.PixFmtBack);
                        return static_cast<std::uint16_t>(
                            ((s.r + d.r) >> 1) << Screen.PixFmtBack.nShiftR |
                            ((2 * s.g + d.g) >> 1) << Screen.PixFmtBack.nShiftG |
                            ((s.b + d.b) >> 1) << Screen.PixFmtBack.nShiftB);
                    }
                    const EFFECTCHANNELS d = SplitPixel(dp, Screen.PixFmt);
                    return ComposeTexturePixel((s.r + d.r) >> 1, (s.g + d.g) >> 1,
                                               (s.b + d.b) >> 1);
                });
        }
        return true;
    }
    if (bpp == 8) {
        // A null table means HbtTable, indexed source + destination * 256.
        const std::uint8_t* table = lpTable ? lpTable : HbtTable;
        // Index 0 is the empty (transparent) index here, in the destination and in mode 1.
        for (i64 i = o.i0; i < o.i1; ++i) {
            std::uint8_t* out = l.dst.Row<std::uint8_t>(static_cast<int>(y + i)) + x;
            const std::uint8_t* in = l.src.Row<std::uint8_t>(static_cast<int>(sy + i)) + sx;
            for (i64 j = o.j0; j < o.j1; ++j) {
                const std::uint8_t s = in[j], d = out[j];
                if (skip && s == 0) continue;
                // A destination of index 0 takes the source unmixed.
                out[j] = d != 0 ? table[s + d * 256] : s;
            }
        }
    } else if (bpp == 16) {
        const unsigned mr = static_cast<unsigned>(Screen.PixFmt.nMaxR),
                       mg = static_cast<unsigned>(Screen.PixFmt.nMaxG),
                       mb = static_cast<unsigned>(Screen.PixFmt.nMaxB);
        ForEachPixel<std::uint16_t>(
            l, o, x, y, sx, sy, skip, bpp, [&](std::uint16_t dp, std::uint16_t sp) {
                // A destination pixel equal to the colour key takes the source unmixed.
                if (dp == Screen.dwColorKey) return sp;
                const EFFECTCHANNELS s = SplitPixel(sp, Screen.PixFmt),
                                     d = SplitPixel(dp, Screen.PixFmt);
                auto half = [](unsigned a, unsigned b, unsigned m) {
                    // Example: m 31 with channels 31 and 0 gives (255 + 0) >> 1 = 127, then 127 *
                    // 31 / 255 = 15.
                    return ((a * 255 / m + b * 255 / m) >> 1) * m / 255;
                };
                return static_cast<std::uint16_t>(half(s.r, d.r, mr) << Screen.PixFmt.nShiftR |
                                                  half(s.g, d.g, mg) << Screen.PixFmt.nShiftG |
                                                  half(s.b, d.b, mb) << Screen.PixFmt.nShiftB);
            });
    } else if (bpp == 32) {
        ForEachPixel<std::uint32_t>(
            l, o, x, y, sx, sy, skip, bpp, [](std::uint32_t d, std::uint32_t s) {
                // The same colour-key rule at 32 bits; the destination's top byte is kept.
                if (d == Screen.dwColorKey) return s;
                std::uint32_t out = d & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8)
                    out |= ((((s >> shift) & 0xFF) + ((d >> shift) & 0xFF)) >> 1) << shift;
                return out;
            });
    }
    return true;
}

// Puts stage 0's alpha back to the texture's own alpha.
void ResetAlphaStage() {
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_SELECTARG1);
    Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAARG1, plat::D3DTA_TEXTURE);
}

}  // namespace

bool DDBltFlash(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight,
                DDSURFACEDATA* lpSrcSD, int sx, int sy, int nMode, const plat::PALETTEENTRY* lpPal,
                const std::uint8_t* /*lpTable: the 8-bit path reads HbtTable*/, int nPalNum,
                int nLevel) {
    // A null palette draws nothing. Under Direct3D a level of 0 or below draws nothing; under
    // DirectDraw only 0 does, and a negative level copies the source.
    if (!lpPal || (Screen.lpDTCon ? nLevel <= 0 : nLevel == 0)) return true;
    if (!Screen.lpDTCon && !Screen.lpDDCon) return true;
    // The colour is the palette entry at the low byte of nPalNum.
    const plat::PALETTEENTRY& colour = lpPal[nPalNum & 0xFF];
    DDSURFACEDATA *dst = lpDstSD, *src = lpSrcSD;
    if (Screen.lpDTCon && ResolveEffectSurfaces(&dst, &src)) {
        int ax = sx, ay = sy, aw = nWidth, ah = nHeight;
        // The source rectangle is adjusted for mirrored surfaces before the vertices are built.
        DDAdjustMirrorRect(src, &ax, &ay, &aw, &ah);
        // The factor's alpha weighs the texture against the flash colour: 128 is half and half.
        // Levels 2 and 3 use 80 and 48 here, against 64 and 32 on the software path.
        const std::uint32_t e = nLevel == 1   ? 128
                                : nLevel == 2 ? 80
                                : nLevel == 3 ? 48
                                : nLevel == 4 ? 16
                                              : 0;
        plat::D3DTLVERTEX v[4];
        // White diffuse, so the colour comes only from the texture and the factor.
        EffectRectVertices(v, src, x, y, nWidth, nHeight, ax, ay, aw, ah, 0xFFFFFFFFu);
        DrawEffectQuad(dst, src, v, [&] {
            Screen.lpDevice->SetRenderState(plat::D3DRS_TEXTUREFACTOR,
                                            e << 24 | std::uint32_t{colour.peRed} << 16 |
                                                std::uint32_t{colour.peGreen} << 8 | colour.peBlue);
            Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_COLOROP,
                                                  plat::D3DTOP_BLENDFACTORALPHA);
            Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG1, plat::D3DTA_TEXTURE);
            Screen.lpDevice->SetTextureStageState(0, plat::D3DTSS_COLORARG2, plat::D3DTA_TFACTOR);
            ResetAlphaStage();
        });
        return true;
    }
    return SoftwareFlash(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, sx, sy, nMode, colour, nPalNum,
                         nLevel);
}

bool DDBltTrans(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight,
                DDSURFACEDATA* lpSrcSD, int sx, int sy, int nMode, const std::uint8_t* lpTable,
                int nAlpha) {
    if (!Screen.lpDTCon && !Screen.lpDDCon) return true;
    DDSURFACEDATA *dst = lpDstSD, *src = lpSrcSD;
    if (Screen.lpDTCon && ResolveEffectSurfaces(&dst, &src)) {
        int ax = sx, ay = sy, aw = nWidth, ah = nHeight;
        DDAdjustMirrorRect(src, &ax, &ay, &aw, &ah);
        // The vertex alpha is 255 - nAlpha and is multiplied by the texture's alpha: nAlpha 0
        // keeps the texture's alpha, and DDBltHalfTrans's 128 gives 127.
        const std::uint32_t diffuse =
            (255u - static_cast<std::uint32_t>(nAlpha)) << 24 | 0x00FFFFFFu;
        plat::D3DTLVERTEX v[4];
        EffectRectVertices(v, src, x, y, nWidth, nHeight, ax, ay, aw, ah, diffuse);
        DrawEffectQuad(
            dst, src, v, [] { SetSpriteStageStates(plat::D3DTOP_MODULATE, plat::D3DTOP_MODULATE); },
            ResetAlphaStage);
        return true;
    }
    // The software path takes no nAlpha: it always averages at 16 and 32 bits and uses the table
    // at 8 bits.
    return SoftwareTrans(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, sx, sy, nMode, lpTable);
}

bool DDBltHalfTrans(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight,
                    DDSURFACEDATA* lpSrcSD, int sx, int sy, int nMode,
                    const std::uint8_t* lpTable) {
    return DDBltTrans(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, sx, sy, nMode, lpTable, 128);
}

int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha,
                  std::uint8_t bRed, std::uint8_t bGreen, std::uint8_t bBlue) {
    // The destination is its own source, so the tint is applied in place.
    return DDChangeColorEx(lpDstSD, x, y, nWidth, nHeight, lpDstSD, nAlpha, bRed, bGreen, bBlue);
}

int DDChangeColorEx(DDSURFACEDATA* lpDstSD, int /*x*/, int /*y*/, int /*nWidth*/, int /*nHeight*/,
                    DDSURFACEDATA* lpSrcSD, int nAlpha, std::uint8_t bRed, std::uint8_t bGreen,
                    std::uint8_t bBlue) {
    // Under DirectDraw only the log line is written, and 1 is returned.
    if (!Screen.lpDTCon) {
        ErrorLog(
            "DDrawでは DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int "
            "nHeight,int nAlpha,BYTE bRed,BYTE bGreen,BYTE bBlue) は未対応");
        return 1;
    }
    DDSURFACEDATA *dst = lpDstSD, *src = lpSrcSD;
    // The tint needs the device; a surface it cannot draw into stays as it is.
    if (!ResolveEffectSurfaces(&dst, &src)) return 1;
    // The tint colour goes in the diffuse, with alpha 255 - nAlpha: nAlpha 0 gives alpha 255.
    const std::uint32_t diffuse = (255u - static_cast<std::uint32_t>(nAlpha)) << 24 |
                                  std::uint32_t{bRed} << 16 | std::uint32_t{bGreen} << 8 | bBlue;
    plat::D3DTLVERTEX v[4];
    // The quad always covers the whole destination, reading the source from its origin. A
    // pixel reads its own texel only, so a surface tinted by itself reads each pixel before
    // it is written.
    EffectRectVertices(v, src, 0, 0, dst->nWidth, dst->nHeight, 0, 0, src->nWidth, src->nHeight,
                       diffuse);
    // The real back buffer is no texture: a stage without one reads white, so the picture
    // gets the plain colour laid over it at the level.
    const bool untextured = src->lpDT->lpTexture == nullptr;
    // Without a texture the diffuse colour is selected alone; otherwise the texture is multiplied
    // by it.
    const std::uint32_t op = untextured ? plat::D3DTOP_SELECTARG2 : plat::D3DTOP_MODULATE;
    DrawEffectQuad(
        dst, src, v, [op] { SetSpriteStageStates(op, op); }, {}, untextured);
    return 1;
}
