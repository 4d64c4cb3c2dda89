// Truncation of a double to int as the x86 conversion does it: toward zero, and INT_MIN
// for NaN and for values outside the int range (instead of undefined behaviour).
#pragma once

#include <climits>
#include <cmath>

namespace plat {

inline int TruncToInt(double v) {
#if defined(__x86_64__)
    // The conversion itself: every actor's every edge and clamp truncates, several times a
    // tick, and the instruction gives INT_MIN for whatever it cannot convert. Written out
    // rather than as the intrinsic, which compilers fold for a constant argument by rules of
    // their own (a constant NaN came out as 0).
    int r;
    asm("cvttsd2si %1, %0" : "=r"(r) : "x"(v));
    return r;
#else
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT_MIN;
    return static_cast<int>(v);
#endif
}

}  // namespace plat
