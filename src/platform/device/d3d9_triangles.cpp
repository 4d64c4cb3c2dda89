// The triangles of the software device: a quad that is not an axis-aligned rectangle (a
// rotated picture, the turned screen) is drawn as the two triangles of its strip.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/device/d3d9.h"
#include "platform/device/d3d9_internal.h"
#include "platform/device/modulated_rows.h"
#include "platform/device/row_formats.h"
#include "platform/os/trunc.h"

namespace plat {

using namespace d3d9_internal;

namespace {

// ---- the rows of a triangle of one vertex colour over a texture (DrawTriangles): rotated
// pictures and the turned screen. The general path's arithmetic, with the formats fixed per
// loop, the texels and pixels found from their rows' first bytes, and a stage that modulates
// each texel by a colour worked out without the stage operations.

struct TriangleRow {
    const std::uint8_t* texels;  // the texture's first texel
    std::size_t texelPitch;
    int texW, texH;
    DWORD addrU, addrV;
    // The texture coordinates at the triangle's first corner (x0, y0) and their steps.
    double x0, u0, v0, ugx, ugy, vgx, vgy;
    std::uint32_t diffuse;
    const StageShader* shader;
    bool modulated;  // the stage is `modulation` (else the shader works it out)
    Modulation modulation;
    bool blend;
    DWORD srcBlend, dstBlend;
};

[[gnu::always_inline]] inline std::uint32_t Modulate(std::uint32_t texel, const Modulation& m) {
    const std::uint32_t x = texel | m.fill;
    std::uint32_t out = 0;
#pragma GCC unroll 4
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((x >> shift) & 0xFF) * ((m.m >> shift) & 0xFF) + 127) / 255 << shift;
    return out;
}

// Pixels lo..hi of the row `pixels` (pixel 0's byte), ry rows below the first corner.
template <D3DFORMAT kTarget, D3DFORMAT kTexture>
struct TriangleRowOf {
    static void Draw(const TriangleRow& t, std::uint8_t* pixels, int lo, int hi, double ry) {
        constexpr int kTargetBytes = BytesPerPixel(kTarget), kTexelBytes = BytesPerPixel(kTexture);
        // The row's terms of the coordinates, the same products the general path adds last.
        const double uy = t.ugy * ry, vy = t.vgy * ry;
        const double texW = t.texW, texH = t.texH;
        const bool white = t.modulated && t.modulation.m == 0xFFFFFFFFu;
        const bool standard = t.srcBlend == D3DBLEND_SRCALPHA && t.dstBlend == D3DBLEND_INVSRCALPHA;
        for (int px = lo; px < hi; ++px) {
            const double rx = px - t.x0;
            // Sampling at an exact texel edge must not fall one texel short through rounding (as
            // for the rectangles).
            constexpr double kEdge = 1e-6;
            const double u = t.u0 + t.ugx * rx + uy;
            const double w = t.v0 + t.vgx * rx + vy;
            const int tx = Address(FloorToInt(u * texW + kEdge), t.texW, t.addrU);
            const int ty = Address(FloorToInt(w * texH + kEdge), t.texH, t.addrV);
            const std::uint32_t texel =
                ToArgb<kTexture>(t.texels + t.texelPitch * static_cast<std::size_t>(ty) +
                                 static_cast<std::size_t>(tx) * kTexelBytes);
            std::uint8_t* d = pixels + static_cast<std::size_t>(px) * kTargetBytes;
            // A texel modulated by white is itself; under the standard blend an opaque colour is
            // stored and a transparent one leaves the pixel (an X8R8G8B8 one read and written with
            // its unused byte as opaque), as the arithmetic gives them.
            const std::uint32_t s = white         ? texel | t.modulation.fill
                                    : t.modulated ? Modulate(texel, t.modulation)
                                                  : t.shader->Shade(t.diffuse, texel);
            if (!t.blend || (standard && s >> 24 == 0xFF))
                StoreArgb<kTarget>(d, s);
            else if (standard && s >> 24 == 0)
                StoreArgb<kTarget>(d, ToArgb<kTarget>(d));
            else
                StoreArgb<kTarget>(d, BlendArgb(s, ToArgb<kTarget>(d), t.srcBlend, t.dstBlend));
        }
    }
};

// False (nothing drawn) for formats without a loop.
bool DrawTriangleRow(const TriangleRow& t, D3DFORMAT target, D3DFORMAT texture,
                     std::uint8_t* pixels, int lo, int hi, double ry) {
    return DrawRowsWithFormats<TriangleRowOf>(target, texture, t, pixels, lo, hi, ry);
}

}  // namespace

namespace {

// A corner of the strip, in doubles.
struct Point {
    double x, y, u, v;
    std::uint32_t color;
};

// Edge k of a triangle runs from its corner k to corner k + 1; the inside is where its function
// is positive, and on the edge itself for a top or left edge.
struct Edge {
    double ax, ay, dx, dy;
    bool topLeft;
    double At(double px, double py) const { return dx * (py - ay) - dy * (px - ax); }
    bool Inside(double px, double py) const {
        const double e = At(px, py);
        return e > 0 || (e == 0 && topLeft);
    }
};

// One triangle of the strip, ready to draw: its corners counter-clockwise, its edges, its
// attributes as planes over it (value = at p[0] + gx * (x - x0) + gy * (y - y0)), and the rows
// and columns of pixels it may cover inside the target.
struct Triangle {
    Point p[3];
    double area;
    Edge edge[3];
    double ugx, ugy, vgx, vgy;
    bool flat;  // one vertex colour
    double cgx[4], cgy[4];
    int y0, y1, bx0, bx1;

    // The covered columns [*from, *to) of row py: each edge bounds them from one side; the
    // bound is estimated by division and settled by the exact edge test.
    void Span(int py, int* from, int* to) const {
        int lo = bx0, hi = bx1;
        for (const Edge& e : edge) {
            if (e.dy == 0) {
                if (!e.Inside(0, py)) lo = hi;
                continue;
            }
            const double cross = e.ax + e.dx * (py - e.ay) / e.dy;
            const double guess = std::clamp(std::floor(cross), bx0 - 2.0, bx1 + 2.0);
            int x = static_cast<int>(guess);
            if (e.dy < 0) {  // inside to the right of the edge
                while (x > bx0 && e.Inside(x - 1, py)) --x;
                while (x < bx1 && !e.Inside(x, py)) ++x;
                lo = std::max(lo, x);
            } else {  // inside to the left
                while (x < bx1 && e.Inside(x, py)) ++x;
                while (x > bx0 && !e.Inside(x - 1, py)) --x;
                hi = std::min(hi, x);
            }
        }
        *from = lo;
        *to = hi;
    }
};

// Vertices far beyond any target, or texture coordinates that are not numbers, draw nothing:
// the edge arithmetic stays exact in doubles.
bool DrawableStrip(const D3DTLVERTEX* v) {
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(v[i].x) < 1e7f && std::fabs(v[i].y) < 1e7f)) return false;
        if (!std::isfinite(v[i].tu) || !std::isfinite(v[i].tv)) return false;
    }
    return true;
}

// Triangle t (0 or 1) of the strip: (v0, v1, v2) or (v1, v2, v3). False when it has no area
// or covers no column of the target.
bool SetUpTriangle(const Point* strip, int t, const SoftSurface& rt, Triangle* out) {
    Triangle& tri = *out;
    Point* p = tri.p;
    p[0] = strip[t];
    p[1] = strip[t + 1];
    p[2] = strip[t + 2];
    double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(p[1], p[2]);
        area = -area;
    }
    tri.area = area;
    for (int k = 0; k < 3; ++k) {
        const Point &a = p[k], &b = p[(k + 1) % 3];
        const double dx = b.x - a.x, dy = b.y - a.y;
        tri.edge[k] = Edge{a.x, a.y, dx, dy, dy < 0 || (dy == 0 && dx > 0)};
    }
    auto plane = [&](double f0, double f1, double f2, double* gx, double* gy) {
        const double d1 = f1 - f0, d2 = f2 - f0;
        *gx = (d1 * (p[2].y - p[0].y) - d2 * (p[1].y - p[0].y)) / area;
        *gy = (d2 * (p[1].x - p[0].x) - d1 * (p[2].x - p[0].x)) / area;
    };
    plane(p[0].u, p[1].u, p[2].u, &tri.ugx, &tri.ugy);
    plane(p[0].v, p[1].v, p[2].v, &tri.vgx, &tri.vgy);
    tri.flat = p[0].color == p[1].color && p[0].color == p[2].color;
    for (int c = 0; c < 4; ++c) tri.cgx[c] = tri.cgy[c] = 0;
    if (!tri.flat)
        for (int c = 0; c < 4; ++c)
            plane(Channel(p[0].color, 8 * c), Channel(p[1].color, 8 * c),
                  Channel(p[2].color, 8 * c), &tri.cgx[c], &tri.cgy[c]);
    const double minY = std::min({p[0].y, p[1].y, p[2].y});
    const double maxY = std::max({p[0].y, p[1].y, p[2].y});
    const double minX = std::min({p[0].x, p[1].x, p[2].x});
    const double maxX = std::max({p[0].x, p[1].x, p[2].x});
    tri.y0 = std::max(0, TruncToInt(std::floor(minY)));
    tri.y1 = std::min(rt.Height(), TruncToInt(std::ceil(maxY)) + 1);
    tri.bx0 = std::max(0, TruncToInt(std::floor(minX)));
    tri.bx1 = std::min(rt.Width(), TruncToInt(std::ceil(maxX)) + 1);
    return tri.bx0 < tri.bx1;
}

// A picture drawn as it is (its texel the colour and its alpha the coverage, under the
// standard blend or none): opaque texels are stored and transparent ones left, which is what
// the stage and the blend give them, without their arithmetic per pixel.
bool DrawnAsItIs(const Triangle& tri, const SoftSurface* tex, const StageShader& shader,
                 const RenderBlend& blend) {
    const std::uint32_t color = tri.p[0].color;
    const bool standard =
        !blend.on || (blend.src == D3DBLEND_SRCALPHA && blend.dst == D3DBLEND_INVSRCALPHA);
    const bool texelIsColour = [&] {
        if (!tri.flat || !tex) return false;
        const DWORD op = shader.colorOp, a1 = shader.carg1 & 0xF, a2 = shader.carg2 & 0xF;
        if (shader.carg1 & ~0xFu || shader.carg2 & ~0xFu) return false;
        if (op == D3DTOP_SELECTARG1) return a1 == D3DTA_TEXTURE;
        if (op == D3DTOP_SELECTARG2) return a2 == D3DTA_TEXTURE;
        return op == D3DTOP_MODULATE && (color & 0xFFFFFFu) == 0xFFFFFFu &&
               ((a1 == D3DTA_TEXTURE && a2 == D3DTA_DIFFUSE) ||
                (a1 == D3DTA_DIFFUSE && a2 == D3DTA_TEXTURE));
    }();
    const bool alphaIsTexel = [&] {
        const DWORD op = shader.alphaOp, a1 = shader.aarg1 & 0xF, a2 = shader.aarg2 & 0xF;
        if (shader.aarg1 & ~0xFu || shader.aarg2 & ~0xFu) return false;
        if (op == D3DTOP_SELECTARG1) return a1 == D3DTA_TEXTURE;
        if (op == D3DTOP_SELECTARG2) return a2 == D3DTA_TEXTURE;
        return op == D3DTOP_MODULATE && (color >> 24) == 0xFF &&
               ((a1 == D3DTA_TEXTURE && a2 == D3DTA_DIFFUSE) ||
                (a1 == D3DTA_DIFFUSE && a2 == D3DTA_TEXTURE));
    }();
    return standard && texelIsColour && alphaIsTexel;
}

// The rows of a triangle of one vertex colour over a texture that is not the target, through
// the row loops fixed per format, in blocks of a few rows by a few dozen columns: a turned
// picture is read across its rows, and a block reads a small patch of it while it is in the
// cache. (Each pixel is written once and the texture is not the target: the order is free.)
void DrawTriangleBlocks(SoftSurface& rt, const Triangle& tri, const SoftSurface& tex, DWORD addrU,
                        DWORD addrV, const StageShader& shader, const RenderBlend& blend) {
    const Point* p = tri.p;
    TriangleRow row{};
    row.texels = tex.Bits();
    row.texelPitch = static_cast<std::size_t>(tex.Pitch());
    row.texW = tex.Width();
    row.texH = tex.Height();
    row.addrU = addrU;
    row.addrV = addrV;
    row.x0 = p[0].x;
    row.u0 = p[0].u;
    row.v0 = p[0].v;
    row.ugx = tri.ugx;
    row.ugy = tri.ugy;
    row.vgx = tri.vgx;
    row.vgy = tri.vgy;
    row.diffuse = p[0].color;
    row.shader = &shader;
    row.modulated =
        ModulationOf(shader.colorOp, shader.carg1, shader.carg2, shader.alphaOp, shader.aarg1,
                     shader.aarg2, p[0].color, shader.factor, &row.modulation);
    row.blend = blend.on;
    row.srcBlend = blend.src;
    row.dstBlend = blend.dst;
    std::uint8_t* const rtBits = rt.Bits();
    constexpr int kBand = 16, kBlock = 64;
    for (int band = tri.y0; band < tri.y1; band += kBand) {
        const int end = std::min(tri.y1, band + kBand);
        int from[kBand], to[kBand], first = tri.bx1, last = tri.bx0;
        for (int py = band; py < end; ++py) {
            tri.Span(py, &from[py - band], &to[py - band]);
            if (from[py - band] < to[py - band]) {
                first = std::min(first, from[py - band]);
                last = std::max(last, to[py - band]);
            }
        }
        for (int cx = first; cx < last; cx += kBlock) {
            for (int py = band; py < end; ++py) {
                const int lo = std::max(from[py - band], cx);
                const int hi = std::min(to[py - band], cx + kBlock);
                if (lo < hi)
                    DrawTriangleRow(row, rt.Format(), tex.Format(),
                                    rtBits + static_cast<std::size_t>(rt.Pitch()) * py, lo, hi,
                                    py - p[0].y);
            }
        }
    }
}

// Any other triangle, pixel by pixel: the texel at the pixel centre, the vertex colours run
// linearly over the triangle, stage 0 and the blend.
void DrawTrianglePixels(SoftSurface& rt, const Triangle& tri, const SoftSurface* tex, DWORD addrU,
                        DWORD addrV, const StageShader& shader, const RenderBlend& blend,
                        bool asItIs) {
    const Point* p = tri.p;
    const int texW = tex ? tex->Width() : 1, texH = tex ? tex->Height() : 1;
    const bool unusedByte = rt.Format() == D3DFMT_X8R8G8B8;
    for (int py = tri.y0; py < tri.y1; ++py) {
        int lo, hi;
        tri.Span(py, &lo, &hi);
        const double ry = py - p[0].y;
        for (int px = lo; px < hi; ++px) {
            const double rx = px - p[0].x;
            std::uint32_t texel = 0xFF000000u;
            if (tex) {
                // Sampling at an exact texel edge must not fall one texel short through
                // rounding (as for the rectangles).
                constexpr double kEdge = 1e-6;
                const double u = p[0].u + tri.ugx * rx + tri.ugy * ry;
                const double w = p[0].v + tri.vgx * rx + tri.vgy * ry;
                const int tx = Address(FloorToInt(u * texW + kEdge), texW, addrU);
                const int ty = Address(FloorToInt(w * texH + kEdge), texH, addrV);
                texel = PixelToArgb(tex->Format(), tex->Pixel(tx, ty), nullptr);
            }
            std::uint32_t diffuse = p[0].color;
            if (!tri.flat) {
                diffuse = 0;
                for (int c = 0; c < 4; ++c) {
                    const double value =
                        Channel(p[0].color, 8 * c) + tri.cgx[c] * rx + tri.cgy[c] * ry;
                    diffuse |= static_cast<std::uint32_t>(
                                   std::clamp(TruncToInt(std::floor(value + 0.5)), 0, 255))
                               << (8 * c);
                }
            }
            if (asItIs && (!blend.on || texel >> 24 == 0xFF)) {
                rt.SetPixel(px, py, ArgbToPixel(rt.Format(), texel));
                continue;
            }
            if (asItIs && texel >> 24 == 0) {
                // The target stays; an X8R8G8B8 one reads and writes its unused byte as
                // opaque.
                if (unusedByte) rt.SetPixel(px, py, rt.Pixel(px, py) | 0xFF000000u);
                continue;
            }
            blend.Store(rt, px, py, shader.Shade(diffuse, texel));
        }
    }
}

}  // namespace

// A quad that is not an axis-aligned rectangle, as its two triangles (v0, v1, v2) and
// (v1, v2, v3) of the strip. A pixel is covered when its centre lies inside a triangle, a
// centre on an edge only for a top or left edge, so two triangles sharing an edge cover each
// pixel once. Texture coordinates and colours run linearly over each triangle (rhw 1); the
// texel is the floor of u * width, v * height, addressed as the sampler says; stage 0 and
// the blend are those of every other quad. On an axis-aligned rectangle this gives the
// rectangle's pixels and texels.
void IDirect3DDevice9::DrawTriangles(const D3DTLVERTEX* v, SoftSurface& rt) {
    if (!DrawableStrip(v)) return;
    lastQuadPath_ = QuadPath::Triangles;
    const SoftSurface* tex = texture_.get();
    const StageShader shader = ShaderOf(stage0_, renderStates_[D3DRS_TEXTUREFACTOR]);
    const RenderBlend blend = BlendOf(renderStates_);
    const DWORD addrU = sampler0_[D3DSAMP_ADDRESSU], addrV = sampler0_[D3DSAMP_ADDRESSV];

    auto point = [](const D3DTLVERTEX& p) { return Point{p.x, p.y, p.tu, p.tv, p.color}; };
    const Point strip[4] = {point(v[0]), point(v[1]), point(v[2]), point(v[3])};
    for (int t = 0; t < 2; ++t) {
        Triangle tri;
        if (!SetUpTriangle(strip, t, rt, &tri)) continue;
        // One vertex colour over a texture that is not the target (whose texels would change
        // under the triangle): the rows fixed per format.
        if (tri.flat && tex && tex != &rt && !generalQuadPath.load(std::memory_order_relaxed) &&
            HasRowLoops(rt.Format(), tex->Format())) {
            lastQuadPath_ = QuadPath::TriangleRows;
            DrawTriangleBlocks(rt, tri, *tex, addrU, addrV, shader, blend);
            continue;
        }
        DrawTrianglePixels(rt, tri, tex, addrU, addrV, shader, blend,
                           DrawnAsItIs(tri, tex, shader, blend));
    }
}

}  // namespace plat
