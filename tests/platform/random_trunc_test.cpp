/*
 * Tests the platform random generator and float-to-int truncation. The tests check that plat::rand
 * gives a fixed sequence after srand(1), and that it keeps a separate state per thread. They check
 * that RandomRange stays inside its bounds given in either order, and that TruncToInt rounds
 * toward zero, mapping out-of-range, NaN and infinite inputs to INT_MIN.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "base/random_range.h"
#include "platform/os/random.h"
#include "platform/os/trunc.h"

namespace {

// Pins the first five values after srand(1); any change to the generator's arithmetic shows up
// here.
TEST(Rand, MatchesTheRuntimeSequence) {
    plat::srand(1);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(plat::rand());
    EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));
}

// Thread ta never seeds, so it must see the seed-1 sequence despite the main thread's
// srand(12345). Thread tb's seed is replayed on the main thread to prove it stayed local.
TEST(Rand, EachThreadHasItsOwnStateStartingAtOne) {
    plat::srand(12345);
    plat::rand();
    std::vector<int> a, b;
    std::thread ta([&] {
        for (int i = 0; i < 3; ++i) a.push_back(plat::rand());
    });
    std::thread tb([&] {
        plat::srand(99);
        for (int i = 0; i < 3; ++i) b.push_back(plat::rand());
    });
    ta.join();
    tb.join();
    EXPECT_EQ(a, (std::vector<int>{41, 18467, 6334}));
    plat::srand(99);
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i) expected.push_back(plat::rand());
    EXPECT_EQ(b, expected);
}

// Bounds are passed high first. Over 1000 draws from four values, every value is expected to
// appear.
TEST(RandomRange, StaysWithinSwappedBoundsAndReachesBoth) {
    plat::srand(7);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        int v = RandomRange(5, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(RandomRange(3, 3), 3);
}

TEST(RandomRange, WidestRangeDoesNotOverflow) {
    plat::srand(1);
    // 41 is the first value of the generator: INT_MIN + 41.
    EXPECT_EQ(RandomRange(INT_MAX, INT_MIN), INT_MIN + 41);
}

TEST(TruncToInt, BehavesLikeTheX86Conversion) {
    struct Case {
        double in;
        int out;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {2147483647.0, INT_MAX},
        {2147483647.9, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-0.9, 0},
        {-2147483649.0, INT_MIN},
        {2147483648.0, INT_MIN},
        {1e300, INT_MIN},
        {-1e300, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT_MIN},
        {std::numeric_limits<double>::infinity(), INT_MIN},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::TruncToInt(c.in), c.out) << c.in;
    // The same where the compiler sees the value: no folding of its own may answer instead.
    EXPECT_EQ(plat::TruncToInt(std::numeric_limits<double>::quiet_NaN()), INT_MIN);
    EXPECT_EQ(plat::TruncToInt(2147483648.0), INT_MIN);
    EXPECT_EQ(plat::TruncToInt(-1e300), INT_MIN);
    EXPECT_EQ(plat::TruncToInt(-1.9), -1);
}

}  // namespace
