// A store that skips an equal value must still leave the member exactly as a plain store would.
#include "base/store_changed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace {

TEST(StoreChanged, LeavesTheMemberWithTheBitsOfAPlainStore) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Setting the lowest mantissa bit of the quiet NaN gives a second NaN with different bits, so
    // the case below can tell whether the member took the new NaN's exact bits.
    const double otherNan = std::bit_cast<double>(std::bit_cast<std::uint64_t>(nan) | 1);
    struct Case {
        const char* name;
        double before;
        double value;
    };
    // Signed zeros compare equal under == but differ in the sign bit, and NaN compares unequal
    // even to itself.
    const Case cases[] = {
        {"the same value", 2.5, 2.5},
        {"another value", 2.5, -7.25},
        {"minus zero over plus zero", 0.0, -0.0},
        {"plus zero over minus zero", -0.0, 0.0},
        {"a NaN over a number", 1.0, nan},
        {"a number over a NaN", nan, 1.0},
        {"one NaN over another", nan, otherNan},
        {"infinity over the largest number", std::numeric_limits<double>::max(),
         std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double member = c.before;
        StoreChanged(member, c.value);
        // Bits are compared, not doubles, because == fails on every NaN and passes minus zero over
        // plus zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(member), std::bit_cast<std::uint64_t>(c.value));
    }
}

}  // namespace
