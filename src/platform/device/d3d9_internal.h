// What the software device's drawing files share: the arithmetic of texture stage 0 (the
// arguments, the operations, one pixel's colour from its vertex colour and texel), the
// addressing of texels, the loads and stores of a pixel fixed per format, and the switches
// that send quads down the general or the triangle path. Internal to the device: the drawing
// layer sees d3d9.h only. Everything here is inline, so that the row loops keep the arithmetic
// in their bodies as they did when it lived beside them.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/device/d3d9_types.h"
#include "platform/device/pixel_format.h"
#include "platform/device/soft_device.h"
#include "platform/os/trunc.h"

namespace plat::d3d9_internal {

// Set by UseGeneralQuadPath and UseTriangleQuadPath (d3d9.h).
extern std::atomic<bool> generalQuadPath;
extern std::atomic<bool> triangleQuadPath;

inline std::uint32_t Channel(std::uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}

inline std::uint32_t ApplyArgument(DWORD arg, std::uint32_t diffuse, std::uint32_t texel,
                                   std::uint32_t factor) {
    std::uint32_t v;
    switch (arg & 0xF) {
        case D3DTA_TEXTURE:
            v = texel;
            break;
        case D3DTA_TFACTOR:
            v = factor;
            break;
        default:  // diffuse, and the current colour, which is the diffuse one at stage 0
            v = diffuse;
            break;
    }
    if (arg & D3DTA_COMPLEMENT) v = ~v;
    if (arg & D3DTA_ALPHAREPLICATE) v = (v >> 24) * 0x01010101u;
    return v;
}

// One 8-bit channel of a stage operation.
inline std::uint32_t Operate(DWORD op, std::uint32_t a, std::uint32_t b, std::uint32_t diffuseAlpha,
                             std::uint32_t textureAlpha, std::uint32_t factorAlpha) {
    auto lerp = [&](std::uint32_t t) { return (a * t + b * (255 - t) + 127) / 255; };
    switch (op) {
        case D3DTOP_SELECTARG1:
            return a;
        case D3DTOP_SELECTARG2:
            return b;
        case D3DTOP_MODULATE:
            return (a * b + 127) / 255;
        case D3DTOP_MODULATE2X:
            return std::min<std::uint32_t>(255, (2 * a * b + 127) / 255);
        case D3DTOP_MODULATE4X:
            return std::min<std::uint32_t>(255, (4 * a * b + 127) / 255);
        case D3DTOP_ADD:
            return std::min<std::uint32_t>(255, a + b);
        case D3DTOP_ADDSIGNED:
            return static_cast<std::uint32_t>(std::clamp(static_cast<int>(a + b) - 128, 0, 255));
        case D3DTOP_ADDSIGNED2X:
            return static_cast<std::uint32_t>(
                std::clamp((static_cast<int>(a + b) - 128) * 2, 0, 255));
        case D3DTOP_SUBTRACT:
            return a > b ? a - b : 0;
        case D3DTOP_ADDSMOOTH:
            return std::min<std::uint32_t>(255, a + b - (a * b + 127) / 255);
        case D3DTOP_BLENDDIFFUSEALPHA:
            return lerp(diffuseAlpha);
        case D3DTOP_BLENDTEXTUREALPHA:
            return lerp(textureAlpha);
        case D3DTOP_BLENDFACTORALPHA:
            return lerp(factorAlpha);
        default:
            return a;
    }
}

inline int Address(int t, int size, DWORD mode) {
    if (t >= 0 && t < size) return t;  // the common case, without a division
    if (mode == D3DTADDRESS_CLAMP) return std::clamp(t, 0, size - 1);
    t %= size;
    return t < 0 ? t + size : t;
}

// Stage 0 of the texture stages: the colour of one pixel from its vertex colour and texel.
struct StageShader {
    DWORD colorOp, alphaOp, carg1, carg2, aarg1, aarg2;
    std::uint32_t factor;

    std::uint32_t Shade(std::uint32_t diffuse, std::uint32_t texel) const {
        if (colorOp == D3DTOP_DISABLE) return diffuse;
        const std::uint32_t c1 = ApplyArgument(carg1, diffuse, texel, factor);
        const std::uint32_t c2 = ApplyArgument(carg2, diffuse, texel, factor);
        const std::uint32_t a1 = ApplyArgument(aarg1, diffuse, texel, factor) >> 24;
        const std::uint32_t a2 = ApplyArgument(aarg2, diffuse, texel, factor) >> 24;
        const std::uint32_t da = diffuse >> 24, ta = texel >> 24, fa = factor >> 24;
        std::uint32_t out = (alphaOp == D3DTOP_DISABLE ? da : Operate(alphaOp, a1, a2, da, ta, fa))
                            << 24;
        for (int shift = 0; shift < 24; shift += 8)
            out |= Operate(colorOp, Channel(c1, shift), Channel(c2, shift), da, ta, fa) << shift;
        return out;
    }
};

// Stage 0 as the device's texture-stage states and texture factor set it.
inline StageShader ShaderOf(const std::array<DWORD, 33>& stage0, DWORD textureFactor) {
    return {stage0[D3DTSS_COLOROP],
            stage0[D3DTSS_ALPHAOP],
            stage0[D3DTSS_COLORARG1],
            stage0[D3DTSS_COLORARG2],
            stage0[D3DTSS_ALPHAARG1],
            stage0[D3DTSS_ALPHAARG2],
            textureFactor};
}

// The blend of the render states, and a shaded pixel stored under it.
struct RenderBlend {
    bool on;
    DWORD src, dst;

    void Store(SoftSurface& rt, int x, int y, std::uint32_t argb) const {
        rt.SetPixel(x, y,
                    on ? BlendPixel(rt.Format(), rt.Pixel(x, y), argb, src, dst)
                       : ArgbToPixel(rt.Format(), argb));
    }
};

inline RenderBlend BlendOf(const std::array<DWORD, 256>& renderStates) {
    return {renderStates[D3DRS_ALPHABLENDENABLE] != 0, renderStates[D3DRS_SRCBLEND],
            renderStates[D3DRS_DESTBLEND]};
}

// floor() as an int for the texel positions (equal to it wherever it fits an int).
inline int FloorToInt(double v) {
    const int i = TruncToInt(v);
    return (i != INT_MIN && static_cast<double>(i) > v) ? i - 1 : i;
}

// A pixel of the format as ARGB, and ARGB stored as a pixel of the format; the row loops fix
// the format as a template argument.
template <D3DFORMAT kFormat>
[[gnu::always_inline]] inline std::uint32_t ToArgb(const std::uint8_t* p) {
    if constexpr (kFormat == D3DFMT_A8R8G8B8 || kFormat == D3DFMT_X8R8G8B8) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return kFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u | (v & 0x00FFFFFFu) : v;
    } else {
        const std::uint32_t v = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
        if constexpr (kFormat == D3DFMT_R5G6B5)
            return 0xFF000000u | Expand5((v >> 11) & 31) << 16 | Expand6((v >> 5) & 63) << 8 |
                   Expand5(v & 31);
        else
            return ((v & 0x8000) ? 0xFF000000u : 0u) | Expand5((v >> 10) & 31) << 16 |
                   Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
    }
}

template <D3DFORMAT kFormat>
[[gnu::always_inline]] inline void StoreArgb(std::uint8_t* p, std::uint32_t c) {
    if constexpr (kFormat == D3DFMT_A8R8G8B8 || kFormat == D3DFMT_X8R8G8B8) {
        const std::uint32_t v = kFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u | (c & 0x00FFFFFFu) : c;
        std::memcpy(p, &v, 4);
    } else {
        const std::uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        const std::uint32_t v = kFormat == D3DFMT_R5G6B5
                                    ? (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)
                                    : (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    }
}

}  // namespace plat::d3d9_internal
