#include "platform/device/sprite_rows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/device/pixel_vectors.h"
#include "platform/device/vector_loops.h"

namespace plat::d3d9_internal {

namespace {

// Eight pixels of a span at a time (two vector registers of the baseline instruction set):
// see pixel_vectors.h.

// The row loops below are compiled twice, for the baseline instruction set and for the
// wider vectors of newer processors, and the processor is asked once which of them it runs
// (RowLoops); the arithmetic is the same integer one, so the pixels do not depend on the
// machine. The spans are put inside them (one call a quad, not a row: short sprite rows would
// otherwise spend as long on the call as on their pixels). Their vector steps are unrolled,
// so that a row a block wide is drawn without a loop.
#define K4_SPAN [[gnu::always_inline]] inline

// How a row of texels covers the target, from the alpha summary of the runs it reads, so
// that each kind of row takes the loop that does only its own work: most rows of tiles are
// wholly opaque, many rows of sprites wholly transparent, and keyed sprites hold no alpha in
// between.
enum class Cover {
    None,   // every texel transparent: the target stays
    Full,   // every texel opaque: the texels are stored
    Key,    // each texel opaque or transparent
    Mixed,  // some texel in between, or no summary: blended one by one
};

// runs: the summary of the first run a row of the quad reads; count: the runs it reads.
K4_SPAN Cover RowCover(const std::uint8_t* runs, int count) {
    std::uint8_t bits = 0;
    for (int r = 0; r < count; ++r) bits |= runs[r];
    if (bits & SoftSurface::kRunBetween) return Cover::Mixed;
    if (bits == SoftSurface::kRunOpaque) return Cover::Full;
    if (bits == SoftSurface::kRunClear) return Cover::None;
    return Cover::Key;
}

// The spans of a sprite row, one function per kind of row. Those named "Onto" draw over a
// background pixel value instead of the target's pixels: the clear under a keyed copy, made
// here rather than before (the target is then written once and not read).

// Opaque texels of opaque alpha: the texel is the pixel. (A copy of whole bytes is right
// only because the texels never overlap the pixels: a texture drawn onto itself has no alpha
// summary and takes the in-order blend spans, see SpriteRows::inOrder.)
K4_SPAN void CopyWideSpan(std::uint32_t* d, const std::uint32_t* s, int n) {
    std::memcpy(d, s, static_cast<std::size_t>(n) * 4);
}

// Texels made opaque by the vertex alpha: stored with their alpha set.
K4_SPAN void StoreWideSpan(std::uint32_t* d, const std::uint32_t* s, int n) {
    int k = 0;
#pragma GCC unroll 4
    for (; k + 8 <= n; k += 8) {
        Wide8 in;
        std::memcpy(&in, s + k, 32);
        in |= 0xFF000000u;
        std::memcpy(d + k, &in, 32);
    }
    for (; k < n; ++k) d[k] = s[k] | 0xFF000000u;
}

// Transparent texels: the target stays, an X8R8G8B8 one with its unused byte opaque.
K4_SPAN void KeepWideSpan(std::uint32_t* d, int n, bool x8) {
    if (!x8) return;
    int k = 0;
#pragma GCC unroll 4
    for (; k + 8 <= n; k += 8) {
        Wide8 out;
        std::memcpy(&out, d + k, 32);
        out |= 0xFF000000u;
        std::memcpy(d + k, &out, 32);
    }
    for (; k < n; ++k) d[k] |= 0xFF000000u;
}

// A row of n pixels from d on, made by make((V*)out, k): the pixels of a vector V from pixel
// k on, worked out from the texels and the target's pixels as they were. Vectors of kLanes
// pixels, then for a shorter rest one more moved back to end at the row's end, and a row
// narrower than one vector in two half (or quarter) vectors that overlap, down to single
// pixels. Every vector is made before the ones it overlaps are stored (a load of stored
// pixels straddling a store waits for it), so that each pixel is made from the target's
// pixel as it was, and overlapping stores store the same value: right for stores and
// selections of texels that are not the target's pixels, not for blends in order. Rows of
// glyphs and small sprites are narrower than a vector, and were drawn pixel by pixel.
template <int kLanes, class Full, class Half, class Quarter, class One, class Pixel, class Make>
K4_SPAN void OverlappedSteps(Pixel* d, int n, Make make) {
    if (n < kLanes) {
        if (n >= kLanes / 2) {
            Half a, b;
            make(&a, 0);
            make(&b, n - kLanes / 2);
            std::memcpy(d, &a, sizeof a);
            std::memcpy(d + n - kLanes / 2, &b, sizeof b);
        } else if (n >= kLanes / 4) {
            Quarter a, b;
            make(&a, 0);
            make(&b, n - kLanes / 4);
            std::memcpy(d, &a, sizeof a);
            std::memcpy(d + n - kLanes / 4, &b, sizeof b);
        } else {
            for (int k = 0; k < n; ++k) {
                One a;
                make(&a, k);
                std::memcpy(d + k, &a, sizeof a);
            }
        }
        return;
    }
    const bool rest = n % kLanes != 0;
    Full last;
    if (rest) make(&last, n - kLanes);
    int k = 0;
#pragma GCC unroll 4
    for (; k + kLanes <= n; k += kLanes) {
        Full v;
        make(&v, k);
        std::memcpy(d + k, &v, sizeof v);
    }
    if (rest) std::memcpy(d + n - kLanes, &last, sizeof last);
}

typedef std::uint32_t Wide2 __attribute__((vector_size(8)));
typedef std::uint32_t Wide1 __attribute__((vector_size(4)));

// Each lane of `taken` where the top bit of the lane of `key` (the alpha's top bit, for a keyed
// texel) is set, else the lane of `other`. Written as a test of the sign, which the wider
// instruction set selects by in one blend instruction and the baseline by a mask spread with
// one arithmetic shift. The vectors go by reference and the result by pointer, as in the
// spans' own steps: a vector passed by value would be passed differently with and without the
// wider instructions.
template <class V>
K4_SPAN void SelectBySign(const V& key, const V& taken, const V& other, V* out) {
    using Lane = std::remove_cvref_t<decltype(key[0])>;
    typedef std::make_signed_t<Lane> Signed __attribute__((vector_size(sizeof(V))));
    *out = reinterpret_cast<const Signed&>(key) < 0 ? taken : other;
}

// Texels each opaque or transparent: the top bit of the alpha, spread over the lane,
// selects the texel or the target.
K4_SPAN void SelectWideSpan(std::uint32_t* d, const std::uint32_t* s, int n, bool x8) {
    const std::uint32_t fix = x8 ? 0xFF000000u : 0u;
    OverlappedSteps<8, Wide8, Wide4, Wide2, Wide1>(
        d, n, [&](auto* out, int k) __attribute__((always_inline)) {
            using V = std::remove_pointer_t<decltype(out)>;
            V in, px;
            std::memcpy(&in, s + k, sizeof(V));
            std::memcpy(&px, d + k, sizeof(V));
            SelectBySign(in, in, px | fix, out);
        });
}

K4_SPAN void SelectWideSpanOnto(std::uint32_t* d, const std::uint32_t* s, int n,
                                std::uint32_t background) {
    OverlappedSteps<8, Wide8, Wide4, Wide2, Wide1>(
        d, n, [&](auto* out, int k) __attribute__((always_inline)) {
            using V = std::remove_pointer_t<decltype(out)>;
            V in;
            std::memcpy(&in, s + k, sizeof(V));
            SelectBySign(in, in, V{} + background, out);
        });
}

// Texels of any alpha, or one alpha for all: pixel by pixel. Under one vertex alpha a
// between 0 and 255 every pixel is blended alike, (s * a + d * (255 - a) + 127) / 255 per
// channel with the source's alpha byte a: eight pixels at a time in 16-bit lanes (the sum
// stays below 65535, where (v + 1 + (v >> 8)) >> 8 is v / 255 exactly). Not when the texels
// are pixels of the same row (inOrder): each must then be read after the one before is written.
K4_SPAN void BlendWideSpan(std::uint32_t* d, const std::uint32_t* s, int n, bool x8,
                           bool texelAlpha, std::uint32_t vertexAlpha, bool inOrder) {
    int k = 0;
    if (!inOrder && !texelAlpha && vertexAlpha != 0 && vertexAlpha != 255) {
        const std::uint32_t fix = x8 ? 0xFF000000u : 0u;
        const std::uint32_t alpha = vertexAlpha << 24;
        const Lanes32 a = Lanes32{} + static_cast<std::uint16_t>(vertexAlpha);
        const Lanes32 fd = Lanes32{} + static_cast<std::uint16_t>(255 - vertexAlpha);
        for (; k + 8 <= n; k += 8) {
            Wide8 in, out;
            std::memcpy(&in, s + k, 32);
            std::memcpy(&out, d + k, 32);
            in = (in & 0x00FFFFFFu) | alpha;
            out |= fix;
            Lanes32 v = __builtin_convertvector(reinterpret_cast<Bytes32>(in), Lanes32) * a +
                        __builtin_convertvector(reinterpret_cast<Bytes32>(out), Lanes32) * fd + 127;
            v = (v + 1 + (v >> 8)) >> 8;
            out = reinterpret_cast<Wide8>(__builtin_convertvector(v, Bytes32)) | fix;
            std::memcpy(d + k, &out, 32);
        }
    }
    for (; k < n; ++k) d[k] = WidePixel(d[k], s[k], x8, texelAlpha, vertexAlpha);
}

typedef std::uint16_t Narrow4 __attribute__((vector_size(8)));
typedef std::uint16_t Narrow1 __attribute__((vector_size(2)));

// A1R5G5B5 texels in the target's format, opaque: the same bits with the alpha set, or the
// colour moved to its R5G6B5 place with green widened.
template <class V>
K4_SPAN void NarrowColour(V& v, bool same) {
    if (same) {
        v |= 0x8000;
        return;
    }
    // Red and green one bit up (the alpha bit drops out), green's top bit repeated below
    // it, blue in place.
    v = ((v << 1) & 0xFFC0) | ((v >> 4) & 0x0020) | (v & 0x001F);
}

K4_SPAN void StoreNarrowSpan(std::uint16_t* d, const std::uint16_t* s, int n, D3DFORMAT rf) {
    const bool same = rf == D3DFMT_A1R5G5B5;
    OverlappedSteps<16, Narrow16, Half8, Narrow4, Narrow1>(
        d, n, [&](auto* out, int k) __attribute__((always_inline)) {
            using V = std::remove_pointer_t<decltype(out)>;
            V in;
            std::memcpy(&in, s + k, sizeof(V));
            NarrowColour(in, same);
            *out = in;
        });
}

K4_SPAN void SelectNarrowSpan(std::uint16_t* d, const std::uint16_t* s, int n, D3DFORMAT rf) {
    const bool same = rf == D3DFMT_A1R5G5B5;
    OverlappedSteps<16, Narrow16, Half8, Narrow4, Narrow1>(
        d, n, [&](auto* out, int k) __attribute__((always_inline)) {
            using V = std::remove_pointer_t<decltype(out)>;
            V in, px;
            std::memcpy(&in, s + k, sizeof(V));
            std::memcpy(&px, d + k, sizeof(V));
            V colour = in;
            NarrowColour(colour, same);
            SelectBySign(in, colour, px, out);
        });
}

K4_SPAN void SelectNarrowSpanOnto(std::uint16_t* d, const std::uint16_t* s, int n, D3DFORMAT rf,
                                  std::uint16_t background) {
    const bool same = rf == D3DFMT_A1R5G5B5;
    OverlappedSteps<16, Narrow16, Half8, Narrow4, Narrow1>(
        d, n, [&](auto* out, int k) __attribute__((always_inline)) {
            using V = std::remove_pointer_t<decltype(out)>;
            V in;
            std::memcpy(&in, s + k, sizeof(V));
            V colour = in;
            NarrowColour(colour, same);
            SelectBySign(in, colour, V{} + background, out);
        });
}

K4_SPAN void BlendNarrowSpan(std::uint16_t* d, const std::uint16_t* s, int n, D3DFORMAT rf,
                             bool texelAlpha, std::uint32_t vertexAlpha) {
    for (int k = 0; k < n; ++k) d[k] = NarrowPixel(d[k], s[k], rf, texelAlpha, vertexAlpha);
}

// A row's first pixel or texel, typed.
K4_SPAN std::uint32_t* Pixels32(std::uint8_t* p) {
    return reinterpret_cast<std::uint32_t*>(p);
}
K4_SPAN const std::uint32_t* Texels32(const std::uint8_t* p) {
    return reinterpret_cast<const std::uint32_t*>(p);
}
K4_SPAN std::uint16_t* Pixels16(std::uint8_t* p) {
    return reinterpret_cast<std::uint16_t*>(p);
}
K4_SPAN const std::uint16_t* Texels16(const std::uint8_t* p) {
    return reinterpret_cast<const std::uint16_t*>(p);
}

// Sprites and tiles are a block of the stage wide: their rows get loops of that width fixed,
// which the compiler unrolls (kWidth 0: the quad's own width).
constexpr int kBlockWidth = 32;

// Keyed sprites and tiles: a selection gives what each kind of row would (an opaque row
// copied, a transparent one kept or cleared), without telling the rows apart.
template <int kWidth>
K4_SPAN void KeyedWideRows(std::uint8_t* d, std::size_t targetPitch, const std::uint8_t* s,
                           std::size_t texelPitch, int width, int rows, bool clearUnder, bool x8,
                           std::uint32_t background) {
    const int n = kWidth ? kWidth : width;
    if (clearUnder) {
        for (int row = 0; row < rows; ++row, d += targetPitch, s += texelPitch)
            SelectWideSpanOnto(Pixels32(d), Texels32(s), n, background);
    } else if (x8) {
        for (int row = 0; row < rows; ++row, d += targetPitch, s += texelPitch)
            SelectWideSpan(Pixels32(d), Texels32(s), n, true);
    } else {
        for (int row = 0; row < rows; ++row, d += targetPitch, s += texelPitch)
            SelectWideSpan(Pixels32(d), Texels32(s), n, false);
    }
}

// A keyed quad (every sprite and tile of a keyed sheet, see SpriteRows::keyed). Its rows go
// to the loops above as values, from a function of its own: inside the general row loop the
// compiler keeps them in memory and reads them again at every row.
K4_SPAN bool IsKeyedWide(const SpriteRows& q) {
    return q.keyed && q.texelAlpha && !q.inOrder;
}

K4_SPAN void DrawKeyedWideRows(const KeyedRows& q) {
    if (q.width == kBlockWidth)
        KeyedWideRows<kBlockWidth>(q.target, q.targetPitch, q.texels, q.texelPitch, q.width, q.rows,
                                   q.clearUnder, q.x8, q.background);
    else
        KeyedWideRows<0>(q.target, q.targetPitch, q.texels, q.texelPitch, q.width, q.rows,
                         q.clearUnder, q.x8, q.background);
}

// The other 32-bit quads, row by row after the kind of each.
K4_SPAN void DrawWideRows(const SpriteRows& quad) {
    // A copy, as DrawNarrowRows takes.
    const SpriteRows q = quad;
    const bool x8 = q.rf == D3DFMT_X8R8G8B8;
    const std::uint32_t background = x8 ? q.under | 0xFF000000u : q.under;
    const int n = q.width;
    // Without the texel's alpha every row is covered alike.
    const Cover vertexCover = q.vertexAlpha == 255 ? Cover::Full
                              : q.vertexAlpha == 0 ? Cover::None
                                                   : Cover::Mixed;
    for (int row = 0; row < q.rows; ++row) {
        auto* d = reinterpret_cast<std::uint32_t*>(q.target + q.targetPitch * row);
        const auto* s = reinterpret_cast<const std::uint32_t*>(q.texels + q.texelPitch * row);
        const Cover cover = q.inOrder       ? Cover::Mixed
                            : !q.texelAlpha ? vertexCover
                            : q.runs        ? RowCover(q.runs + q.runsPitch * row, q.runCount)
                                            : Cover::Mixed;
        switch (cover) {
            case Cover::Full:
                if (q.texelAlpha)
                    CopyWideSpan(d, s, n);
                else
                    StoreWideSpan(d, s, n);
                break;
            case Cover::None:
                if (q.clearUnder)
                    std::fill_n(d, n, background);
                else
                    KeepWideSpan(d, n, x8);
                break;
            case Cover::Key:
                if (q.clearUnder)
                    SelectWideSpanOnto(d, s, n, background);
                else
                    SelectWideSpan(d, s, n, x8);
                break;
            case Cover::Mixed:
                if (q.clearUnder) std::fill_n(d, n, q.under);
                BlendWideSpan(d, s, n, x8, q.texelAlpha, q.vertexAlpha, q.inOrder);
                break;
        }
    }
}

// The rows of a 16-bit quad of one kind onto one target format (kFormat): the kind, the format
// and a block's width are decided once a quad, not once a row, and the spans compiled for each.
template <D3DFORMAT kFormat, int kWidth>
K4_SPAN void DrawNarrowRowsOnto(const SpriteRows& q) {
    const auto background = static_cast<std::uint16_t>(q.under);
    const int n = kWidth ? kWidth : q.width, rows = q.rows;
    const bool texelAlpha = q.texelAlpha, clearUnder = q.clearUnder;
    const std::uint32_t vertexAlpha = q.vertexAlpha;
    const std::size_t targetPitch = q.targetPitch, texelPitch = q.texelPitch;
    std::uint8_t* d = q.target;
    const std::uint8_t* s = q.texels;
    if (q.inOrder) {
        for (int row = 0; row < rows; ++row, d += targetPitch, s += texelPitch)
            BlendNarrowSpan(Pixels16(d), Texels16(s), n, kFormat, texelAlpha, vertexAlpha);
    } else if (texelAlpha && clearUnder) {
        for (int row = 0; row < rows; ++row, d += targetPitch, s += texelPitch)
            SelectNarrowSpanOnto(Pixels16(d), Texels16(s), n, kFormat, background);
    } else if (texelAlpha) {
        for (int row = 0; row < rows; ++row, d += targetPitch, s += texelPitch)
            SelectNarrowSpan(Pixels16(d), Texels16(s), n, kFormat);
    } else {
        for (int row = 0; row < rows; ++row, d += targetPitch, s += texelPitch) {
            if (clearUnder) std::fill_n(Pixels16(d), n, background);
            if (vertexAlpha == 255)
                StoreNarrowSpan(Pixels16(d), Texels16(s), n, kFormat);
            else if (vertexAlpha != 0)
                BlendNarrowSpan(Pixels16(d), Texels16(s), n, kFormat, false, vertexAlpha);
        }
    }
}

// A1R5G5B5 texels are opaque or transparent: every row is selected (or, under a vertex
// alpha, stored, left or blended alike). The quad is copied first: stores through the rows'
// pointers could change it, for all the compiler knows, and it would read it again each row.
K4_SPAN void DrawNarrowRows(const SpriteRows& quad) {
    const SpriteRows q = quad;
    const bool block = q.width == kBlockWidth;
    if (q.rf == D3DFMT_A1R5G5B5 && block)
        DrawNarrowRowsOnto<D3DFMT_A1R5G5B5, kBlockWidth>(q);
    else if (q.rf == D3DFMT_A1R5G5B5)
        DrawNarrowRowsOnto<D3DFMT_A1R5G5B5, 0>(q);
    else if (block)
        DrawNarrowRowsOnto<D3DFMT_R5G6B5, kBlockWidth>(q);
    else
        DrawNarrowRowsOnto<D3DFMT_R5G6B5, 0>(q);
}

[[gnu::noinline]] bool DrawKeyedWideRowsBaseline(const KeyedRows& q) {
    DrawKeyedWideRows(q);
    return true;
}
[[gnu::noinline]] void DrawOtherWideRowsBaseline(const SpriteRows& q) {
    DrawWideRows(q);
}
__attribute__((target("avx2"), noinline)) bool DrawKeyedWideRowsAvx2(const KeyedRows& q) {
    DrawKeyedWideRows(q);
    return true;
}
__attribute__((target("avx2"), noinline)) void DrawOtherWideRowsAvx2(const SpriteRows& q) {
    DrawWideRows(q);
}

void DrawWideRowsBaseline(const SpriteRows& q) {
    if (IsKeyedWide(q))
        DrawKeyedWideRowsBaseline(KeyedRowsOf(q));
    else
        DrawOtherWideRowsBaseline(q);
}
void DrawNarrowRowsBaseline(const SpriteRows& q) {
    DrawNarrowRows(q);
}
__attribute__((target("avx2"))) void DrawWideRowsAvx2(const SpriteRows& q) {
    if (IsKeyedWide(q))
        DrawKeyedWideRowsAvx2(KeyedRowsOf(q));
    else
        DrawOtherWideRowsAvx2(q);
}
__attribute__((target("avx2"))) void DrawNarrowRowsAvx2(const SpriteRows& q) {
    DrawNarrowRows(q);
}

// ReverseRows for texels of one width (see sprite_rows.h).
template <typename Texel>
void ReverseRowsOf(std::uint8_t* to, std::size_t toPitch, const std::uint8_t* from,
                   std::size_t fromPitch, int n, int rows) {
    constexpr int kLanes = sizeof(Wide4) / sizeof(Texel);
    for (int row = 0; row < rows; ++row, to += toPitch, from += fromPitch) {
        auto* out = reinterpret_cast<Texel*>(to);
        const auto* in = reinterpret_cast<const Texel*>(from);
        int k = 0;
        for (; k + kLanes <= n; k += kLanes) {
            Wide4 v;
            std::memcpy(&v, in + (n - k - kLanes), sizeof v);
            v = __builtin_shufflevector(v, v, 3, 2, 1, 0);
            if constexpr (sizeof(Texel) == 2) v = v << 16 | v >> 16;
            std::memcpy(out + k, &v, sizeof v);
        }
        for (; k < n; ++k) out[k] = in[n - 1 - k];
    }
}

}  // namespace

constexpr RowLoops kBaselineRowLoops{DrawWideRowsBaseline, DrawNarrowRowsBaseline,
                                     DrawKeyedWideRowsBaseline};
constexpr RowLoops kAvx2RowLoops{DrawWideRowsAvx2, DrawNarrowRowsAvx2, DrawKeyedWideRowsAvx2};

void ReverseRows(std::uint8_t* to, std::size_t toPitch, const std::uint8_t* from,
                 std::size_t fromPitch, int n, int rows, bool wide) {
    if (wide)
        ReverseRowsOf<std::uint32_t>(to, toPitch, from, fromPitch, n, rows);
    else
        ReverseRowsOf<std::uint16_t>(to, toPitch, from, fromPitch, n, rows);
}

}  // namespace plat::d3d9_internal
