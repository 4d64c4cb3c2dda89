// Blits in every configuration, exact to the pixel: the clipping rule at every edge, the
// proportional shrink of a clipped stretch, mirrors, the colour key of both back ends, the
// software path of the Direct3D back end, blending, and a mirrored standard surface drawing
// with its plain sheet's texture.
#include "gfx/drawing/blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface_tables.h"
#include "platform/device/ddraw.h"
#include "platform/device/vector_loops.h"
#include "platform/os/clock.h"

namespace {

class Blits : public DrawTest {
protected:
    // A 20-pixel row whose column 10 is white and the others alternate red and green.
    static constexpr const char* kRow = "rgrgrgrgrgwrgrgrgrgr";

    void MakeSource(int width = 20) {
        ASSERT_TRUE(DDCreateSurface(&src, width, 1, 0, 0, 0, nullptr, 0));
        Paint(&src, {std::string(kRow).substr(0, static_cast<std::size_t>(width))});
    }
    void MakeTarget(int width) {
        ASSERT_TRUE(DDCreateSurface(&dst, width, 1, 0, 0, 0, nullptr, 0));
        Paint(&dst, {std::string(static_cast<std::size_t>(width), 'b')});
    }

    DDSURFACEDATA src, dst;
};

// The unscaled rule: a negative destination cuts the source's left side; a source left of 0
// is cut but keeps its destination; the right edge is cut against the destination in every
// case, also after a negative destination.
struct ClipCase {
    const char* name;
    int dstWidth;
    int x, w, sx;
    const char* shows;
};

const ClipCase kClipCases[] = {
    {"NegativeDestination", 30, -10, 20, 0, "wrgrgrgrgrbbbbbbbbbbbbbbbbbbbb"},
    {"SourceLeftOfZero", 30, 5, 20, -5, "bbbbbrgrgrgrgrgwrgrgbbbbbbbbbb"},
    {"NegativeDestinationAndRightEdge", 8, -2, 20, 0, "rgrgrgrg"},
    {"RightEdge", 30, 25, 20, 0, "bbbbbbbbbbbbbbbbbbbbbbbbbrgrgr"},
    {"SourceRightOfItsEnd", 30, 0, 10, 15, "rgrgrbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {"WhollyOutside", 30, 30, 20, 0, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
};

TEST_P(Blits, UnscaledClipping) {
    MakeSource();
    for (const ClipCase& c : kClipCases) {
        SCOPED_TRACE(c.name);
        DDReleaseSurface(&dst);
        MakeTarget(c.dstWidth);
        DDBltRect(&dst, c.x, 0, c.w, 1, &src, c.sx, 0, 0);
        EXPECT_EQ(Shows(&dst, 0), c.shows);
    }
}

// A stretch whose source is cut keeps its position and shrinks in proportion; each back end
// samples as its device does (Direct3D the texel under the pixel centre, DirectDraw the
// texel at the pixel's left edge).
TEST_P(Blits, ClippedStretchShrinksInProportion) {
    MakeSource();
    MakeTarget(10);
    DDBltScale(&dst, 0, 0, 10, 1, &src, -10, 0, 20, 1, 0);
    EXPECT_EQ(Shows(&dst, 0), Direct3D() ? "gggggbbbbb" : "rrrrrbbbbb");
    // Left of the destination: DirectDraw cuts the source, Direct3D leaves the off-screen
    // part to the viewport; both show the same pixels.
    Paint(&dst, {"bbbbbbbbbb"});
    DDBltScale(&dst, -4, 0, 8, 1, &src, 0, 0, 4, 1, 0);
    EXPECT_EQ(Shows(&dst, 0), "rrggbbbbbb");
    // Right of it.
    Paint(&dst, {"bbbbbbbbbb"});
    DDBltScale(&dst, 6, 0, 8, 1, &src, 8, 0, 4, 1, 0);
    EXPECT_EQ(Shows(&dst, 0), "bbbbbbrrgg");
}

// The same vertically, on a column: rows red, green, blue, white stretched or shrunk into a
// 10-row column cut at its top or bottom. DirectDraw cuts the source in proportion to the
// cut destination (trunc) and then samples the row at each pixel's top edge; Direct3D
// leaves the cut to the viewport and samples under the pixel centre.
struct VerticalStretchCase {
    const char* name;
    int dy, dh;
    const char* directDraw;  // the column, top to bottom
    const char* direct3D;
    int clipped[4];  // DirectDraw's dy, dh, sy, sh after clipping
};

// (The column is painted with the key colour, which a Direct3D texture holds as transparent.)
const VerticalStretchCase kVerticalStretchCases[] = {
    {"DoubledCutAtTheTop", -4, 8, "bbwwkkkkkk", "bbwwtttttt", {0, 4, 2, 2}},
    {"DoubledCutAtTheBottom", 6, 8, "kkkkkkrrgg", "ttttttrrgg", {6, 4, 0, 2}},
    {"ShrunkCutAtTheTop", -1, 3, "gbkkkkkkkk", "bwtttttttt", {0, 2, 1, 3}},
    {"ShrunkCutAtTheBottom", 8, 3, "kkkkkkkkrg", "ttttttttrb", {8, 2, 0, 2}},
    {"WhollyAbove", -8, 8, "kkkkkkkkkk", "tttttttttt", {}},
};

TEST_P(Blits, VerticallyClippedStretch) {
    ASSERT_TRUE(DDCreateSurface(&src, 1, 4, 0, 0, 0, nullptr, 0));
    Paint(&src, {"r", "g", "b", "w"});
    ASSERT_TRUE(DDCreateSurface(&dst, 1, 10, 0, 0, 0, nullptr, 0));
    for (const VerticalStretchCase& c : kVerticalStretchCases) {
        SCOPED_TRACE(c.name);
        Paint(&dst, std::vector<std::string>(10, "k"));
        DDBltScale(&dst, 0, c.dy, 1, c.dh, &src, 0, 0, 1, 4, 0);
        std::string column;
        for (int y = 0; y < 10; ++y) column += Shows(&dst, y, 0, 1);
        EXPECT_EQ(column, Direct3D() ? c.direct3D : c.directDraw);
        int v[8] = {0, c.dy, 1, c.dh, 0, 0, 1, 4};
        const int result =
            DDClipBlt(&dst, &v[0], &v[1], &v[2], &v[3], &src, &v[4], &v[5], &v[6], &v[7]);
        if (Direct3D()) {
            // Only the source is clipped; it lies wholly inside its surface.
            EXPECT_EQ(result, 1);
            EXPECT_EQ(v[1], c.dy);
            EXPECT_EQ(v[3], c.dh);
            EXPECT_EQ(v[7], 4);
        } else if (c.clipped[1] == 0) {
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(v[1], c.clipped[0]);
            EXPECT_EQ(v[3], c.clipped[1]);
            EXPECT_EQ(v[5], c.clipped[2]);
            EXPECT_EQ(v[7], c.clipped[3]);
        }
    }
}

struct ClipBltCase {
    const char* name;
    int dx, dy, dw, dh, sx, sy, sw, sh;
    int result;
    int out[8];  // dx, dy, dw, dh, sx, sy, sw, sh after clipping
};

// DDClipBlt itself on a 40 x 30 destination and a 20 x 10 source.
const ClipBltCase kClipBltCases[] = {
    {"Inside", 3, 4, 5, 6, 1, 2, 5, 6, 1, {3, 4, 5, 6, 1, 2, 5, 6}},
    {"NothingWide", 0, 0, 0, 5, 0, 0, 0, 5, 0, {0, 0, 0, 5, 0, 0, 0, 5}},
    {"BelowAndRight", 35, 28, 10, 10, 0, 0, 10, 10, 1, {35, 28, 5, 2, 0, 0, 5, 2}},
    {"AboveAndLeft", -3, -2, 10, 5, 0, 0, 10, 5, 1, {0, 0, 7, 3, 3, 2, 7, 3}},
    {"SourceBeyondItsSize", 0, 0, 10, 10, 15, 5, 10, 10, 1, {0, 0, 5, 5, 15, 5, 5, 5}},
    {"ShrinkOfACutStretch", 0, 0, 40, 10, -10, 0, 20, 5, 1, {0, 0, 20, 10, 0, 0, 10, 5}},
};

TEST_P(Blits, ClipRectangles) {
    DDSURFACEDATA big, small;
    ASSERT_TRUE(DDCreateSurface(&big, 40, 30, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&small, 20, 10, 0, 0, 0, nullptr, 0));
    for (const ClipBltCase& c : kClipBltCases) {
        SCOPED_TRACE(c.name);
        int v[8] = {c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh};
        EXPECT_EQ(DDClipBlt(&big, &v[0], &v[1], &v[2], &v[3], &small, &v[4], &v[5], &v[6], &v[7]),
                  c.result);
        if (c.result) {
            for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], c.out[i]) << i;
        }
    }
    // A mirrored stretch: Direct3D keeps the orientation with the edges in order; DirectDraw
    // never reads a surface mirrored, and what it is asked stays mirrored for the device to
    // refuse.
    int v[8] = {0, 0, 8, 1, 24, 0, -8, 1};
    EXPECT_EQ(DDClipBlt(&big, &v[0], &v[1], &v[2], &v[3], &small, &v[4], &v[5], &v[6], &v[7]), 1);
    EXPECT_EQ(v[2], Direct3D() ? 4 : 8);
    EXPECT_EQ(v[4], Direct3D() ? 20 : 24);
    EXPECT_EQ(v[6], Direct3D() ? -4 : -8);
}

// DDClipBlt accepts rectangles that need no cut without working the clip out: on random
// rectangles around the edges of both surfaces (unscaled, mirrored, stretched; inside, across
// an edge and outside) it gives what the clip worked out in full gives.
TEST_P(Blits, QuickClipAgreesWithTheFullClip) {
    DDSURFACEDATA big, small;
    ASSERT_TRUE(DDCreateSurface(&big, 40, 30, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&small, 20, 10, 0, 0, 0, nullptr, 0));
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int unclipped = 0, clipped = 0;
    for (int i = 0; i < 4000; ++i) {
        const int dw = pick(-2, 24), dh = pick(-2, 12);
        int sw = dw, sh = dh;
        switch (pick(0, 3)) {
            case 0:
                sw = -dw;
                break;
            case 1:
                sw = pick(-24, 24);
                break;
            case 2:
                sh = pick(-12, 12);
                break;
            default:
                break;
        }
        // Half of them placed inside both surfaces where the sizes allow.
        const bool inside = pick(0, 1) == 1;
        const int in[8] = {
            inside ? pick(0, std::max(0, 40 - dw)) : pick(-24, 44),
            inside ? pick(0, std::max(0, 30 - dh)) : pick(-12, 34),
            dw,
            dh,
            inside ? (sw < 0 ? pick(std::min(-sw, 20), 20) : pick(0, std::max(0, 20 - sw)))
                   : pick(-24, 44),
            inside ? pick(0, std::max(0, 10 - sh)) : pick(-12, 22),
            sw,
            sh};
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(in, in + 8)));
        int quick[8], full[8];
        std::copy(in, in + 8, quick);
        std::copy(in, in + 8, full);
        const int result = DDClipBlt(&big, &quick[0], &quick[1], &quick[2], &quick[3], &small,
                                     &quick[4], &quick[5], &quick[6], &quick[7]);
        ASSERT_EQ(result, DDClipBltGeneral(&big, &full[0], &full[1], &full[2], &full[3], &small,
                                           &full[4], &full[5], &full[6], &full[7]));
        ASSERT_TRUE(std::equal(quick, quick + 8, full));
        (std::equal(in, in + 8, full) && result ? unclipped : clipped) += 1;
    }
    // Both kinds of rectangles came up.
    EXPECT_GT(unclipped, 200);
    EXPECT_GT(clipped, 200);
}

// Every blit that draws leaves the screen the render target, whatever the render target was
// before (most blits find it so, and set nothing); one that draws nothing leaves it as it was.
TEST_P(Blits, ABlitLeavesTheScreenTheRenderTarget) {
    if (!Direct3D()) GTEST_SKIP() << "a Direct3D state";
    MakeSource();
    DDSURFACEDATA other;
    ASSERT_TRUE(DDCreateSurface(&other, 8, 8, 0, 0, 0, nullptr, 0));
    plat::SoftSurface* const screen = Storage(Screen.lpDTCon->lpScreenSD);
    std::mt19937 random(3);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int drawnElsewhere = 0, missed = 0;
    for (int round = 0; round < 300; ++round) {
        const bool elsewhere = pick(0, 1) == 1;
        ASSERT_TRUE(D3DSetRenderTarget(0, elsewhere ? &other : Screen.lpDTCon->lpScreenSD));
        plat::SoftSurface* const before = Screen.lpDevice->RenderTargetPixels();
        const int x = pick(-25, 645), w = pick(1, 20), sx = pick(-5, 20);
        const std::uint32_t flags = static_cast<std::uint32_t>(pick(0, 1));
        const int drawn =
            pick(0, 2) == 0
                ? DDBltScale(&Screen.BackBuffer, x, pick(-1, 1), pick(1, 30), pick(1, 2), &src, sx,
                             0, pick(-20, 20), 1, flags)
                : DDBltRect(&Screen.BackBuffer, x, pick(-1, 1), w, 1, &src, sx, 0, flags);
        EXPECT_EQ(Screen.lpDevice->RenderTargetPixels(), drawn ? screen : before)
            << "round " << round;
        drawnElsewhere += drawn && elsewhere;
        missed += !drawn;
    }
    EXPECT_GT(drawnElsewhere, 50);
    EXPECT_GT(missed, 20);
    DDReleaseSurface(&other);
}

TEST_P(Blits, MirroredReadInDirect3DOnly) {
    ASSERT_TRUE(DDCreateSurface(&src, 128, 1, 0, 0, 0, nullptr, 0));
    std::string row(128, 'r');
    for (int x = 64; x < 96; ++x) row[static_cast<std::size_t>(x)] = x % 2 ? 'g' : 'r';
    row[95] = 'w';
    row[64] = 'b';
    Paint(&src, {row});
    MakeTarget(32);
    DDBltScale(&dst, 0, 0, 32, 1, &src, 96, 0, -32, 1, 0);
    if (Direct3D()) {
        std::string mirrored(row.begin() + 64, row.begin() + 96);
        std::reverse(mirrored.begin(), mirrored.end());
        EXPECT_EQ(Shows(&dst, 0), mirrored);  // the left column shows source column 95
    } else {
        EXPECT_EQ(Shows(&dst, 0), std::string(32, 'b'));
    }
}

struct MirrorRectCase {
    int W, H;
    int in[4];  // sx, sy, sw, sh
    int out[4];
};

const MirrorRectCase kMirrorRectCases[] = {
    {32, 0, {40, 0, 16, 8}, {56, 0, -16, 8}},  // part of a cell, mirrored inside it
    {32, 0, {32, 0, 32, 8}, {64, 0, -32, 8}},  // a whole cell
    {32, 0, {10, 0, 48, 8}, {10, 0, 48, 8}},   // wider than a cell: unchanged
    {0, 16, {0, 20, 8, 8}, {0, 28, 8, -8}},    // vertically
    {32, 16, {0, 16, 32, 16}, {32, 32, -32, -16}},
};

TEST_P(Blits, MirrorRectangles) {
    DDSURFACEDATA plain, mirrored;
    for (const MirrorRectCase& c : kMirrorRectCases) {
        mirrored.lpShareSD = &plain;
        mirrored.nMirrorWidth = c.W;
        mirrored.nMirrorHeight = c.H;
        int v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        DDAdjustMirrorRect(&mirrored, &v[0], &v[1], &v[2], &v[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], Direct3D() ? c.out[i] : c.in[i]) << i;
        // Without a shared texture nothing changes.
        mirrored.lpShareSD = nullptr;
        int w[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        DDAdjustMirrorRect(&mirrored, &w[0], &w[1], &w[2], &w[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i], c.in[i]) << i;
    }
}

// Flag 1 leaves the transparent parts of the destination alone; flag 0 gives them the
// transparent colour, in Direct3D by clearing before it draws (the texture's own key is its
// alpha), in DirectDraw by copying the key pixels.
TEST_P(Blits, ColourKeyOntoTheBackBuffer) {
    ASSERT_TRUE(DDCreateSurface(&src, 4, 1, 1, 0, 0, nullptr, 0));
    Paint(&src, {"krgk"});
    Paint(&Screen.BackBuffer, {"bbbbbb"});
    DDBltRect(&Screen.BackBuffer, 0, 0, 4, 1, &src, 0, 0, 1);
    EXPECT_EQ(Shows(&Screen.BackBuffer, 0, 0, 6), "brgbbb");
    DDBltRect(&Screen.BackBuffer, 0, 0, 4, 1, &src, 0, 0, 0);
    EXPECT_EQ(Shows(&Screen.BackBuffer, 0, 0, 6), "krgkbb");
    // A surface without key keeps its flag-0 copy exact in Direct3D too (nothing cleared).
    DDSURFACEDATA plain;
    ASSERT_TRUE(DDCreateSurface(&plain, 4, 1, 0, 0, 0, nullptr, 0));
    Paint(&plain, {"wrgw"});
    DDBltRect(&Screen.BackBuffer, 1, 0, 4, 1, &plain, 0, 0, 0);
    EXPECT_EQ(Shows(&Screen.BackBuffer, 0, 0, 6), "kwrgwb");
}

// A keyed sheet loaded from a bitmap is transparent where the bitmap has the transparent
// colour, in every configuration. A 32-bit DirectDraw surface keeps the unused byte of its
// pixels and of its key 0, so a key or a fill given with that byte set (as a D3DCOLOR is)
// still matches the bitmap's transparent pixels.
TEST_P(Blits, KeyedBitmapBlitsTransparent) {
    // Direct3D at 16 bits takes its loader's key from the palette image, not loaded here.
    WriteTestBitmap("bmp/Character1.bmp", {"krgkbk", "gkkrkb"});
    const int set[] = {4};
    ASSERT_TRUE(DDLoadSurfaceSet(StdSD, set, 1));
    DDSURFACEDATA* sheet = &StdSD[4];
    Paint(&Screen.BackBuffer, {"wwwwww", "wwwwww"});
    DDBltRect(&Screen.BackBuffer, 0, 0, 6, 2, sheet, 0, 0, 1);
    EXPECT_EQ(Shows(&Screen.BackBuffer, 0, 0, 6), "wrgwbw");
    EXPECT_EQ(Shows(&Screen.BackBuffer, 1, 0, 6), "gwwrwb");
    if (Direct3D() || GetParam().bpp != 32) return;
    for (int x = 0; x < 6; ++x) EXPECT_EQ(RawPixel(sheet, x, 0) >> 24, 0u) << x;
    plat::DDCOLORKEY key{0xFF000000u | Screen.dwColorKey, 0xFF000000u | Screen.dwColorKey};
    ASSERT_EQ(sheet->lpDS->lpDDSurface->SetColorKey(plat::DDCKEY_SRCBLT, &key), plat::DD_OK);
    D3DFillRect(sheet, 4, 0, 1, 1, 0xFF000000u | Screen.dwColorKey);  // the 'b' becomes transparent
    EXPECT_EQ(RawPixel(sheet, 4, 0), RawPixel(sheet, 0, 0));
    Paint(&Screen.BackBuffer, {"wwwwww", "wwwwww"});
    DDBltRect(&Screen.BackBuffer, 0, 0, 6, 2, sheet, 0, 0, 1);
    EXPECT_EQ(Shows(&Screen.BackBuffer, 0, 0, 6), "wrgwww");
    EXPECT_EQ(Shows(&Screen.BackBuffer, 1, 0, 6), "gwwrwb");
}

// DirectDraw ignores the blend; Direct3D modulates by the vertex colour and blends by alpha
// with the fixed arithmetic: modulate (t * d + 127) / 255, blend (s * a + d * (255 - a) +
// 127) / 255.
TEST_P(Blits, BlendedBlits) {
    MakeSource(1);
    Paint(&src, {"r"});
    ASSERT_TRUE(DDCreateSurface(&dst, 2, 1, 0, 0, 0, nullptr, 0));
    Paint(&dst, {"bb"});
    const DDBLEND grey{0xFF808080u, plat::D3DTOP_MODULATE};
    DDBltBlend(&dst, 0, 0, 1, 1, &src, 0, 0, 0, &grey);
    D3DSetAlphaOp(plat::D3DTOP_MODULATE);
    const DDBLEND half{0x80FFFFFFu, plat::D3DTOP_MODULATE};
    DDBltBlend(&dst, 1, 0, 1, 1, &src, 0, 0, 0, &half);
    D3DResetAlphaOp();
    if (!Direct3D()) {
        EXPECT_EQ(Shows(&dst, 0), "rr");
        return;
    }
    EXPECT_EQ(Screen.lpDTCon->dwDiffuse, 0xFFFFFFFFu);
    EXPECT_EQ(Screen.lpDTCon->dwColorOp, plat::D3DTOP_MODULATE);
    EXPECT_EQ(Screen.lpDTCon->dwAlphaOp, plat::D3DTOP_SELECTARG1);
    if (Bpp() == 32) {
        EXPECT_EQ(RawPixel(&dst, 0, 0), 0xFF800000u);
        EXPECT_EQ(RawPixel(&dst, 1, 0), 0xBF80007Fu);
    } else {
        // The same values cut to 5 bits: 128 -> 16, 127 -> 15; alpha 191 keeps the bit.
        EXPECT_EQ(Colour(&dst, 0, 0), 0xFF840000u);
        EXPECT_EQ(Colour(&dst, 1, 0), 0xFF84007Bu);
    }
}

// Standard surface 23, the mirrored system-memory copy of Character1: in Direct3D it owns no
// texture and draws mirrored cells from surface 4's; in DirectDraw it holds its own mirrored
// image. Either way the same pixels reach the back buffer.
TEST_P(Blits, MirroredStandardSurfaceDrawsFromItsSheet) {
    const std::vector<std::string> rows = {
        "rrggbbwwkkkkkkkkkkkkkkkkkkkkkkkrgggggggggggggggggggggggggggggggw",
        "wkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkbrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrg"};
    WriteTestBitmap("bmp/Character1.bmp", rows);
    LinkSharedSurfaces();
    const int set[] = {4, 23};
    ASSERT_TRUE(DDLoadSurfaceSet(StdSD, set, 2));
    EXPECT_EQ(StdSD[23].nWidth, 64);
    EXPECT_EQ(StdSD[23].nMirrorWidth, 32);
    if (Direct3D()) {
        EXPECT_EQ(StdSD[23].lpShareSD, &StdSD[4]);
        EXPECT_EQ(StdSD[23].lpDT->lpTexture, nullptr);
    }
    for (int cell = 0; cell < 2; ++cell) {
        Paint(&Screen.BackBuffer, {std::string(40, 'b'), std::string(40, 'b')});
        DDBltRect(&Screen.BackBuffer, 0, 0, 32, 2, &StdSD[23], cell * 32, 0, 0);
        for (int y = 0; y < 2; ++y) {
            std::string expected =
                rows[static_cast<std::size_t>(y)].substr(static_cast<std::size_t>(cell) * 32, 32);
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(Shows(&Screen.BackBuffer, y, 0, 32), expected)
                << "cell " << cell << " row " << y;
        }
    }
    // Half a cell at an offset is mirrored inside its cell.
    Paint(&Screen.BackBuffer, {std::string(40, 'b')});
    DDBltRect(&Screen.BackBuffer, 0, 0, 8, 1, &StdSD[23], 40, 0, 1);
    std::string cell1 = rows[0].substr(32, 32);
    std::reverse(cell1.begin(), cell1.end());
    EXPECT_EQ(Shows(&Screen.BackBuffer, 0, 0, 8), cell1.substr(8, 8));
}

// A surface that holds nothing is nothing to draw from or into.
TEST_P(Blits, EmptySurfacesDrawNothing) {
    MakeSource();
    MakeTarget(20);
    DDSURFACEDATA empty;
    EXPECT_EQ(DDBltRect(&dst, 0, 0, 5, 1, &empty, 0, 0, 0), 0);
    EXPECT_EQ(DDBltRect(&empty, 0, 0, 5, 1, &src, 0, 0, 0), 0);
    EXPECT_EQ(DDBltRect(nullptr, 0, 0, 5, 1, &src, 0, 0, 0), 0);
    EXPECT_EQ(DDBltScale(&dst, 0, 0, 5, 1, nullptr, 0, 0, 5, 1, 0), 0);
    EXPECT_EQ(Shows(&dst, 0), std::string(20, 'b'));
}

// The lane of the common sprite blit against the general path: runs of random blits
// (DDBltRect and DDBltScale; unscaled, mirrored through a mirrored sheet, stretched; inside the
// target and across its edges; keyed and opaque) from a few cells of keyed and opaque sheets,
// each after a random change or none (the blend state, a device state the drawing layer does
// not know of, an open sprite batch, the virtual back buffer, the scene ended, the render
// target elsewhere, a texel of a sheet written, a sheet locked, the other row loops), played
// once with the lane and once with every blit on the general path, from the same start: each
// blit answers alike and leaves the same pixels, and so does a stretched probe blit after it,
// which reads the blend states, the stage and the texture it left.
TEST_P(Blits, TheSpriteLaneDrawsWhatTheGeneralPathDraws) {
    if (!Direct3D()) GTEST_SKIP() << "the lane is the Direct3D back end's";
    DDSURFACEDATA keyed, opaque, mirror, target, other;
    ASSERT_TRUE(DDCreateSurface(&keyed, 64, 32, 1, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&opaque, 64, 32, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&mirror, 64, 32, 1, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&target, 48, 32, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&other, 16, 16, 0, 0, 0, nullptr, 0));
    // A second destination, which a sprite of a run onto target must not reach.
    DDSURFACEDATA second;
    ASSERT_TRUE(DDCreateSurface(&second, 48, 32, 0, 0, 0, nullptr, 0));
    // The mirrored sheet draws cells of 16 from the keyed one's texture.
    mirror.lpShareSD = &keyed;
    mirror.nMirrorWidth = 16;
    DDSURFACEDATA* const sources[] = {&keyed, &keyed, &mirror, &opaque};
    struct Cell {
        int sx, sy, w, h;
    };
    const Cell cells[] = {{0, 0, 16, 16}, {16, 0, 16, 16}, {32, 16, 32, 16}, {5, 3, 9, 7}};
    struct Seen {
        int answer, probe;
        std::vector<std::uint32_t> pixels;
    };
    int keyedRuns = 0;
    auto play = [&](bool general) {
        // The reference: the drawing layer's general path onto the device's general
        // arithmetic.
        UseGeneralBlitPath(general);
        plat::UseGeneralQuadPath(general);
        std::mt19937 random(17);
        auto pick = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        // The same start: the sheets' texels (opaque or transparent in the keyed ones, any
        // alpha in the opaque one), the targets' pixels, the states.
        auto fillSheet = [&](DDSURFACEDATA* sd) {
            plat::SoftSurface* s = Storage(sd);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) {
                    const std::uint32_t rgb = static_cast<std::uint32_t>(pick(0, 0xFFFFFF));
                    const std::uint32_t a = sd == &keyed ? (pick(0, 2) ? 0xFFu : 0u)
                                                         : static_cast<std::uint32_t>(pick(0, 255));
                    s->SetPixel(x, y, plat::ArgbToPixel(s->Format(), a << 24 | rgb));
                }
        };
        fillSheet(&keyed);
        fillSheet(&opaque);
        for (DDSURFACEDATA* sd : {&target, &second})
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 48; ++x)
                    Storage(sd)->SetPixel(
                        x, y,
                        plat::ArgbToPixel(
                            Storage(sd)->Format(),
                            0xFF000000u |
                                static_cast<std::uint32_t>(x * 5 + y * 700 + (sd == &second) * 9)));
        D3DResetDiffuse();
        D3DResetColorOp();
        D3DResetAlphaOp();
        Screen.lpDevice->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 1);
        D3DBeginScene();
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
        std::vector<Seen> seen;
        for (int step = 0; step < 800; ++step) {
            const int change = pick(0, 23);
            DDSURFACEDATA* dst = &target;
            switch (change) {
                case 0:
                    D3DSetDiffuse(pick(0, 1) ? 0x80FFFFFFu : 0xFF40C080u);
                    break;
                case 1:
                    D3DSetColorOp(plat::D3DTOP_SELECTARG1);
                    break;
                case 2:
                    D3DSetAlphaOp(plat::D3DTOP_DISABLE);
                    break;
                case 3:
                    Screen.lpDevice->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 0);
                    break;
                case 4:
                    DDBeginSpriteBatch(0);
                    break;
                case 5:
                    D3DSetVirBackBuffer(1);
                    break;
                case 6:
                    D3DEndScene();
                    break;
                case 7:
                    D3DSetRenderTarget(0, &other);
                    break;
                case 8: {
                    // A texel of the keyed sheet neither opaque nor transparent, or keyed.
                    plat::SoftSurface* s = Storage(&keyed);
                    const std::uint32_t a = pick(0, 1) ? 0x80u : 0xFFu;
                    s->SetPixel(pick(0, 63), pick(0, 31),
                                plat::ArgbToPixel(s->Format(), a << 24 | 0x00336699u));
                    break;
                }
                case 9:
                    Storage(&keyed)->TryLock();
                    break;
                case 10:
                    plat::UseBaselineLoops(true);
                    break;
                case 11:
                    Storage(&target)->TryLock();
                    break;
                case 12:  // a new keyed sheet made where the old one was
                    DDReleaseSurface(&keyed);
                    if (!DDCreateSurface(&keyed, 64, 32, 1, 0, 0, nullptr, 0)) {
                        ADD_FAILURE() << "no new sheet";
                        return seen;
                    }
                    fillSheet(&keyed);
                    break;
                case 13:  // the keyed sheet's texture taken for twice its width
                    keyed.nTexWidth *= 2;
                    break;
                case 14:
                    dst = &second;
                    break;
                default:  // nothing: the run goes on
                    break;
            }
            DDSURFACEDATA* src = sources[pick(0, 3)];
            const Cell& c = cells[pick(0, 3)];
            // Mostly inside the target, where a run takes its sprites.
            const int reach = pick(0, 2) ? 0 : 4;
            const int x = pick(-reach, 48 - c.w + reach), y = pick(-reach, 32 - c.h + reach);
            const std::uint32_t flags = pick(0, 3) ? DDBLT_COLORKEY : 0;
            Seen now;
            switch (pick(0, 3)) {
                case 0:
                    now.answer =
                        DDBltScale(dst, x, y, c.w, c.h, src, c.sx + c.w, c.sy, -c.w, c.h, flags);
                    break;
                case 1:
                    now.answer = DDBltScale(dst, x, y, c.w + pick(-2, 2), c.h, src, c.sx, c.sy, c.w,
                                            c.h, flags);
                    break;
                default:
                    now.answer = DDBltRect(dst, x, y, c.w, c.h, src, c.sx, c.sy, flags);
                    break;
            }
            keyedRuns +=
                Screen.lpDevice->LastQuadPath() == plat::IDirect3DDevice9::QuadPath::SpriteKeyed;
            // Back as it was, then the probe.
            switch (change) {
                case 0:
                    D3DResetDiffuse();
                    break;
                case 1:
                    D3DResetColorOp();
                    break;
                case 2:
                    D3DResetAlphaOp();
                    break;
                case 3:
                    Screen.lpDevice->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 1);
                    break;
                case 4:
                    DDEndSpriteBatch();
                    break;
                case 5:
                    D3DSetVirBackBuffer(0);
                    break;
                case 9:
                    Storage(&keyed)->Unlock();
                    break;
                case 10:
                    plat::UseBaselineLoops(false);
                    break;
                case 11:
                    Storage(&target)->Unlock();
                    break;
                case 13:
                    keyed.nTexWidth /= 2;
                    break;
                default:
                    break;
            }
            now.probe = DDBltScale(&target, 20, 10, 9, 7, &keyed, 3, 2, 6, 5, DDBLT_COLORKEY);
            for (DDSURFACEDATA* sd : {&target, &second})
                for (int py = 0; py < 32; ++py)
                    for (int px = 0; px < 48; ++px)
                        now.pixels.push_back(Storage(sd)->Pixel(px, py));
            seen.push_back(std::move(now));
        }
        UseGeneralBlitPath(false);
        plat::UseGeneralQuadPath(false);
        return seen;
    };
    const std::vector<Seen> lane = play(false), general = play(true);
    ASSERT_EQ(lane.size(), general.size());
    int drawn = 0;
    for (std::size_t step = 0; step < lane.size(); ++step) {
        ASSERT_EQ(lane[step].answer, general[step].answer) << "step " << step;
        ASSERT_EQ(lane[step].probe, general[step].probe) << "step " << step;
        ASSERT_TRUE(lane[step].pixels == general[step].pixels) << "step " << step;
        drawn += lane[step].answer != 0;
    }
    EXPECT_GT(drawn, 200);
    // Runs of keyed sprites came up (in 32 bits, where the sprite loops take keyed rows).
    if (Bpp() == 32) {
        EXPECT_GT(keyedRuns, 20);
    }
    mirror.lpShareSD = nullptr;
    for (DDSURFACEDATA* sd : {&keyed, &opaque, &mirror, &target, &other, &second})
        DDReleaseSurface(sd);
}

INSTANTIATE_TEST_SUITE_P(Configs, Blits, ::testing::ValuesIn(kDisplayConfigs), GfxConfigName);

// The software path of the Direct3D back end: into a texture that is not a render target, or
// from a system-memory texture. Pixels are copied as they are (no blending), scaling
// truncates, and at 16 bits a key test of its own applies.
class SoftwareBlits : public DrawTest {
protected:
    DDSURFACEDATA rt, sys;
};

TEST_P(SoftwareBlits, CopiesTexelsWithoutBlending) {
    ASSERT_TRUE(DDCreateSurface(&rt, 4, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&sys, 4, 1, 0, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0));
    ASSERT_EQ(sys.lpDT->bRenderTarget, 0);
    const std::uint32_t halfRed = Bpp() == 32 ? 0x80FF0000u : 0x7C00u;  // alpha 0 at 16 bits
    const std::uint32_t blue = Bpp() == 32 ? 0xFF0000FFu : 0x801Fu;
    Storage(&rt)->SetPixel(0, 0, halfRed);
    Storage(&sys)->SetPixel(0, 0, blue);
    DDBltRect(&sys, 0, 0, 1, 1, &rt, 0, 0, 0);
    EXPECT_EQ(RawPixel(&sys, 0, 0), halfRed);
    // The device path blends the same texel.
    DDSURFACEDATA rt2;
    ASSERT_TRUE(DDCreateSurface(&rt2, 4, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
    Storage(&rt2)->SetPixel(0, 0, blue);
    DDBltRect(&rt2, 0, 0, 1, 1, &rt, 0, 0, 0);
    EXPECT_EQ(RawPixel(&rt2, 0, 0), Bpp() == 32 ? 0xBF80007Fu : blue);
}

TEST_P(SoftwareBlits, ScalingTruncates) {
    ASSERT_TRUE(DDCreateSurface(&rt, 3, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&sys, 7, 1, 0, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0));
    Paint(&rt, {"rgb"});
    DDBltScale(&sys, 0, 0, 7, 1, &rt, 0, 0, 3, 1, 0);
    EXPECT_EQ(Shows(&sys, 0), "rrrggbb");  // column trunc(k * 3 / 7)
    DDSURFACEDATA wide;
    ASSERT_TRUE(DDCreateSurface(&wide, 7, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
    DDBltScale(&wide, 0, 0, 7, 1, &rt, 0, 0, 3, 1, 0);
    EXPECT_EQ(Shows(&wide, 0), "rrgggbb");  // the texel under the centre, floor((k + 0.5) * 3 / 7)
    // Mirrored: column sx + trunc(k * rx) - 1 reading backwards.
    Paint(&sys, {"wwwwwww"});
    DDBltScale(&sys, 0, 0, 3, 1, &rt, 3, 0, -3, 1, 0);
    EXPECT_EQ(Shows(&sys, 0), "bgrwwww");
}

// A huge rectangle (a damaged effect record) costs no more than the pixels it lands on, and
// positions at the ends of the int range do not overflow: the pixels are those of the same
// blit cut to the destination.
TEST_P(SoftwareBlits, HugeRectanglesCostOnlyTheDestination) {
    ASSERT_TRUE(DDCreateSurface(&rt, 3, 1, 0, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&sys, 7, 2, 0, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0));
    Paint(&rt, {"rgb"});
    Paint(&sys, {"wwwwwww", "wwwwwww"});
    const std::uint32_t start = plat::timeGetTime();
    // Stretched down 2^31 rows: row 0 reads source row 0, the others truncate to it as well.
    DDBltScale(&sys, 0, 0, 3, INT_MAX, &rt, 0, 0, 3, 1, 0);
    EXPECT_EQ(Shows(&sys, 1), "rgbwwww");
    DDBltRect(&sys, 0, 0, INT_MAX, INT_MAX, &rt, 0, 0, 0);
    DDBltRect(&sys, INT_MIN, INT_MIN, INT_MAX, INT_MAX, &rt, INT_MAX, 0, 0);
    DDBltScale(&sys, INT_MIN, 0, INT_MAX, INT_MAX, &rt, 0, 0, 3, 1, 0);
    EXPECT_LT(plat::timeGetTime() - start, 2000u);
    EXPECT_EQ(Shows(&sys, 0), "rgbwwww");
}

TEST_P(SoftwareBlits, KeyTestOfTheSoftwarePath) {
    ASSERT_TRUE(DDCreateSurface(&rt, 3, 1, 1, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&sys, 3, 1, 0, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0));
    const std::uint32_t mark = Bpp() == 32 ? 0xFFFFFFFFu : 0xFFFFu;
    for (int x = 0; x < 3; ++x) Storage(&sys)->SetPixel(x, 0, mark);
    if (Bpp() == 32) {
        // Alpha 0 is skipped, whatever the colour; alpha 1 is copied.
        Storage(&rt)->SetPixel(0, 0, 0x00FF0000u);
        Storage(&rt)->SetPixel(1, 0, 0x01FF0000u);
        Storage(&rt)->SetPixel(2, 0, 0xFF00FF00u);
        DDBltRect(&sys, 0, 0, 3, 1, &rt, 0, 0, 1);
        EXPECT_EQ(RawPixel(&sys, 0, 0), mark);
        EXPECT_EQ(RawPixel(&sys, 1, 0), 0x01FF0000u);
        EXPECT_EQ(RawPixel(&sys, 2, 0), 0xFF00FF00u);
    } else {
        // A pixel is skipped when neither its alpha bit nor bit 13 is set: an alpha-0 pixel
        // with that red bit is copied.
        Storage(&rt)->SetPixel(0, 0, 0x001Fu);
        Storage(&rt)->SetPixel(1, 0, 0x2000u);
        Storage(&rt)->SetPixel(2, 0, 0x83E0u);
        DDBltRect(&sys, 0, 0, 3, 1, &rt, 0, 0, 1);
        EXPECT_EQ(RawPixel(&sys, 0, 0), mark);
        EXPECT_EQ(RawPixel(&sys, 1, 0), 0x2000u);
        EXPECT_EQ(RawPixel(&sys, 2, 0), 0x83E0u);
    }
    // Flag 0 copies all of them.
    DDBltRect(&sys, 0, 0, 3, 1, &rt, 0, 0, 0);
    EXPECT_EQ(RawPixel(&sys, 0, 0), Bpp() == 32 ? 0x00FF0000u : 0x001Fu);
}

// From a system-memory texture onto the back buffer: at 16 bits in full screen the texture's
// A1R5G5B5 pixels become R5G6B5 with the green doubled.
TEST_P(SoftwareBlits, SystemTextureOntoTheBackBuffer) {
    ASSERT_TRUE(DDCreateSurface(&sys, 2, 1, 0, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0));
    const std::uint32_t white = Bpp() == 32 ? 0xFFFFFFFFu : 0xFFFFu;
    const std::uint32_t olive = Bpp() == 32 ? 0xFF808000u : (0x8000u | 16u << 10 | 16u << 5);
    Storage(&sys)->SetPixel(0, 0, white);
    Storage(&sys)->SetPixel(1, 0, olive);
    DDBltRect(&Screen.BackBuffer, 0, 0, 2, 1, &sys, 0, 0, 0);
    if (GetParam().bpp == 16 && GetParam().windowMode == 0) {
        EXPECT_EQ(RawPixel(&Screen.BackBuffer, 0, 0), 31u << 11 | 62u << 5 | 31u);
        EXPECT_EQ(RawPixel(&Screen.BackBuffer, 1, 0), 16u << 11 | 32u << 5);
    } else {
        EXPECT_EQ(RawPixel(&Screen.BackBuffer, 0, 0), white);
        EXPECT_EQ(RawPixel(&Screen.BackBuffer, 1, 0), olive);
    }
}

const DisplayConfig kDirect3DConfigs[] = {kD3D16Window, kD3D16Full, kD3D32Window};
INSTANTIATE_TEST_SUITE_P(Direct3D, SoftwareBlits, ::testing::ValuesIn(kDirect3DConfigs),
                         GfxConfigName);

}  // namespace
