// The rows of a quad of one vertex colour that reads its texture (full-screen modulated and
// flashed pictures): the general path's arithmetic, pixel by pixel, but with each row's pixels
// and texels found once and the stage operations and formats fixed per loop, so that the
// compiler can inline the arithmetic. Internal to the device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/device/d3d9_internal.h"
#include "platform/device/texel_walk.h"

namespace plat::d3d9_internal {

struct TexturedRows {
    std::uint8_t* target;  // the first pixel drawn
    std::size_t targetPitch;
    int width, rows;
    const std::uint8_t* texels;  // the texture's first texel
    std::size_t texelPitch;
    const int* cols;  // each pixel column's texel column
    TexelWalk* texelRows;
    int texH;
    DWORD addrV;
    std::uint32_t diffuse;
    const StageShader* shader;
    bool blend;
    DWORD srcBlend, dstBlend;
};

// False (nothing drawn) for formats without a loop.
bool DrawTexturedQuad(const TexturedRows& q, D3DFORMAT target, D3DFORMAT texture);

}  // namespace plat::d3d9_internal
