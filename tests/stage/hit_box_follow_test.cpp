// A hit box that follows its object down storing only the edges that change must end exactly
// as the box that stores them all: the hit pass and the shot lists' bounds read those edges.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "platform/os/trunc.h"
#include "stage/actors/actor.h"

namespace {

void ExpectSameEdges(const HitBoxSet& a, const HitBoxSet& b) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.dLeft), std::bit_cast<std::uint64_t>(b.dLeft));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.dTop), std::bit_cast<std::uint64_t>(b.dTop));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.dRight), std::bit_cast<std::uint64_t>(b.dRight));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.dBottom), std::bit_cast<std::uint64_t>(b.dBottom));
}

TEST(HitBoxFollow, StoringOnlyTheChangedEdgesEndsAsStoringThemAll) {
    struct Case {
        const char* name;
        double before;  // every edge's value before the move
        double position;
        std::int32_t offset;
        std::int32_t size;
    };
    const Case cases[] = {
        // A shot that moves less than a dot: the edges it holds are the new ones already.
        {"within the same dot", 12.0, 2.75, 10, 1},
        {"to another dot", 12.0, 3.0, 10, 1},
        {"a wide box to another dot", 12.0, 40.5, -4, 24},
        {"above the map, truncated toward zero", 12.0, -3.5, 6, 8},
        {"minus zero edges before", -0.0, 0.25, 0, 1},
        {"far out", 0.0, 2147483000.9, 16, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitBoxSet plain{c.before, c.before, c.before, c.before};
        plain.nOffsetY = c.offset;
        plain.nHeight = c.size;
        HitBoxSet changed = plain;
        plain.FollowY(c.position);
        changed.FollowDotYIfChanged(plat::TruncToInt(c.position));
        ExpectSameEdges(changed, plain);
    }
}

}  // namespace
