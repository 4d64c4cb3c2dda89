// The circle's points on a surface, found arc by arc, are exactly those of the whole midpoint
// walk (each as often), for small and huge radii and centres inside, on and off the surface;
// and a huge circle that misses the screen, or holds all of it, costs a frame no more than a
// small one.
#include "gfx/drawing/circle_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "display_fixture.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fill.h"
#include "support/cpu_clock.h"

namespace {

using Points = std::map<std::pair<int, int>, int>;

// The whole walk, every step, as drawing did it before: the reference.
Points WholeWalk(int cx, int cy, int r, int w, int h) {
    Points out;
    if (r < 1) return out;
    std::int64_t x = 0, y = r, d = 3 - 2 * std::int64_t{r};
    while (y >= x) {
        const std::int64_t p[8][2] = {{cx + x, cy + y}, {cx - x, cy + y}, {cx + x, cy - y},
                                      {cx - x, cy - y}, {cx + y, cy + x}, {cx - y, cy + x},
                                      {cx + y, cy - x}, {cx - y, cy - x}};
        for (const auto& q : p)
            if (q[0] >= 0 && q[1] >= 0 && q[0] < w && q[1] < h)
                ++out[{static_cast<int>(q[0]), static_cast<int>(q[1])}];
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    return out;
}

Points Arcs(int cx, int cy, int r, int w, int h) {
    Points out;
    WalkCircleOnSurface(cx, cy, r, w, h, [&](int x, int y) { ++out[{x, y}]; });
    return out;
}

TEST(CircleWalk, GivesThePointsOfTheWholeWalk) {
    // Every small radius about centres inside, on the edges of and outside a small surface.
    for (int r = 0; r <= 60; ++r)
        for (int cx : {-70, -20, -1, 0, 7, 19, 20, 45})
            for (int cy : {-50, -3, 0, 6, 14, 15, 60})
                ASSERT_EQ(Arcs(cx, cy, r, 20, 15), WholeWalk(cx, cy, r, 20, 15))
                    << r << " at " << cx << "," << cy;
    // Huge circles over the screen: crossing it near the top, the side, a corner, holding it
    // whole, or passing by.
    struct Row {
        int cx, cy, r;
    };
    const Row rows[] = {
        {320, 240 + 1000000, 1000000 + 5},
        {320, 240 + 1000000, 1000000 - 250},
        {-3000000 + 600, 100, 3000000},
        {100000 + 700, 100000 + 500, 141420},
        {320, 240, 1 << 20},
        {320, -4000000, 4000000 + 479},
        {-1000000, -1000000, 1414213},
        {640 + 65536, 300, 65537},
        {320 + 2097152, 240 + 2097152, 2965821},
    };
    for (const Row& row : rows) {
        const Points whole = WholeWalk(row.cx, row.cy, row.r, 640, 480);
        EXPECT_EQ(Arcs(row.cx, row.cy, row.r, 640, 480), whole)
            << row.r << " at " << row.cx << "," << row.cy << " (" << whole.size() << " points)";
    }
}

class CircleCost : public ::testing::Test, public DisplayFixture {
protected:
    void SetUp() override {
        Prepare();
        ASSERT_TRUE(Open(kD3D32Window));
        SetTestPalette();
    }
    void TearDown() override { Close(); }

    static std::chrono::nanoseconds Cost(int cx, int cy, int r) {
        const auto start = testsupport::ThreadCpuTime();
        for (int i = 0; i < 200; ++i) DDDrawCircle(&Screen.BackBuffer, cx, cy, r, 5);
        return testsupport::ThreadCpuTime() - start;
    }
};

// The distance area of a condition draws a circle of a stage's radius (up to 2^28) every frame.
// A walk of the whole outline takes some 2^28 / sqrt(2) steps per circle, a large part of a
// second for each and a minute for the 200; the arcs on the screen take a few thousand steps at
// most, well under a millisecond for the 200 like the small circle. The bound lies far from both,
// so only a walk that grows with the radius crosses it, not a loaded machine.
TEST_F(CircleCost, AHugeCircleOffTheScreenCostsNoMoreThanASmallOne) {
    using namespace std::chrono_literals;
    const std::chrono::nanoseconds bound = 500ms * testsupport::kSanitizerSlowdown;
    const auto small = Cost(320, 240, 4);
    for (auto [cx, cy] : {std::pair{320, 240}, {-(1 << 28) - 10, 240}, {100, 1 << 29}}) {
        const auto huge = Cost(cx, cy, 1 << 28);
        EXPECT_LT(huge.count(), bound.count())
            << cx << "," << cy << ": " << huge.count() << " ns of CPU time, " << small.count()
            << " ns for the small circle";
    }
}

}  // namespace
