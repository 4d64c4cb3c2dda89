// The general path of the software device's quads: any quad on an axis-aligned rectangle, pixel
// by pixel, with the stage arithmetic and the blend of every pixel worked out in full. The
// other paths give its pixels; the tests hold them to it. Internal to the device.
#pragma once

#include "platform/device/d3d9_internal.h"
#include "platform/device/d3d9_types.h"
#include "platform/device/soft_device.h"
#include "platform/device/texel_walk.h"

namespace plat::d3d9_internal {

// The extent of a quad's four vertices.
struct QuadExtent {
    float minX, maxX, minY, maxY;
};

// Where a quad reads its texture: each pixel column's texel column, the walk down the texel
// rows, and how rows outside the texture are addressed.
struct QuadTexels {
    const SoftSurface* tex;
    int texH;
    const int* cols;
    TexelWalk* rows;
    DWORD addrV;
};

// Any other quad on a rectangle, pixel by pixel: the vertex colours run linearly across it
// (one colour when flat), each pixel is shaded by stage 0 and blended.
void DrawEachPixel(SoftSurface& rt, const RECT& px, const QuadExtent& e,
                   const D3DTLVERTEX* const* corner, bool flat, const QuadTexels& t,
                   const StageShader& shader, const RenderBlend& blend);

}  // namespace plat::d3d9_internal
