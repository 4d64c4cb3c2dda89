// Truncation of a double to int as the x86 conversion does it: toward zero, and INT_MIN
// for NaN and for values outside the int range (instead of undefined behaviour).
#pragma once

#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {

inline int TruncToInt(double v) {
#if defined(__SSE2__)
    // The conversion itself: every actor's every edge and clamp truncates, several times a
    // tick, and the instruction gives INT_MIN for what it cannot convert.
    return _mm_cvttsd_si32(_mm_set_sd(v));
#else
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
    return static_cast<int>(v);
#endif
}

}  // namespace plat
