// The rows of the sprite quads: sprites and tiles whose texels are read in order along each
// row, drawn by row loops compiled for each kind of row, target format and instruction set.
// Internal to the device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/device/d3d9_internal.h"
#include "platform/device/keyed_rows.h"
#include "platform/device/pixel_format.h"
#include "platform/device/soft_device.h"
#include "platform/device/vector_loops.h"

namespace plat::d3d9_internal {

// One pixel of a sprite quad on a 32-bit target: an opaque texel is stored, a transparent
// one leaves the pixel (whose unused byte an X8R8G8B8 target keeps opaque), anything between
// is blended.
inline std::uint32_t WidePixel(std::uint32_t d, std::uint32_t t, bool x8, bool texelAlpha,
                               std::uint32_t vertexAlpha) {
    const std::uint32_t a = texelAlpha ? t >> 24 : vertexAlpha;
    if (a == 255) return 0xFF000000u | t;
    if (a == 0) return x8 ? (d | 0xFF000000u) : d;
    // The blend in place, (s * a + d * (255 - a) + 127) / 255 per channel, the target's
    // unused byte read and kept as 255.
    if (x8) d |= 0xFF000000u;
    const std::uint32_t s = a << 24 | (t & 0x00FFFFFFu), fd = 255 - a;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * fd + 127) / 255) << shift;
    return x8 ? out | 0xFF000000u : out;
}

inline std::uint16_t NarrowPixel(std::uint16_t d, std::uint32_t t, D3DFORMAT rf, bool texelAlpha,
                                 std::uint32_t vertexAlpha) {
    const std::uint32_t a = texelAlpha ? ((t & 0x8000) ? 255 : 0) : vertexAlpha;
    if (a == 255) {
        if (rf == D3DFMT_A1R5G5B5) return static_cast<std::uint16_t>(t | 0x8000);
        const std::uint32_t g = (t >> 5) & 31;
        return static_cast<std::uint16_t>(((t >> 10) & 31) << 11 | ((g << 1) | (g >> 4)) << 5 |
                                          (t & 31));
    }
    if (a == 0) return d;
    const std::uint32_t argb = PixelToArgb(D3DFMT_A1R5G5B5, t, nullptr);
    return static_cast<std::uint16_t>(
        BlendPixel(rf, d, a << 24 | (argb & 0x00FFFFFFu), D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA));
}

// The rows of a sprite quad whose texels are read in order along each row.
struct SpriteRows {
    std::uint8_t* target;  // the first pixel drawn
    std::size_t targetPitch;
    const std::uint8_t* texels;  // its texel
    std::size_t texelPitch;
    const std::uint8_t* runs;  // the alpha summary of its first run, or null
    std::size_t runsPitch;
    int runCount;
    int width, rows;
    D3DFORMAT rf;
    bool texelAlpha;
    std::uint32_t vertexAlpha;
    bool clearUnder;  // a clear of the whole quad to `under` is still to be made
    std::uint32_t under;
    // The summary shows every texel the quad reads opaque or transparent: each row is a
    // selection, whatever its runs hold, and no row needs sorting.
    bool keyed;
    // The texture is the target: each pixel is blended after the ones before it are written,
    // as the general path does, since a texel may be a pixel the quad has already drawn.
    bool inOrder;
};

// The rows of a quad from (x0, y0) to (x1, y1) of the target, with the texels still to be
// found. A clear of exactly this rectangle still to be made is taken, to be made by the row
// loops only where the texels do not cover it (a texture that is its own target reads the
// cleared pixels, so it leaves the clear to be made first). Every member is written here: a
// value-initialised quad is cleared by a string store that costs more than a small quad's
// set-up.
inline SpriteRows RowsOfQuad(SoftSurface& rt, const SoftSurface& tex, int x0, int y0, int x1,
                             int y1, bool wide, bool texelAlpha, std::uint32_t vertexAlpha) {
    const bool selfDraw = &tex == &rt;
    std::uint32_t under = 0;
    const bool clearUnder = !selfDraw && rt.TakeFill(RECT{x0, y0, x1, y1}, &under);
    const std::size_t bytes = wide ? 4 : 2;
    const auto targetPitch = static_cast<std::size_t>(rt.Pitch());
    return SpriteRows{.target = rt.Bits() + targetPitch * static_cast<std::size_t>(y0) +
                                bytes * static_cast<std::size_t>(x0),
                      .targetPitch = targetPitch,
                      .texels = nullptr,
                      .texelPitch = static_cast<std::size_t>(tex.Pitch()),
                      .runs = nullptr,
                      .runsPitch = 0,
                      .runCount = 0,
                      .width = x1 - x0,
                      .rows = y1 - y0,
                      .rf = rt.Format(),
                      .texelAlpha = texelAlpha,
                      .vertexAlpha = vertexAlpha,
                      .clearUnder = clearUnder,
                      .under = under,
                      .keyed = false,
                      .inOrder = selfDraw};
}

inline KeyedRows KeyedRowsOf(const SpriteRows& q) {
    const bool x8 = q.rf == D3DFMT_X8R8G8B8;
    return KeyedRows{.target = q.target,
                     .targetPitch = q.targetPitch,
                     .texels = q.texels,
                     .texelPitch = q.texelPitch,
                     .width = q.width,
                     .rows = q.rows,
                     .clearUnder = q.clearUnder,
                     .x8 = x8,
                     .background = x8 ? q.under | 0xFF000000u : q.under};
}

// The row loops of one instruction set, for 32-bit and 16-bit targets.
struct RowLoops {
    void (*wide)(const SpriteRows&);
    void (*narrow)(const SpriteRows&);
    // The keyed 32-bit rows alone (what wide draws for a quad that is keyed, reads the texel's
    // alpha and is not drawn onto its own texture), for callers that know the quad is one.
    // True: a caller answering true once the rows are drawn hands over to it as its last step.
    bool (*keyedWide)(const KeyedRows&);

    void Draw(const SpriteRows& q) const {
        if (q.rf == D3DFMT_X8R8G8B8 || q.rf == D3DFMT_A8R8G8B8)
            wide(q);
        else
            narrow(q);
    }
};

extern const RowLoops kBaselineRowLoops, kAvx2RowLoops;

// The row loops of the instruction set this processor runs.
[[gnu::always_inline]] inline const RowLoops& ChosenRowLoops() {
    return UseAvx2Loops() ? kAvx2RowLoops : kBaselineRowLoops;
}

// rows rows of n texels (wide: 4 bytes each, else 2) from `from` on, each turned round,
// into `to`: four bytes of texels at a time, the baseline's 16-byte vectors (this is not one
// of the loops compiled twice, and a wider vector would be taken apart through memory). The
// 32-bit lanes are reversed; 16-bit texels then also swap within their lane (a shuffle of
// 16-bit lanes is compiled lane by lane).
void ReverseRows(std::uint8_t* to, std::size_t toPitch, const std::uint8_t* from,
                 std::size_t fromPitch, int n, int rows, bool wide);

}  // namespace plat::d3d9_internal
