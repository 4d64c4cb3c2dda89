/*
 * Draws a single-colour textured quad row by row. Each row gets its texel row from TexelWalk and
 * addressing, and each pixel uses its precomputed texel column. The texel is shaded with a copy of
 * the stage shader, then stored or blended. Draw fixes the common colour and alpha operation pairs
 * as template constants, so each pair gets its own inlined loop.
 */
#include "platform/device/textured_rows.h"

#include "platform/device/row_formats.h"

namespace plat::d3d9_internal {

namespace {

// Marks an operation left as the shader holds it, for the loop that serves every other pair.
constexpr DWORD kAnyOp = 0xFFFFFFFFu;

template <D3DFORMAT kTarget, D3DFORMAT kTexture, DWORD kColorOp, DWORD kAlphaOp>
[[gnu::flatten]] void DrawTexturedRows(const TexturedRows& q) {
    constexpr int kTargetBytes = BytesPerPixel(kTarget), kTexelBytes = BytesPerPixel(kTexture);
    // A local copy, so fixing the operations to template constants changes no caller's shader and
    // lets the compiler treat them as constant.
    StageShader shader = *q.shader;
    if constexpr (kColorOp != kAnyOp) shader.colorOp = kColorOp;
    if constexpr (kAlphaOp != kAnyOp) shader.alphaOp = kAlphaOp;
    for (int row = 0; row < q.rows; ++row) {
        // The walk is stateful and advances once per target row, so rows must be drawn in order
        // from the top.
        const int ty = Address(q.texelRows->Next(), q.texH, q.addrV);
        const std::uint8_t* texRow = q.texels + q.texelPitch * static_cast<std::size_t>(ty);
        std::uint8_t* d = q.target + q.targetPitch * static_cast<std::size_t>(row);
        for (int k = 0; k < q.width; ++k, d += kTargetBytes) {
            const std::uint32_t texel =
                ToArgb<kTexture>(texRow + static_cast<std::size_t>(q.cols[k]) * kTexelBytes);
            const std::uint32_t s = shader.Shade(q.diffuse, texel);
            if (!q.blend) {
                StoreArgb<kTarget>(d, s);
                continue;
            }
            // Blending reads the target pixel back in the target's own format before mixing.
            StoreArgb<kTarget>(d, BlendArgb(s, ToArgb<kTarget>(d), q.srcBlend, q.dstBlend));
        }
    }
}

template <D3DFORMAT kTarget, D3DFORMAT kTexture>
struct TexturedRowsOf {
    static void Draw(const TexturedRows& q) {
        const DWORD c = q.shader->colorOp, a = q.shader->alphaOp;
        // The stage set-ups of the modulated, flashed and plain pictures have their own loops.
        if (c == D3DTOP_MODULATE && a == D3DTOP_MODULATE)
            DrawTexturedRows<kTarget, kTexture, D3DTOP_MODULATE, D3DTOP_MODULATE>(q);
        else if (c == D3DTOP_MODULATE && a == D3DTOP_SELECTARG1)
            DrawTexturedRows<kTarget, kTexture, D3DTOP_MODULATE, D3DTOP_SELECTARG1>(q);
        else if (c == D3DTOP_SELECTARG1 && a == D3DTOP_DISABLE)
            DrawTexturedRows<kTarget, kTexture, D3DTOP_SELECTARG1, D3DTOP_DISABLE>(q);
        else if (c == D3DTOP_ADD && a == D3DTOP_MODULATE)
            DrawTexturedRows<kTarget, kTexture, D3DTOP_ADD, D3DTOP_MODULATE>(q);
        else
            DrawTexturedRows<kTarget, kTexture, kAnyOp, kAnyOp>(q);
    }
};

}  // namespace

bool DrawTexturedQuad(const TexturedRows& q, D3DFORMAT target, D3DFORMAT texture) {
    return DrawRowsWithFormats<TexturedRowsOf>(target, texture, q);
}

}  // namespace plat::d3d9_internal
