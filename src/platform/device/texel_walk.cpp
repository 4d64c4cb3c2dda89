/*
 * Checks in doubles whether a quad side maps whole pixels onto whole texels one to one, giving its
 * first texel and direction as TexelWalk's exact walk would.
 */
#include "platform/device/texel_walk.h"

#include <cmath>
#include <cstdint>

namespace plat::d3d9_internal {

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
    // The casts truncate; the check below turns away any side whose origin, width or texel ends
    // were not already whole.
    const int o = static_cast<int>(origin), dw = static_cast<int>(span);
    const int sx = static_cast<int>(s0 + 0.5), ex = static_cast<int>(s1 + 0.5);
    constexpr double kWhole = 1.0 / 1024;
    if (o != origin || dw != span || std::fabs(s0 - sx) > kWhole || std::fabs(s1 - ex) > kWhole)
        return false;
    const std::int64_t sw = std::int64_t{ex} - sx, k = std::int64_t{first} - o;
    std::int64_t t;
    // Edges 9.5 and 19.5, scaled coordinates 4 and 14, first pixel 12: o 10, dw 10, k 2, texel 6
    // forwards; with 14 and 4, texel 11 backwards.
    if (sw == dw) {
        t = sx + k;
        *step = 1;
    } else if (sw == -std::int64_t{dw}) {
        t = sx - k - 1;
        *step = -1;
    } else {
        return false;
    }
    // A first texel outside the texture is left to TexelWalk and addressing.
    if (t < 0 || t >= size) return false;
    *texel = static_cast<int>(t);
    return true;
}

}  // namespace plat::d3d9_internal
