#include "stage/actors/live_object_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "data/palette/chara_record.h"
#include "platform/os/large_pages.h"
#include "platform/ui/message_box.h"
#include "stage/play/actor_services.h"
#include "stage/projectile_world.h"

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

class ShotStoreBudget : public ProjectileWorld {
protected:
    void TearDown() override {
        SetLiveObjectBudget(kLiveObjectBudgetBytes);
        ProjectileWorld::TearDown();
    }
    static std::uintptr_t BlockOf(const void* p) {
        return reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{plat::kLargePageBytes} - 1);
    }
    // The blocks of the store that the live shots lie in, and the shots in each.
    std::map<std::uintptr_t, std::vector<ObjectId>> ShotsByBlock() const {
        std::map<std::uintptr_t, std::vector<ObjectId>> blocks;
        for (const cProjectile& shot : game->Projectiles())
            blocks[BlockOf(&shot)].push_back(shot.Id());
        return blocks;
    }
};

// A stage whose volleys left a few long-lived shots spread over the shots' store (one in each
// of its blocks, the others gone in a scattered order) and whose summons then fill the budget
// with characters. The store keeps every block a shot lives in; those blocks and the
// characters together stay within the budget and one block, as the player's 2 GiB rest on.
TEST_F(ShotStoreBudget, ScatteredLongLivedShotsAndCharactersStayWithinTheBudget) {
    constexpr std::size_t kBlocks = 16;
    constexpr std::int64_t kBudget = std::int64_t{64} << 20;
    cCharaActor& firer = Chara(5, 1, 640, 640);
    const cEdShot record = Record();
    const SpawnInfo spawn = Spawn(640, 640, 1, 0);
    while (ShotsByBlock().size() < kBlocks) {
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(LaunchProjectile(game->Projectiles(), firer, kCmdShot, record, spawn));
    }
    // One shot stays in each block; the rest go in a shuffled order.
    std::vector<ObjectId> leaving;
    for (const auto& [block, ids] : ShotsByBlock())
        leaving.insert(leaving.end(), ids.begin() + 1, ids.end());
    std::shuffle(leaving.begin(), leaving.end(), std::mt19937(11));
    for (ObjectId id : leaving) ASSERT_TRUE(game->RemoveProjectile(id));
    const std::size_t blocks = ShotsByBlock().size();
    ASSERT_GE(blocks, kBlocks);
    const std::size_t shots = game->Projectiles().Size();
    ASSERT_EQ(shots, blocks);

    SetLiveObjectBudget(kBudget);
    const std::size_t boxes = plat::ShownBoxes().size();
    cEdChara summoned;
    summoned.nControl = 1;
    summoned.nClones = 127;
    const cEdShot params;
    std::int32_t serial = 100;
    for (int summons = 0;
         game->SpawnChara(Stage.CharaList, 320, 320, 1, 0, params, summoned, serial); ++summons)
        ASSERT_LT(summons, 10000) << "the budget never refused a character";
    // The summons ended at the budget, with the memory-error box.
    ASSERT_EQ(plat::ShownBoxes().size(), boxes + 1);
    const std::int64_t charas = static_cast<std::int64_t>(Stage.CharaList.Size()) - 1;
    EXPECT_GT(charas, 0);

    const std::int64_t held = static_cast<std::int64_t>(blocks * plat::kLargePageBytes);
    const std::int64_t live =
        static_cast<std::int64_t>(shots) * LiveObjectBytes(LiveKind::Projectile);
    std::printf(
        "[ figures ] %zu shots (%lld bytes of weight) keep %lld MiB of the store; %lld "
        "characters then take %lld MiB of the %lld MiB budget\n",
        shots, static_cast<long long>(live), static_cast<long long>(held >> 20),
        static_cast<long long>(charas),
        static_cast<long long>(charas * LiveObjectBytes(LiveKind::Chara) >> 20),
        static_cast<long long>(kBudget >> 20));
    EXPECT_LE(held + charas * LiveObjectBytes(LiveKind::Chara),
              kBudget + static_cast<std::int64_t>(plat::kLargePageBytes));
}

}  // namespace
