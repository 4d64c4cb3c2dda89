#include "stage/actors/live_object_budget.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The memory-error point: how many objects of one kind the default budget holds on a stage of
// nothing else. A game meets the memory error at the same number of shots, characters or
// items as before the objects' layout was rearranged for the walks over large volleys, or
// later, never earlier: a stage that played through must not now stop with the box.
TEST(LiveObjectBudget, TheDefaultBudgetHoldsAtLeastAsManyObjectsAsBefore) {
    struct Case {
        const char* name;
        LiveKind kind;
        std::int64_t heldBefore;
    } cases[] = {
        // The largest volley the editor makes (133,350 shots) fired again and again reaches
        // the box at the shots' count.
        {"shots", LiveKind::Projectile, 1290555},
        {"characters", LiveKind::Chara, 419430},
        {"items", LiveKind::Item, 1597830},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t weight = LiveObjectBytes(c.kind);
        ASSERT_GT(weight, 0);
        EXPECT_GE(kLiveObjectBudgetBytes / weight, c.heldBefore);
    }
}

}  // namespace
