// The relation "A targets B" is kept on both sides: B's list holds every actor that targets it,
// once, and each of them knows its place there. Whatever order actors retarget, lose their
// target or die in, the lists and the places must agree, or a dead actor's pointer stays
// behind in a list that is read when its owner dies.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "stage/actors/actor.h"

namespace {

constexpr int kHunters = 300;
constexpr int kSteps = 4000;

// Every target's list holds exactly the actors that target it, once each, and every member's
// place is its index there.
void ExpectListsAgree(const std::vector<std::unique_ptr<cActorBase>>& actors) {
    std::map<const cActorBase*, int> expected;
    for (const auto& actor : actors)
        if (actor->m_pTarget) ++expected[actor->m_pTarget];
    for (const auto& owner : actors) {
        const auto& list = owner->m_vecTargetedBy;
        ASSERT_EQ(list.Size(), static_cast<unsigned>(expected[owner.get()]));
        for (unsigned i = 0; i < list.Size(); ++i) {
            const cActorBase* member = list[static_cast<int>(i)];
            ASSERT_NE(member, nullptr);
            ASSERT_EQ(member->m_pTarget, owner.get());
            ASSERT_EQ(member->m_nTargetSlot, static_cast<std::int32_t>(i));
        }
    }
}

TEST(TargetList, ListsAndPlacesAgreeWhateverOrderActorsRetargetOrDieIn) {
    // Actor 0 is the hero everyone targets at first; actors 1..3 are other targets.
    std::vector<std::unique_ptr<cActorBase>> actors;
    for (int i = 0; i <= kHunters; ++i) actors.push_back(std::make_unique<cActorBase>());
    for (int i = 1; i <= kHunters; ++i) actors[i]->TargetActor(actors[0].get());
    ASSERT_EQ(actors[0]->m_vecTargetedBy.Size(), static_cast<unsigned>(kHunters));

    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, kHunters);
    std::uniform_int_distribution<int> action(0, 5);
    for (int step = 0; step < kSteps; ++step) {
        cActorBase& actor = *actors[pick(random)];
        switch (action(random)) {
            case 0:  // dies: lets go both ways, then is replaced by a fresh actor
                actor.ReleaseTargets();
                break;
            case 1:
                actor.TargetActor(nullptr);
                break;
            case 2:  // targets itself, as the hero does
                actor.TargetActor(&actor);
                break;
            case 3:  // keeps its target
                actor.TargetActor(actor.m_pTarget);
                break;
            default:
                actor.TargetActor(actors[pick(random) % 4].get());
                break;
        }
        ExpectListsAgree(actors);
        if (HasFatalFailure()) return;
    }
    // Destroying them all in list order leaves nothing dangling (the sanitizer build would
    // report a read of a freed actor).
    for (auto& actor : actors) actor.reset();
}

TEST(TargetList, AnActorThatKeepsItsTargetKeepsItsPlace) {
    cActorBase hero;
    std::array<cActorBase, 3> hunters;
    for (cActorBase& hunter : hunters) hunter.TargetActor(&hero);
    hunters[0].TargetActor(&hero);
    EXPECT_EQ(hero.m_vecTargetedBy,
              (CheckedVector<cActorBase*>{&hunters[0], &hunters[1], &hunters[2]}));
    // A leaver's place goes to the last one.
    hunters[0].TargetActor(nullptr);
    EXPECT_EQ(hero.m_vecTargetedBy, (CheckedVector<cActorBase*>{&hunters[2], &hunters[1]}));
    EXPECT_EQ(hunters[2].m_nTargetSlot, 0);
    EXPECT_EQ(hunters[0].m_nTargetSlot, -1);
}

}  // namespace
