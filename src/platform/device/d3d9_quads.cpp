// The quads of the software device: a quad on an axis-aligned rectangle is drawn by the
// path its texture, vertex colours and stage ask for (one colour, the sprite row loops, the
// modulated rows, the textured rows, or pixel by pixel); any other quad goes to its two
// triangles (d3d9_triangles.cpp). Here a quad is set up and sent down its path; the sprite
// quads are d3d9_sprite_quads.cpp, the row loops sprite_rows.cpp, modulated_rows.cpp and
// textured_rows.cpp, and the pixel-by-pixel path general_quads.cpp.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/device/d3d9.h"
#include "platform/device/d3d9_internal.h"
#include "platform/device/general_quads.h"
#include "platform/device/modulated_rows.h"
#include "platform/device/texel_walk.h"
#include "platform/device/textured_rows.h"
#include "platform/device/vector_loops.h"
#include "platform/os/trunc.h"

namespace plat {

using namespace d3d9_internal;

namespace {

// ---- quads of one colour (DrawQuad)

void DrawConstantQuad(SoftSurface& rt, const RECT& r, std::uint32_t out, bool blend, DWORD srcBlend,
                      DWORD dstBlend) {
    const bool standard = srcBlend == D3DBLEND_SRCALPHA && dstBlend == D3DBLEND_INVSRCALPHA;
    const std::uint32_t a = out >> 24;
    if (!blend || (standard && a == 255)) {
        FillPixels(rt, r, ArgbToPixel(rt.Format(), out));
        return;
    }
    if (standard && a == 0) {
        // The target stays; an X8R8G8B8 one reads and writes its unused byte as opaque.
        if (rt.Format() == D3DFMT_X8R8G8B8) {
            std::uint8_t* const bits = rt.Bits();
            for (int y = r.top; y < r.bottom; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(bits + std::ptrdiff_t{rt.Pitch()} * y);
                for (int x = r.left; x < r.right; ++x) row[x] |= 0xFF000000u;
            }
        }
        return;
    }
    BlendConstant(rt, r, out, srcBlend, dstBlend);
}

// Whether a stage operation reads the texture through its arguments: DISABLE reads none,
// SELECTARG2 the second, SELECTARG1 and any operation the stage does not know the first, the
// blend by the texture's alpha the texture itself, and the others both arguments.
bool ReadsTexture(DWORD op, DWORD arg1, DWORD arg2) {
    auto texture = [](DWORD arg) { return (arg & 0xF) == D3DTA_TEXTURE; };
    switch (op) {
        case D3DTOP_DISABLE:
            return false;
        case D3DTOP_SELECTARG2:
            return texture(arg2);
        case D3DTOP_BLENDTEXTUREALPHA:
            return true;
        case D3DTOP_MODULATE:
        case D3DTOP_MODULATE2X:
        case D3DTOP_MODULATE4X:
        case D3DTOP_ADD:
        case D3DTOP_ADDSIGNED:
        case D3DTOP_ADDSIGNED2X:
        case D3DTOP_SUBTRACT:
        case D3DTOP_ADDSMOOTH:
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDFACTORALPHA:
            return texture(arg1) || texture(arg2);
        default:
            return texture(arg1);
    }
}

// False for a quad without area (nothing is drawn).
bool ExtentOf(const D3DTLVERTEX* v, QuadExtent* e) {
    float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, v[i].x);
        maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y);
        maxY = std::max(maxY, v[i].y);
    }
    *e = QuadExtent{minX, maxX, minY, maxY};
    return maxX > minX && maxY > minY;
}

// The corners: top-left, top-right, bottom-left, bottom-right. False for a quad that is not an
// axis-aligned rectangle (a rotated picture, which has no vertex on some corner) and for a
// picture turned by a quarter on one: the rectangle paths take u along the rows and v down the
// columns. Those are drawn as their two triangles.
bool RectangleCorners(const D3DTLVERTEX* v, const QuadExtent& e, const D3DTLVERTEX* corner[4]) {
    if (v[0].x == v[1].x && v[2].x == v[3].x && v[0].y == v[2].y && v[1].y == v[3].y &&
        v[0].x < v[2].x && v[0].y < v[1].y) {
        // The order the drawing layer writes its quads in (top-left, bottom-left, top-right,
        // bottom-right): the corners the search below would find, without it.
        corner[0] = &v[0];
        corner[1] = &v[2];
        corner[2] = &v[1];
        corner[3] = &v[3];
    }
    for (int i = 0; i < 4 && !corner[3]; ++i) {
        const bool right = v[i].x == e.maxX, bottom = v[i].y == e.maxY;
        if ((!right && v[i].x != e.minX) || (!bottom && v[i].y != e.minY)) return false;
        corner[(bottom ? 2 : 0) + (right ? 1 : 0)] = &v[i];
    }
    for (int i = 0; i < 4; ++i)
        if (!corner[i]) return false;
    return corner[0]->tu == corner[2]->tu && corner[1]->tu == corner[3]->tu &&
           corner[0]->tv == corner[1]->tv && corner[2]->tv == corner[3]->tv;
}

// The pixels whose centres the quad covers, inside the target.
RECT CoveredPixels(const QuadExtent& e, const SoftSurface& rt) {
    return RECT{std::max(0, TruncToInt(std::ceil(std::max(e.minX, -1e9f)))),
                std::max(0, TruncToInt(std::ceil(std::max(e.minY, -1e9f)))),
                std::min(rt.Width(), TruncToInt(std::ceil(std::min(e.maxX, 1e9f)))),
                std::min(rt.Height(), TruncToInt(std::ceil(std::min(e.maxY, 1e9f))))};
}

// A quad of one vertex colour over a texture that is not the target: the row loops fixed per
// format and operation. False (nothing drawn) for formats without a loop.
bool DrawTexturedRect(SoftSurface& rt, const RECT& px, const QuadTexels& t, std::uint32_t diffuse,
                      const StageShader& shader, const RenderBlend& blend) {
    TexturedRows q{};
    q.targetPitch = static_cast<std::size_t>(rt.Pitch());
    q.target = rt.Bits() + q.targetPitch * static_cast<std::size_t>(px.top) +
               static_cast<std::size_t>(px.left) * rt.BytesPerPixel();
    q.width = px.right - px.left;
    q.rows = px.bottom - px.top;
    q.texels = t.tex->Bits();
    q.texelPitch = static_cast<std::size_t>(t.tex->Pitch());
    q.cols = t.cols;
    q.texelRows = t.rows;
    q.texH = t.texH;
    q.addrV = t.addrV;
    q.diffuse = diffuse;
    q.shader = &shader;
    q.blend = blend.on;
    q.srcBlend = blend.src;
    q.dstBlend = blend.dst;
    return DrawTexturedQuad(q, rt.Format(), t.tex->Format());
}

}  // namespace

bool IDirect3DDevice9::DrawModulatedQuad(SoftSurface& rt, int x0, int y0, int x1, int y1,
                                         float minY, float maxY, double vT, double vB,
                                         D3DCOLOR diffuse) {
    const bool blend = renderStates_[D3DRS_ALPHABLENDENABLE] != 0;
    if (blend && (renderStates_[D3DRS_SRCBLEND] != D3DBLEND_SRCALPHA ||
                  renderStates_[D3DRS_DESTBLEND] != D3DBLEND_INVSRCALPHA))
        return false;
    Modulation modulation;
    if (!ModulationOf(stage0_[D3DTSS_COLOROP], stage0_[D3DTSS_COLORARG1], stage0_[D3DTSS_COLORARG2],
                      stage0_[D3DTSS_ALPHAOP], stage0_[D3DTSS_ALPHAARG1], stage0_[D3DTSS_ALPHAARG2],
                      diffuse, renderStates_[D3DRS_TEXTUREFACTOR], &modulation))
        return false;
    const SoftSurface& tex = *texture_;
    // The columns (DrawQuad's table) read texels in order, the texture unscaled across.
    const int n = x1 - x0, first = columnTexel_[0];
    for (int k = 1; k < n; ++k)
        if (columnTexel_[static_cast<std::size_t>(k)] != first + k) return false;
    const int texH = tex.Height();
    const DWORD addrV = sampler0_[D3DSAMP_ADDRESSV];
    if (rowTexel_.size() < static_cast<std::size_t>(kMaxSurfaceSide))
        rowTexel_.resize(static_cast<std::size_t>(kMaxSurfaceSide));
    TexelWalk rows(y0, minY, maxY, vT, vB, texH);
    for (int py = y0; py < y1; ++py)
        rowTexel_[static_cast<std::size_t>(py - y0)] = Address(rows.Next(), texH, addrV);
    ModulatedRows q{};
    q.targetPitch = static_cast<std::size_t>(rt.Pitch());
    q.targetFormat = rt.Format();
    q.texelPitch = static_cast<std::size_t>(tex.Pitch());
    q.textureFormat = tex.Format();
    q.texelRows = rowTexel_.data();
    q.width = n;
    q.rows = y1 - y0;
    q.modulation = modulation;
    q.blend = blend;
    q.texels = tex.Bits() + static_cast<std::size_t>(first) * tex.BytesPerPixel();
    q.target = rt.Bits() + q.targetPitch * static_cast<std::size_t>(y0) +
               static_cast<std::size_t>(x0) * rt.BytesPerPixel();
    return DrawModulatedRows(q, UseAvx2Loops());
}
void IDirect3DDevice9::DrawQuad(const D3DTLVERTEX* v, SoftSurface& rt) {
    QuadExtent e;
    if (!ExtentOf(v, &e)) return;
    const D3DTLVERTEX* corner[4] = {};
    if (triangleQuadPath.load(std::memory_order_relaxed) || !RectangleCorners(v, e, corner)) {
        DrawTriangles(v, rt);
        return;
    }
    const RECT px = CoveredPixels(e, rt);
    if (px.left >= px.right || px.top >= px.bottom) return;
    const int x0 = px.left, x1 = px.right, y0 = px.top, y1 = px.bottom;

    // The sprites and tiles.
    const bool general = generalQuadPath.load(std::memory_order_relaxed);
    if (!general) {
        const QuadPath sprite =
            DrawSpriteQuad(rt, corner, x0, x1, y0, y1, e.minX, e.maxX, e.minY, e.maxY);
        if (sprite != QuadPath::None) {
            lastQuadPath_ = sprite;
            return;
        }
    }

    // The stage, the blend and the sampler as the states set them.
    const SoftSurface* tex = texture_.get();
    const int texW = tex ? tex->Width() : 1, texH = tex ? tex->Height() : 1;
    const double uL = corner[0]->tu, uR = corner[1]->tu, vT = corner[0]->tv, vB = corner[2]->tv;
    const bool flat = corner[0]->color == corner[1]->color &&
                      corner[0]->color == corner[2]->color && corner[0]->color == corner[3]->color;
    const StageShader shader = ShaderOf(stage0_, renderStates_[D3DRS_TEXTUREFACTOR]);
    const RenderBlend blend = BlendOf(renderStates_);
    const DWORD addrU = sampler0_[D3DSAMP_ADDRESSU], addrV = sampler0_[D3DSAMP_ADDRESSV];

    // A quad whose colour does not depend on its texture (fills, fade overlays) has one
    // colour for every pixel: it is worked out once (a white texel stands for the one the
    // stage does not read) and mixed in by the same arithmetic. What counts is what the
    // operations read: a fill leaves an argument it never reads set to the texture. (The
    // colour operation DISABLE passes the diffuse colour, alpha included.)
    const bool constant = flat && (shader.colorOp == D3DTOP_DISABLE ||
                                   (!ReadsTexture(shader.colorOp, shader.carg1, shader.carg2) &&
                                    !ReadsTexture(shader.alphaOp, shader.aarg1, shader.aarg2)));
    if (constant && !general) {
        lastQuadPath_ = QuadPath::Constant;
        DrawConstantQuad(rt, px, shader.Shade(corner[0]->color, 0xFF000000u), blend.on, blend.src,
                         blend.dst);
        return;
    }

    // Each pixel column's texel column, and the walk down the texel rows.
    if (tex) {
        if (columnTexel_.size() < static_cast<std::size_t>(kMaxSurfaceSide))
            columnTexel_.resize(static_cast<std::size_t>(kMaxSurfaceSide));
        TexelWalk columns(x0, e.minX, e.maxX, uL, uR, texW);
        for (int x = x0; x < x1; ++x)
            columnTexel_[static_cast<std::size_t>(x - x0)] = Address(columns.Next(), texW, addrU);
    }
    TexelWalk rows(y0, e.minY, e.maxY, vT, vB, texH);
    const QuadTexels texels{tex, texH, columnTexel_.data(), &rows, addrV};

    // One vertex colour and a texture that is not the target (whose texels would change
    // under the quad): the loops fixed per format and operation.
    if (!general && flat && tex && tex != &rt) {
        if (DrawModulatedQuad(rt, x0, y0, x1, y1, e.minY, e.maxY, vT, vB, corner[0]->color)) {
            lastQuadPath_ = QuadPath::Modulated;
            return;
        }
        if (DrawTexturedRect(rt, px, texels, corner[0]->color, shader, blend)) {
            lastQuadPath_ = QuadPath::Textured;
            return;
        }
    }
    lastQuadPath_ = QuadPath::General;
    DrawEachPixel(rt, px, e, corner, flat, texels, shader, blend);
}

}  // namespace plat
