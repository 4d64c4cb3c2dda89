/*
 * Draws a quad over a pixel rectangle one pixel at a time: each row's place in the quad's extent
 * mixes corners 0 and 2 into a left colour and corners 1 and 3 into a right one, and each column's
 * place mixes those two. The diffuse colour and the texel then go through the stage shader, and
 * the blend stores the result.
 */
#include "platform/device/general_quads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/device/pixel_format.h"
#include "platform/os/trunc.h"

namespace plat::d3d9_internal {

namespace {

// Mixes each 8-bit channel on its own and rounds to nearest: 0 and 255 at f 0.5 give floor(128.0)
// = 128.
std::uint32_t LerpColor(std::uint32_t c0, std::uint32_t c1, double f) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v =
            Channel(c0, shift) + (static_cast<double>(Channel(c1, shift)) - Channel(c0, shift)) * f;
        // Clamped after the conversion, so that a NaN (from a quad of infinite extent) gives 0.
        out |= static_cast<std::uint32_t>(std::clamp(TruncToInt(std::floor(v + 0.5)), 0, 255))
               << shift;
    }
    return out;
}

}  // namespace

void DrawEachPixel(SoftSurface& rt, const RECT& px, const QuadExtent& e,
                   const D3DTLVERTEX* const* corner, bool flat, const QuadTexels& t,
                   const StageShader& shader, const RenderBlend& blend) {
    const double spanX = static_cast<double>(e.maxX) - e.minX;
    const double spanY = static_cast<double>(e.maxY) - e.minY;
    for (int py = px.top; py < px.bottom; ++py) {
        const double fy = (py - static_cast<double>(e.minY)) / spanY;
        // The row walk advances once per pixel row, even with no texture.
        const int ty = Address(t.rows->Next(), t.texH, t.addrV);
        const std::uint32_t left = flat ? 0 : LerpColor(corner[0]->color, corner[2]->color, fy);
        const std::uint32_t right = flat ? 0 : LerpColor(corner[1]->color, corner[3]->color, fy);
        for (int x = px.left; x < px.right; ++x) {
            const double fx = (x - static_cast<double>(e.minX)) / spanX;
            const std::uint32_t diffuse = flat ? corner[0]->color : LerpColor(left, right, fx);
            std::uint32_t texel = 0xFF000000u;
            if (t.tex) {
                // cols holds one texel column per pixel column, counted from px.left.
                const int tx = t.cols[static_cast<std::size_t>(x - px.left)];
                texel = PixelToArgb(t.tex->Format(), t.tex->Pixel(tx, ty), nullptr);
            }
            blend.Store(rt, x, py, shader.Shade(diffuse, texel));
        }
    }
}

}  // namespace plat::d3d9_internal
