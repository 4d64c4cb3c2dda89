// Which texel each pixel of a quad's side reads: the walk along a side, and the test for a
// side that maps whole pixels onto whole texels one to one. Internal to the device.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/device/d3d9_internal.h"
#include "platform/os/trunc.h"

namespace plat::d3d9_internal {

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
               int* step);

}  // namespace plat::d3d9_internal
