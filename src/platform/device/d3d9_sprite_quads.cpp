// The sprite quads of the software device: sprites and tiles, whose texel is the colour and
// whose alpha (or the vertex alpha) the coverage under the standing blend. A quad's texels are
// found here, its rows drawn by the sprite row loops (sprite_rows.h).
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>

#include "platform/device/d3d9.h"
#include "platform/device/d3d9_internal.h"
#include "platform/device/sprite_rows.h"
#include "platform/device/texel_walk.h"

namespace plat {

using namespace d3d9_internal;

namespace {

// The cell of a mirrored sprite's texels turned round: the first texel, the first row, the
// texels across and the rows, each below 2^16 as a surface's side is.
static_assert(kMaxSurfaceSide < (1 << 16));
[[gnu::always_inline]] inline std::uint64_t MirroredCell(int lo, int firstRow, int width,
                                                         int rows) {
    return static_cast<std::uint64_t>(lo) | static_cast<std::uint64_t>(firstRow) << 16 |
           static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint64_t>(rows) << 48;
}

// The three ways a sprite quad reads its texture; `q` holds all but where its rows start.

// Columns read out of order (a quad stretched, shrunk, mirrored or wrapping across): pixel
// by pixel through the table of each pixel column's texel. q.target is the quad's first
// pixel, q.texels the texture's first texel.
template <typename Pixel>
void DrawSampledColumns(const SpriteRows& q, const int* cols, TexelWalk& rows, int texH,
                        DWORD addrV) {
    const bool x8 = q.rf == D3DFMT_X8R8G8B8;
    for (int row = 0; row < q.rows; ++row) {
        const int ty = Address(rows.Next(), texH, addrV);
        const auto* s =
            reinterpret_cast<const Pixel*>(q.texels + q.texelPitch * static_cast<std::size_t>(ty));
        auto* d =
            reinterpret_cast<Pixel*>(q.target + q.targetPitch * static_cast<std::size_t>(row));
        if (q.clearUnder) std::fill_n(d, q.width, static_cast<Pixel>(q.under));
        for (int k = 0; k < q.width; ++k) {
            if constexpr (sizeof(Pixel) == 4)
                d[k] = WidePixel(d[k], s[cols[k]], x8, q.texelAlpha, q.vertexAlpha);
            else
                d[k] = NarrowPixel(d[k], s[cols[k]], q.rf, q.texelAlpha, q.vertexAlpha);
        }
    }
}

// Rows and columns in order (an unscaled quad inside its texture: every sprite and tile): all
// rows in one call of the row loops. q.texels is the texel of the first pixel, in texture row
// firstRow; summary: the texture when its alpha summary sorts the rows, or null.
void DrawUnscaledQuad(SpriteRows& q, const SoftSurface* summary, int firstRow, int runFirst) {
    // Rows found keyed for the sprite before, unchanged since: the row loops select, and
    // read no runs. (A summary is kept only of 32-bit texels whose alpha is the coverage, on
    // another surface: a keyed quad of it takes the keyed rows.)
    if (summary && summary->KeyedRowsKnown(firstRow, q.rows)) {
        ChosenRowLoops().keyedWide(KeyedRowsOf(q));
        return;
    }
    // A texture whose texels are all opaque or transparent needs no look at the quad's runs.
    const bool keyedSheet = summary && summary->KeyedThroughout();
    int runsPerRow = 0;
    const std::uint8_t* wholeRows = nullptr;
    const std::uint8_t* runs =
        summary && !keyedSheet ? summary->AlphaRunRows(firstRow, q.rows, &runsPerRow, &wholeRows)
                               : nullptr;
    q.runs = runs ? runs + runFirst : nullptr;
    q.runsPitch = static_cast<std::size_t>(runsPerRow);
    // The rows' bits ORed eight at a time.
    std::uint64_t bits = 0;
    if (runs) {
        int row = 0;
        for (; row + 8 <= q.rows; row += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, wholeRows + row, 8);
            bits |= eight;
        }
        for (; row < q.rows; ++row) bits |= wholeRows[row];
    }
    q.keyed = keyedSheet || (runs && !(bits & 0x0101010101010101u * SoftSurface::kRunBetween));
    if (q.keyed) {
        summary->NoteKeyedRows(firstRow, q.rows);
        ChosenRowLoops().keyedWide(KeyedRowsOf(q));
        return;
    }
    ChosenRowLoops().Draw(q);
}

// Columns in order, rows not (a quad stretched down the texture): a row at a time. q.texels
// is the texel of the first pixel's column in texture row 0.
void DrawRowsStretchedDown(SpriteRows q, const SoftSurface* summary, int runFirst, TexelWalk& rows,
                           int texH, DWORD addrV) {
    const RowLoops& loops = ChosenRowLoops();
    std::uint8_t* const target = q.target;
    const std::uint8_t* const texels = q.texels;
    const int height = q.rows;
    q.rows = 1;
    for (int row = 0; row < height; ++row) {
        const int ty = Address(rows.Next(), texH, addrV);
        const std::uint8_t* runs = summary ? summary->AlphaRuns(ty) : nullptr;
        q.target = target + q.targetPitch * static_cast<std::size_t>(row);
        q.texels = texels + q.texelPitch * static_cast<std::size_t>(ty);
        q.runs = runs ? runs + runFirst : nullptr;
        loops.Draw(q);
    }
}

}  // namespace

// What makes a quad of one vertex colour a sprite quad (see DrawSpriteQuad): false when the
// texture, the formats, the blend or the stage operations ask for more than the sprite loops do.
[[gnu::always_inline]] inline bool IDirect3DDevice9::SpriteShadingOf(const SoftSurface& rt,
                                                                     D3DCOLOR diffuse,
                                                                     SpriteShading* out) const {
    const SoftSurface* tex = texture_.get();
    if (!tex) return false;
    ShadingAnswer& last = shadingAnswer_;
    const D3DFORMAT tf = tex->Format(), rf = rt.Format();
    if (last.stateChanges != stateChanges_ || last.textureFormat != tf || last.targetFormat != rf ||
        last.diffuse != diffuse) {
        last.sprite = WorkOutSpriteShading(rt, diffuse, &last.shading);
        last.stateChanges = stateChanges_;
        last.textureFormat = tf;
        last.targetFormat = rf;
        last.diffuse = diffuse;
    }
    if (last.sprite) *out = last.shading;
    return last.sprite;
}

bool IDirect3DDevice9::WorkOutSpriteShading(const SoftSurface& rt, D3DCOLOR diffuse,
                                            SpriteShading* out) const {
    const SoftSurface* tex = texture_.get();
    if (!tex) return false;
    const D3DFORMAT tf = tex->Format(), rf = rt.Format();
    const bool wide = tf == D3DFMT_A8R8G8B8 && (rf == D3DFMT_X8R8G8B8 || rf == D3DFMT_A8R8G8B8);
    const bool narrow = tf == D3DFMT_A1R5G5B5 && (rf == D3DFMT_A1R5G5B5 || rf == D3DFMT_R5G6B5);
    if (!wide && !narrow) return false;
    if (!renderStates_[D3DRS_ALPHABLENDENABLE] ||
        renderStates_[D3DRS_SRCBLEND] != D3DBLEND_SRCALPHA ||
        renderStates_[D3DRS_DESTBLEND] != D3DBLEND_INVSRCALPHA)
        return false;
    auto isDiffuse = [](DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
    const DWORD colorOp = stage0_[D3DTSS_COLOROP], alphaOp = stage0_[D3DTSS_ALPHAOP];
    const DWORD c1 = stage0_[D3DTSS_COLORARG1], c2 = stage0_[D3DTSS_COLORARG2];
    const DWORD a1 = stage0_[D3DTSS_ALPHAARG1], a2 = stage0_[D3DTSS_ALPHAARG2];
    const bool whiteRgb = (diffuse & 0x00FFFFFFu) == 0x00FFFFFFu;
    const bool colourIsTexel =
        (colorOp == D3DTOP_SELECTARG1 && c1 == D3DTA_TEXTURE) ||
        (colorOp == D3DTOP_MODULATE && whiteRgb &&
         ((c1 == D3DTA_TEXTURE && isDiffuse(c2)) || (c2 == D3DTA_TEXTURE && isDiffuse(c1))));
    if (!colourIsTexel) return false;
    // Coverage: the texel's alpha, or the vertex alpha for every texel.
    bool texelAlpha;
    if (alphaOp == D3DTOP_SELECTARG1 && a1 == D3DTA_TEXTURE) {
        texelAlpha = true;
    } else if (alphaOp == D3DTOP_MODULATE && (diffuse >> 24) == 0xFF &&
               ((a1 == D3DTA_TEXTURE && isDiffuse(a2)) || (a2 == D3DTA_TEXTURE && isDiffuse(a1)))) {
        texelAlpha = true;
    } else if (alphaOp == D3DTOP_DISABLE) {
        texelAlpha = false;
    } else {
        return false;
    }
    out->wide = wide;
    out->texelAlpha = texelAlpha;
    out->vertexAlpha = diffuse >> 24;
    return true;
}

// A sprite quad on whole pixels over whole texels, one to one, down the texture and across
// it forwards or backwards, inside both surfaces. Takes a clear of exactly its rectangle
// still to be made.
void IDirect3DDevice9::DrawWholeSprite(SoftSurface& rt, const SpriteShading& shading, int x0,
                                       int y0, int x1, int y1, int first, int firstRow,
                                       bool mirrored) {
    const SoftSurface& tex = *texture_;
    const bool selfDraw = &tex == &rt;
    const std::size_t bytes = shading.wide ? 4 : 2;
    SpriteRows q =
        RowsOfQuad(rt, tex, x0, y0, x1, y1, shading.wide, shading.texelAlpha, shading.vertexAlpha);
    // Mirrored, each row of the run of texels is turned round into a scratch block, which the
    // row loops then read in order; the alpha summary of the run holds for it, since a row's
    // kind depends on which texels it reads, not on their order.
    const int lo = mirrored ? first - (q.width - 1) : first;
    q.texels = tex.Bits() + bytes * lo + q.texelPitch * static_cast<std::size_t>(firstRow);
    if (mirrored) {
        const std::size_t rowBytes = bytes * static_cast<std::size_t>(q.width);
        // The block turned round last time, while the texture has not changed since.
        const MirroredKey key{tex.Serial(), tex.Changes(),
                              MirroredCell(lo, firstRow, q.width, q.rows)};
        if (key != mirroredKey_) {
            if (mirrored_.size() < rowBytes * q.rows) mirrored_.resize(rowBytes * q.rows);
            ReverseRows(mirrored_.data(), rowBytes, q.texels, q.texelPitch, q.width, q.rows,
                        shading.wide);
            mirroredKey_ = key;
        }
        q.texels = mirrored_.data();
        q.texelPitch = rowBytes;
    }
    const SoftSurface* summary = shading.wide && shading.texelAlpha && !selfDraw ? &tex : nullptr;
    const int runFirst = lo / SoftSurface::kAlphaRun;
    q.runCount = (lo + q.width - 1) / SoftSurface::kAlphaRun - runFirst + 1;
    DrawUnscaledQuad(q, summary, firstRow, runFirst);
}

[[gnu::always_inline]] inline bool IDirect3DDevice9::DrawSpriteRect(
    IDirect3DSurface9* target, const RECT& dst, int sx, int sy, int texWidth, int texHeight,
    D3DCOLOR diffuse, const RECT* clear, D3DCOLOR clearColour, bool mirrored) {
    if (!target || !target->IsRenderTarget() || !inScene_ || state_ != State::Ok) return false;
    if (generalQuadPath.load(std::memory_order_relaxed) ||
        triangleQuadPath.load(std::memory_order_relaxed))
        return false;
    SoftSurface& rt = *target->pixels_;
    const SoftSurface* tex = texture_.get();
    if (!tex || tex == &rt || rt.IsLocked() || tex->IsLocked()) return false;
    // The vertices name texel sx as sx / texWidth: whole texels of this texture only when that
    // is its width (and height).
    if (tex->Width() != texWidth || tex->Height() != texHeight) return false;
    const int w = dst.right - dst.left, h = dst.bottom - dst.top;
    if (w <= 0 || h <= 0 || dst.left < 0 || dst.top < 0 || dst.right > rt.Width() ||
        dst.bottom > rt.Height())
        return false;
    // The texels read: sx.. across, or sx - 1 down to sx - w mirrored.
    const std::int64_t lo = mirrored ? std::int64_t{sx} - w : sx;
    if (lo < 0 || sy < 0 || lo > texWidth - w || sy > texHeight - h) return false;
    SpriteShading shading;
    if (!SpriteShadingOf(rt, diffuse, &shading)) return false;
    if (clear) {
        const RECT r = IntersectRect(*clear, rt.Bounds());
        if (!IsRectEmpty(r)) rt.FillLater(r, ArgbToPixel(rt.Format(), clearColour));
    }
    const std::uint8_t* texels;
    std::size_t texelPitch;
    if (shading.wide && shading.texelAlpha &&
        KnownKeyedTexels(*tex, static_cast<int>(lo), sy, w, h, mirrored, &texels, &texelPitch)) {
        KeyedRows q;
        KnownKeyedRows(rt, dst.left, dst.top, w, h, texels, texelPitch, &q);
        ChosenRowLoops().keyedWide(q);
        lastQuadPath_ = QuadPath::SpriteKeyed;
        return true;
    }
    DrawWholeSprite(rt, shading, dst.left, dst.top, dst.right, dst.bottom, mirrored ? sx - 1 : sx,
                    sy, mirrored);
    lastQuadPath_ = QuadPath::SpriteWhole;
    return true;
}

// The cell of a keyed sheet whose rows were found keyed before (the sprites of a crowd, one
// after another), read forwards, or backwards from the block turned round for the sprite
// before: where its texels lie for the keyed row loops, without working out what
// DrawWholeSprite works out. False, with nothing done, for any other. The texels lo.. of rows
// sy.. lie inside the texture, 32-bit and read by their alpha.
[[gnu::always_inline]] inline bool IDirect3DDevice9::KnownKeyedTexels(const SoftSurface& tex,
                                                                      int lo, int sy, int w, int h,
                                                                      bool mirrored,
                                                                      const std::uint8_t** texels,
                                                                      std::size_t* texelPitch) {
    if (!tex.KeyedRowsKnownInside(sy, h)) return false;
    if (mirrored) {
        const MirroredKey& key = mirroredKey_;
        if (key.serial != tex.Serial() || key.changes != tex.Changes() ||
            key.cell != MirroredCell(lo, sy, w, h))
            return false;
        *texels = mirrored_.data();
        *texelPitch = std::size_t{4} * static_cast<std::size_t>(w);
    } else {
        *texelPitch = static_cast<std::size_t>(tex.Pitch());
        *texels = tex.Bits() + std::size_t{4} * static_cast<std::size_t>(lo) +
                  *texelPitch * static_cast<std::size_t>(sy);
    }
    return true;
}

// The rows of those texels onto the pixels x.., y.. of rt (w by h inside it, a 32-bit target),
// taking over a clear of exactly that rectangle still to be made.
[[gnu::always_inline]] inline void IDirect3DDevice9::KnownKeyedRows(SoftSurface& rt, int x, int y,
                                                                    int w, int h,
                                                                    const std::uint8_t* texels,
                                                                    std::size_t texelPitch,
                                                                    KeyedRows* q) {
    std::uint32_t under = 0;
    const bool clearUnder = rt.TakeFill(RECT{x, y, x + w, y + h}, &under);
    const bool x8 = rt.Format() == D3DFMT_X8R8G8B8;
    const auto targetPitch = static_cast<std::size_t>(rt.Pitch());
    *q = KeyedRows{.target = rt.Bits() + targetPitch * static_cast<std::size_t>(y) +
                             std::size_t{4} * static_cast<std::size_t>(x),
                   .targetPitch = targetPitch,
                   .texels = texels,
                   .texelPitch = texelPitch,
                   .width = w,
                   .rows = h,
                   .clearUnder = clearUnder,
                   .x8 = x8,
                   .background = x8 ? under | 0xFF000000u : under};
}

void IDirect3DDevice9::BindAnotherTexture(IDirect3DTexture9* texture) {
    previousTexture_ = std::move(texture_);
    texture_ = texture->pixels_;
}

bool IDirect3DDevice9::DrawSpriteRectOnto(IDirect3DSurface9* target, const RECT& dst, int sx,
                                          int sy, int texWidth, int texHeight, D3DCOLOR diffuse,
                                          const RECT* clear, D3DCOLOR clearColour, bool mirrored) {
    return DrawSpriteRect(target, dst, sx, sy, texWidth, texHeight, diffuse, clear, clearColour,
                          mirrored);
}

// The stage of a sprite set (colorOp and alphaOp over the texture and the vertex colour). The
// states a sprite set are still there while no state has changed since: the sprites of a
// crowd find them so, and set nothing.
[[gnu::always_inline]] inline void IDirect3DDevice9::SetSpriteStage(DWORD colorOp, DWORD alphaOp) {
    if (spriteStage_.at == stateChanges_ && spriteStage_.colorOp == colorOp &&
        spriteStage_.alphaOp == alphaOp)
        return;
    SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    spriteStage_ = SpriteStage{stateChanges_, colorOp, alphaOp};
}

// A keyed sprite of the run (see InSpriteRun): the target, the stage, the blend and the sprite
// loops' answer for a 32-bit sheet read by its alpha are the run's, looked at when it began;
// what may differ from the sprite before is looked at here. The target object is the one
// InSpriteRun was asked about, alive; the surfaces behind the objects are looked at anew (an
// object may have been made where an old one was, and either may be locked now).
bool IDirect3DDevice9::DrawRunSprite(IDirect3DTexture9* texture, int x, int y, int w, int h, int lo,
                                     int sy, int texWidth, int texHeight, bool mirrored) {
    const IDirect3DSurface9& target = *spriteLane_.target;
    if (!texture || !target.IsRenderTarget() || generalQuadPath.load(std::memory_order_relaxed) ||
        triangleQuadPath.load(std::memory_order_relaxed))
        return false;
    SoftSurface& rt = *target.pixels_;
    const SoftSurface& tex = *texture->pixels_;
    if (rt.Format() != spriteLane_.rf || rt.IsLocked() || &tex == &rt || tex.IsLocked() ||
        tex.Format() != D3DFMT_A8R8G8B8 || tex.Width() != texWidth || tex.Height() != texHeight)
        return false;
    // Inside both surfaces: none negative, w and h not 0 (w - 1 and h - 1 not negative, or
    // the sums below fail), and the sums of two of them (below 2^32 unsigned) within the
    // sizes (which are not negative).
    using u32 = std::uint32_t;
    if ((x | y | lo | sy | static_cast<int>(u32(w) - 1) | static_cast<int>(u32(h) - 1)) < 0 ||
        u32(x) + u32(w) > u32(rt.Width()) || u32(y) + u32(h) > u32(rt.Height()) ||
        u32(lo) + u32(w) > u32(texWidth) || u32(sy) + u32(h) > u32(texHeight))
        return false;
    const std::uint8_t* texels;
    std::size_t texelPitch;
    if (!KnownKeyedTexels(tex, lo, sy, w, h, mirrored, &texels, &texelPitch)) return false;
    // The texture is the one set now, as the stage is.
    BindTexture(texture);
    lastQuadPath_ = QuadPath::SpriteKeyed;
    KnownKeyedRows(rt, x, y, w, h, texels, texelPitch, &runRows_);
    return ChosenRowLoops().keyedWide(runRows_);
}

int IDirect3DDevice9::DrawRunSprites(IDirect3DTexture9* texture, int texWidth, int texHeight,
                                     const RunSprite* sprites, int count) {
    const IDirect3DSurface9& target = *spriteLane_.target;
    if (count <= 0 || !texture || !target.IsRenderTarget() ||
        generalQuadPath.load(std::memory_order_relaxed) ||
        triangleQuadPath.load(std::memory_order_relaxed))
        return 0;
    SoftSurface& rt = *target.pixels_;
    const SoftSurface& tex = *texture->pixels_;
    if (rt.Format() != spriteLane_.rf || rt.IsLocked() || &tex == &rt || tex.IsLocked() ||
        tex.Format() != D3DFMT_A8R8G8B8 || tex.Width() != texWidth || tex.Height() != texHeight)
        return 0;
    // Drawing changes neither surface's format, size or lock, nor the texture's rows.
    using u32 = std::uint32_t;
    int drawn = 0;
    for (; drawn < count; ++drawn) {
        const RunSprite& s = sprites[drawn];
        // As DrawRunSprite bounds its sprite, lo being sx.
        if ((s.x | s.y | s.sx | s.sy | static_cast<int>(u32(s.w) - 1) |
             static_cast<int>(u32(s.h) - 1)) < 0 ||
            u32(s.x) + u32(s.w) > u32(rt.Width()) || u32(s.y) + u32(s.h) > u32(rt.Height()) ||
            u32(s.sx) + u32(s.w) > u32(texWidth) || u32(s.sy) + u32(s.h) > u32(texHeight))
            break;
        const std::uint8_t* texels;
        std::size_t texelPitch;
        if (!KnownKeyedTexels(tex, s.sx, s.sy, s.w, s.h, false, &texels, &texelPitch)) break;
        KnownKeyedRows(rt, s.x, s.y, s.w, s.h, texels, texelPitch, &runRows_);
        ChosenRowLoops().keyedWide(runRows_);
    }
    if (drawn > 0) {
        BindTexture(texture);
        lastQuadPath_ = QuadPath::SpriteKeyed;
    }
    return drawn;
}

bool IDirect3DDevice9::DrawSpriteBlit(const SpriteBlit& blit) {
    if (blit.whole && !blit.clear &&
        InSpriteRun(blit.target, blit.colorOp, blit.alphaOp, blit.diffuse)) {
        const int w = blit.dst.right - blit.dst.left, h = blit.dst.bottom - blit.dst.top;
        const std::int64_t lo = blit.mirrored ? std::int64_t{blit.sx} - w : blit.sx;
        if (lo >= 0 && lo <= INT_MAX &&
            DrawRunSprite(blit.texture, blit.dst.left, blit.dst.top, w, h, static_cast<int>(lo),
                          blit.sy, blit.texWidth, blit.texHeight, blit.mirrored))
            return true;
    }
    SetSpriteStage(blit.colorOp, blit.alphaOp);
    BindTexture(blit.texture);
    if (!blit.whole ||
        !DrawSpriteRect(blit.target, blit.dst, blit.sx, blit.sy, blit.texWidth, blit.texHeight,
                        blit.diffuse, blit.clear ? &blit.dst : nullptr, blit.clearColour,
                        blit.mirrored))
        return false;
    // A keyed sprite begins a run, which the sprites after it may take.
    if (lastQuadPath_ == QuadPath::SpriteKeyed)
        spriteLane_ = SpriteLane{stateChanges_, blit.target,  blit.target->pixels_->Format(),
                                 blit.colorOp,  blit.alphaOp, blit.diffuse};
    return true;
}

// The quads of sprites and tiles: the texel itself is the colour (white vertex colour under
// modulate, or the texel selected), its alpha or the vertex alpha is the coverage, and the
// standing SRCALPHA/INVSRCALPHA blend mixes it in. Opaque texels are stored and transparent
// ones skipped without the general arithmetic, which gives the same pixels for them; the
// texel of every pixel column and row is found exactly as DrawQuad finds it.
IDirect3DDevice9::QuadPath IDirect3DDevice9::DrawSpriteQuad(SoftSurface& rt,
                                                            const D3DTLVERTEX* const* corner,
                                                            int x0, int x1, int y0, int y1,
                                                            float minX, float maxX, float minY,
                                                            float maxY) {
    const D3DCOLOR diffuse = corner[0]->color;
    for (int i = 1; i < 4; ++i)
        if (corner[i]->color != diffuse) return QuadPath::None;
    SpriteShading shading;
    if (!SpriteShadingOf(rt, diffuse, &shading)) return QuadPath::None;
    const SoftSurface* tex = texture_.get();
    const bool wide = shading.wide, texelAlpha = shading.texelAlpha;
    const std::uint32_t vertexAlpha = shading.vertexAlpha;

    const int texW = tex->Width(), texH = tex->Height();
    const double uL = corner[0]->tu, uR = corner[1]->tu, vT = corner[0]->tv, vB = corner[2]->tv;
    const DWORD addrU = sampler0_[D3DSAMP_ADDRESSU], addrV = sampler0_[D3DSAMP_ADDRESSV];
    const int n = x1 - x0, rowCount = y1 - y0;
    const bool selfDraw = tex == &rt;
    // The batches' quads (every sprite and tile): whole pixels onto whole texels one to one,
    // down the texture and across it forwards or (not onto itself) backwards, all inside the
    // texture. Their texels are found at once, without walking the sides.
    int first = 0, firstRow = 0, colStep = 0, rowStep = 0;
    const bool whole = WholeSide(y0, minY, maxY, vT, vB, texH, &firstRow, &rowStep) &&
                       rowStep == 1 && firstRow <= texH - rowCount &&
                       WholeSide(x0, minX, maxX, uL, uR, texW, &first, &colStep) &&
                       (colStep == 1 ? first <= texW - n : first >= n - 1 && (n == 1 || !selfDraw));
    if (whole) {
        DrawWholeSprite(rt, shading, x0, y0, x1, y1, first, firstRow, colStep == -1 && n > 1);
        return QuadPath::SpriteWhole;
    }
    TexelWalk columns(x0, minX, maxX, uL, uR, texW);
    TexelWalk rows(y0, minY, maxY, vT, vB, texH);
    const int* cols = nullptr;
    // An unscaled quad inside its texture reads its rows of texels in order: those rows go
    // through the span loops, without a table of columns.
    bool contiguous = columns.Unit(&first) && first >= 0 && first <= texW - n;
    if (!contiguous) {
        if (columnTexel_.size() < static_cast<std::size_t>(kMaxSurfaceSide))
            columnTexel_.resize(static_cast<std::size_t>(kMaxSurfaceSide));
        for (int px = x0; px < x1; ++px)
            columnTexel_[static_cast<std::size_t>(px - x0)] = Address(columns.Next(), texW, addrU);
        cols = columnTexel_.data();
        first = cols[0];
        contiguous = true;
        for (int k = 1; k < n && contiguous; ++k) contiguous = cols[k] == first + k;
    }
    // A mirrored quad, unscaled (sprites facing the other way): its columns read a run of
    // texels backwards. (Not for a texture drawn onto itself, whose pixels may change under
    // the quad while it is drawn.)
    if (!contiguous && !selfDraw && n > 1 && rows.Unit(&firstRow) && firstRow >= 0 &&
        firstRow <= texH - rowCount) {
        bool reversed = true;
        for (int k = 1; k < n && reversed; ++k) reversed = cols[k] == cols[0] - k;
        if (reversed) {
            DrawWholeSprite(rt, shading, x0, y0, x1, y1, cols[0], firstRow, true);
            return QuadPath::Sprite;
        }
    }
    // Nothing else uses either surface while the quad is drawn: their rows are found from
    // their first bytes.
    const std::uint8_t* const texBits = tex->Bits();
    const std::size_t bytes = wide ? 4 : 2;
    SpriteRows q = RowsOfQuad(rt, *tex, x0, y0, x1, y1, wide, texelAlpha, vertexAlpha);

    if (!contiguous) {
        q.texels = texBits;
        if (wide)
            DrawSampledColumns<std::uint32_t>(q, cols, rows, texH, addrV);
        else
            DrawSampledColumns<std::uint16_t>(q, cols, rows, texH, addrV);
        return QuadPath::Sprite;
    }
    // The alpha summary tells the kinds of 32-bit rows apart (a texture drawn onto itself
    // takes none: its rows are blended in order).
    const SoftSurface* summary = wide && texelAlpha && !selfDraw ? tex : nullptr;
    const int runFirst = first / SoftSurface::kAlphaRun;
    q.runCount = (first + n - 1) / SoftSurface::kAlphaRun - runFirst + 1;
    q.texels = texBits + bytes * first;
    // Rows in order too, when the quad is unscaled down the texture as well.
    if (rows.Unit(&firstRow) && firstRow >= 0 && firstRow <= texH - q.rows) {
        q.texels += q.texelPitch * static_cast<std::size_t>(firstRow);
        DrawUnscaledQuad(q, summary, firstRow, runFirst);
        return QuadPath::Sprite;
    }
    DrawRowsStretchedDown(q, summary, runFirst, rows, texH, addrV);
    return QuadPath::Sprite;
}

}  // namespace plat
