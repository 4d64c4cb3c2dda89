// The quads of the software device: a quad on an axis-aligned rectangle is drawn by the
// path its texture, vertex colours and stage ask for (one colour, the sprite row loops, the
// modulated rows, the textured rows, or pixel by pixel); any other quad goes to its two
// triangles (d3d9_triangles.cpp).
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/device/d3d9.h"
#include "platform/device/d3d9_internal.h"
#include "platform/device/modulated_rows.h"
#include "platform/device/pixel_vectors.h"
#include "platform/device/row_formats.h"
#include "platform/device/vector_loops.h"
#include "platform/os/trunc.h"
#include "platform/seams/seams.h"

namespace plat {

using namespace d3d9_internal;

namespace {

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

// ---- the sprite quads' pixels (DrawSpriteQuad)

// The texels of the successive pixels of one side of a quad: pixel k of a side dw pixels long
// whose source runs over sw texels from texel sx reads texel floor(sx + (k + 0.5) * sw / dw).
// The batches place quads on whole pixels (edges at n - 0.5) over whole texel rectangles; those
// are walked in integers, a quotient and a remainder over 2 * dw, so that no rounding of the
// float texture coordinates moves a sample across a texel edge. Other quads sample at the
// pixel centre from the float coordinates.
class TexelWalk {
public:
    // first: the first pixel drawn; lo, hi: the quad's edges; t0, t1: the texture coordinates
    // there; size: the texture's side in texels.
    TexelWalk(int first, float lo, float hi, double t0, double t1, int size)
        : lo_(lo),
          span_(static_cast<double>(hi) - lo),
          t0_(t0),
          t1_(t1),
          size_(size),
          next_(first) {
        constexpr double kLimit = 1 << 24;
        const double origin = static_cast<double>(lo) + 0.5;
        const double s0 = t0 * size, s1 = t1 * size;
        if (!(std::fabs(origin) < kLimit && span_ > 0 && span_ < kLimit && std::fabs(s0) < kLimit &&
              std::fabs(s1) < kLimit))
            return;
        const int o = TruncToInt(origin), dw = TruncToInt(span_);
        const int sx = TruncToInt(std::floor(s0 + 0.5)), ex = TruncToInt(std::floor(s1 + 0.5));
        // Texture coordinates come from texel positions divided in float: a whole texel is
        // recovered from them when they lie this close to it.
        constexpr double kWhole = 1.0 / 1024;
        if (o != origin || dw != span_ || std::fabs(s0 - sx) > kWhole ||
            std::fabs(s1 - ex) > kWhole)
            return;
        const std::int64_t sw = std::int64_t{ex} - sx;
        exact_ = true;
        if (sw == dw) {
            // Unscaled (every sprite and tile): one texel a pixel, without a division.
            q_ = std::int64_t{sx} + (std::int64_t{first} - o);
            qStep_ = 1;
            return;
        }
        den_ = 2 * std::int64_t{dw};
        const std::int64_t num =
            2 * std::int64_t{sx} * dw + (2 * (std::int64_t{first} - o) + 1) * sw;
        q_ = FloorDiv(num, den_);
        r_ = num - q_ * den_;
        qStep_ = FloorDiv(2 * sw, den_);
        rStep_ = 2 * sw - qStep_ * den_;
    }

    // True when the pixels read successive texels from *first on (an unscaled quad on whole
    // pixels and texels).
    bool Unit(int* first) const {
        if (!exact_ || qStep_ != 1 || rStep_ != 0 || q_ < INT_MIN + 1 || q_ > INT_MAX) return false;
        *first = static_cast<int>(q_);
        return true;
    }

    // The texel of the next pixel (before addressing).
    int Next() {
        if (exact_) {
            const std::int64_t t = q_;
            q_ += qStep_;
            r_ += rStep_;
            if (r_ >= den_) {
                r_ -= den_;
                ++q_;
            }
            return static_cast<int>(std::clamp<std::int64_t>(t, INT_MIN + 1, INT_MAX));
        }
        // Sampling at an exact texel edge must not fall one texel short through rounding.
        constexpr double kEdge = 1e-6;
        const double f = (next_++ - static_cast<double>(lo_)) / span_;
        return FloorToInt((t0_ + (t1_ - t0_) * f) * size_ + kEdge);
    }

private:
    static std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
        const std::int64_t q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    }

    float lo_;
    double span_, t0_, t1_;
    int size_;
    int next_;
    bool exact_ = false;
    std::int64_t q_ = 0, r_ = 0, qStep_ = 0, rStep_ = 0, den_ = 1;
};

// A side of a quad that maps whole pixels onto whole texels one to one: edges at n - 0.5 and
// texture coordinates within 1/1024 of whole texels, as many texels as pixels, read forwards
// (*step 1) or backwards (*step -1). *texel: the texel of pixel first, what TexelWalk gives
// it (forwards sx + k, backwards sx - k - 1, k pixels past the edge). False for any other
// side, which TexelWalk then walks.
bool WholeSide(int first, float lo, float hi, double t0, double t1, int size, int* texel,
               int* step) {
    constexpr double kLimit = 1 << 24;
    const double origin = static_cast<double>(lo) + 0.5;
    const double span = static_cast<double>(hi) - lo;
    const double s0 = t0 * size, s1 = t1 * size;
    // Texture coordinates below 0 are left to TexelWalk: from 0 on, truncation is floor().
    if (!(std::fabs(origin) < kLimit && span > 0 && span < kLimit && s0 >= 0 && s0 < kLimit &&
          s1 >= 0 && s1 < kLimit))
        return false;
    const int o = static_cast<int>(origin), dw = static_cast<int>(span);
    const int sx = static_cast<int>(s0 + 0.5), ex = static_cast<int>(s1 + 0.5);
    constexpr double kWhole = 1.0 / 1024;
    if (o != origin || dw != span || std::fabs(s0 - sx) > kWhole || std::fabs(s1 - ex) > kWhole)
        return false;
    const std::int64_t sw = std::int64_t{ex} - sx, k = std::int64_t{first} - o;
    std::int64_t t;
    if (sw == dw) {
        t = sx + k;
        *step = 1;
    } else if (sw == -std::int64_t{dw}) {
        t = sx - k - 1;
        *step = -1;
    } else {
        return false;
    }
    if (t < 0 || t >= size) return false;
    *texel = static_cast<int>(t);
    return true;
}

// ---- quads of one vertex colour that read their texture (DrawQuad): full-screen modulated
// and flashed pictures. The general path's arithmetic, pixel by pixel, but with each row's
// pixels and texels found once and the stage operations and formats fixed per loop, so that
// the compiler can inline the arithmetic.

constexpr DWORD kAnyOp = 0xFFFFFFFFu;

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

template <D3DFORMAT kTarget, D3DFORMAT kTexture, DWORD kColorOp, DWORD kAlphaOp>
[[gnu::flatten]] void DrawTexturedRows(const TexturedRows& q) {
    constexpr int kTargetBytes = BytesPerPixel(kTarget), kTexelBytes = BytesPerPixel(kTexture);
    StageShader shader = *q.shader;
    if constexpr (kColorOp != kAnyOp) shader.colorOp = kColorOp;
    if constexpr (kAlphaOp != kAnyOp) shader.alphaOp = kAlphaOp;
    for (int row = 0; row < q.rows; ++row) {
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

// False (nothing drawn) for formats without a loop.
bool DrawTexturedQuad(const TexturedRows& q, D3DFORMAT target, D3DFORMAT texture) {
    return DrawRowsWithFormats<TexturedRowsOf>(target, texture, q);
}

// Eight pixels of a span at a time (two vector registers of the baseline instruction set):
// see pixel_vectors.h.

// One pixel of a sprite quad on a 32-bit target: an opaque texel is stored, a transparent
// one leaves the pixel (whose unused byte an X8R8G8B8 target keeps opaque), anything between
// is blended.
std::uint32_t WidePixel(std::uint32_t d, std::uint32_t t, bool x8, bool texelAlpha,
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

std::uint16_t NarrowPixel(std::uint16_t d, std::uint32_t t, D3DFORMAT rf, bool texelAlpha,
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
            const V opaque = -(in >> (sizeof(in[0]) * 8 - 1));  // all ones where the top bit is set
            *out = (in & opaque) | ((px | fix) & ~opaque);
        });
}

K4_SPAN void SelectWideSpanOnto(std::uint32_t* d, const std::uint32_t* s, int n,
                                std::uint32_t background) {
    OverlappedSteps<8, Wide8, Wide4, Wide2, Wide1>(
        d, n, [&](auto* out, int k) __attribute__((always_inline)) {
            using V = std::remove_pointer_t<decltype(out)>;
            V in;
            std::memcpy(&in, s + k, sizeof(V));
            const V opaque = -(in >> (sizeof(in[0]) * 8 - 1));  // all ones where the top bit is set
            in = (in & opaque) | (background & ~opaque);
            *out = in;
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
            const V opaque = -(in >> (sizeof(in[0]) * 8 - 1));  // all ones where the top bit is set
            NarrowColour(in, same);
            *out = (in & opaque) | (px & ~opaque);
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
            const V opaque = -(in >> (sizeof(in[0]) * 8 - 1));  // all ones where the top bit is set
            NarrowColour(in, same);
            in = (in & opaque) | (background & ~opaque);
            *out = in;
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
SpriteRows RowsOfQuad(SoftSurface& rt, const SoftSurface& tex, int x0, int y0, int x1, int y1,
                      bool wide, bool texelAlpha, std::uint32_t vertexAlpha) {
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

// Sprites and tiles are a block of the stage wide: their rows get loops of that width fixed,
// which the compiler unrolls (kWidth 0: the quad's own width).
constexpr int kBlockWidth = 32;

// Keyed sprites and tiles: a selection gives what each kind of row would (an opaque row
// copied, a transparent one kept or cleared), without telling the rows apart.
template <int kWidth>
K4_SPAN void KeyedWideRows(const SpriteRows& q, bool x8, std::uint32_t background) {
    const int n = kWidth ? kWidth : q.width, rows = q.rows;
    const std::size_t targetPitch = q.targetPitch, texelPitch = q.texelPitch;
    std::uint8_t* d = q.target;
    const std::uint8_t* s = q.texels;
    if (q.clearUnder) {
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

K4_SPAN void DrawWideRows(const SpriteRows& quad) {
    // A copy, as DrawNarrowRows takes.
    const SpriteRows q = quad;
    const bool x8 = q.rf == D3DFMT_X8R8G8B8;
    const std::uint32_t background = x8 ? q.under | 0xFF000000u : q.under;
    const int n = q.width;
    if (q.keyed && q.texelAlpha && !q.inOrder) {
        if (n == kBlockWidth)
            KeyedWideRows<kBlockWidth>(q, x8, background);
        else
            KeyedWideRows<0>(q, x8, background);
        return;
    }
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

void DrawWideRowsBaseline(const SpriteRows& q) {
    DrawWideRows(q);
}
void DrawNarrowRowsBaseline(const SpriteRows& q) {
    DrawNarrowRows(q);
}
__attribute__((target("avx2"))) void DrawWideRowsAvx2(const SpriteRows& q) {
    DrawWideRows(q);
}
__attribute__((target("avx2"))) void DrawNarrowRowsAvx2(const SpriteRows& q) {
    DrawNarrowRows(q);
}

// The row loops of one instruction set, for 32-bit and 16-bit targets.
struct RowLoops {
    void (*wide)(const SpriteRows&);
    void (*narrow)(const SpriteRows&);

    void Draw(const SpriteRows& q) const {
        if (q.rf == D3DFMT_X8R8G8B8 || q.rf == D3DFMT_A8R8G8B8)
            wide(q);
        else
            narrow(q);
    }
};
constexpr RowLoops kBaselineRowLoops{DrawWideRowsBaseline, DrawNarrowRowsBaseline};
constexpr RowLoops kAvx2RowLoops{DrawWideRowsAvx2, DrawNarrowRowsAvx2};

const RowLoops& ChosenRowLoops() {
    return UseAvx2Loops() ? kAvx2RowLoops : kBaselineRowLoops;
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
    ChosenRowLoops().Draw(q);
}

// rows rows of n texels (wide: 4 bytes each, else 2) from `from` on, each turned round,
// into `to`: four bytes of texels at a time, the baseline's 16-byte vectors (this is not one
// of the loops compiled twice, and a wider vector would be taken apart through memory). The
// 32-bit lanes are reversed; 16-bit texels then also swap within their lane (a shuffle of
// 16-bit lanes is compiled lane by lane).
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

void ReverseRows(std::uint8_t* to, std::size_t toPitch, const std::uint8_t* from,
                 std::size_t fromPitch, int n, int rows, bool wide) {
    if (wide)
        ReverseRowsOf<std::uint32_t>(to, toPitch, from, fromPitch, n, rows);
    else
        ReverseRowsOf<std::uint16_t>(to, toPitch, from, fromPitch, n, rows);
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
bool IDirect3DDevice9::SpriteShadingOf(const SoftSurface& rt, D3DCOLOR diffuse,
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
        if (mirrored_.size() < rowBytes * q.rows) mirrored_.resize(rowBytes * q.rows);
        ReverseRows(mirrored_.data(), rowBytes, q.texels, q.texelPitch, q.width, q.rows,
                    shading.wide);
        q.texels = mirrored_.data();
        q.texelPitch = rowBytes;
    }
    const SoftSurface* summary = shading.wide && shading.texelAlpha && !selfDraw ? &tex : nullptr;
    const int runFirst = lo / SoftSurface::kAlphaRun;
    q.runCount = (lo + q.width - 1) / SoftSurface::kAlphaRun - runFirst + 1;
    DrawUnscaledQuad(q, summary, firstRow, runFirst);
}

bool IDirect3DDevice9::DrawSpriteRectOnto(IDirect3DSurface9* target, const RECT& dst, int sx,
                                          int sy, int texWidth, int texHeight, D3DCOLOR diffuse,
                                          const RECT* clear, D3DCOLOR clearColour, bool mirrored) {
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
    DrawWholeSprite(rt, shading, dst.left, dst.top, dst.right, dst.bottom, mirrored ? sx - 1 : sx,
                    sy, mirrored);
    lastQuadPath_ = QuadPath::SpriteWhole;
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

namespace {

// The extent of a quad's four vertices.
struct QuadExtent {
    float minX, maxX, minY, maxY;
};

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

// Where a quad reads its texture: each pixel column's texel column, the walk down the texel
// rows, and how rows outside the texture are addressed.
struct QuadTexels {
    const SoftSurface* tex;
    int texH;
    const int* cols;
    TexelWalk* rows;
    DWORD addrV;
};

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

// Any other quad on a rectangle, pixel by pixel: the vertex colours run linearly across it
// (one colour when flat), each pixel is shaded by stage 0 and blended.
void DrawEachPixel(SoftSurface& rt, const RECT& px, const QuadExtent& e,
                   const D3DTLVERTEX* const* corner, bool flat, const QuadTexels& t,
                   const StageShader& shader, const RenderBlend& blend) {
    const double spanX = static_cast<double>(e.maxX) - e.minX;
    const double spanY = static_cast<double>(e.maxY) - e.minY;
    for (int py = px.top; py < px.bottom; ++py) {
        const double fy = (py - static_cast<double>(e.minY)) / spanY;
        const int ty = Address(t.rows->Next(), t.texH, t.addrV);
        const std::uint32_t left = flat ? 0 : LerpColor(corner[0]->color, corner[2]->color, fy);
        const std::uint32_t right = flat ? 0 : LerpColor(corner[1]->color, corner[3]->color, fy);
        for (int x = px.left; x < px.right; ++x) {
            const double fx = (x - static_cast<double>(e.minX)) / spanX;
            const std::uint32_t diffuse = flat ? corner[0]->color : LerpColor(left, right, fx);
            std::uint32_t texel = 0xFF000000u;
            if (t.tex) {
                const int tx = t.cols[static_cast<std::size_t>(x - px.left)];
                texel = PixelToArgb(t.tex->Format(), t.tex->Pixel(tx, ty), nullptr);
            }
            blend.Store(rt, x, py, shader.Shade(diffuse, texel));
        }
    }
}

}  // namespace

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
