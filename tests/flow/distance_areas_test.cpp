// Whether the stage holds a distance area to draw, as kept between frames, against the walk
// over every character's conditions: characters come and go, are reset from records, get
// flows installed, inserted and removed, in random order; most steps change nothing, so that
// the kept answer serves often, and both answers (areas and none) occur.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "command_world.h"
#include "flow/conditions.h"
#include "flow/flow_install.h"

namespace cmdtest {
namespace {

class DistanceAreaHolders : public CommandWorld {};

// A condition of a random kind; a distance one is shown always, only in a direct play, or
// never.
cEdCondition RandomCondition(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    cEdCondition condition;
    condition.nKind = static_cast<std::int8_t>(pick(0, 3) == 0 ? kCondDistance : pick(1, 6));
    condition.nSubject = static_cast<std::int8_t>(pick(0, 2));
    return condition;
}

// Mostly flows and records without conditions, as in a crowd.
void RandomConditions(CheckedVector<cEdCondition>& list, std::mt19937& rng) {
    list.Clear();
    if (std::uniform_int_distribution<int>(0, 5)(rng) != 0) return;
    for (int i = std::uniform_int_distribution<int>(1, 2)(rng); i > 0; --i)
        list.push_back(RandomCondition(rng));
}

CheckedVector<cEdFlow> RandomFlows(std::mt19937& rng) {
    CheckedVector<cEdFlow> flows;
    for (int i = std::uniform_int_distribution<int>(0, 2)(rng); i > 0; --i) {
        cEdFlow flow = Flow(kFlowOnly, {Cmd(kWait, {}, 0, 1)}, 1 + i);
        RandomConditions(flow.vecCondition, rng);
        flows.push_back(flow);
    }
    return flows;
}

TEST_F(DistanceAreaHolders, TheKeptAnswerIsTheWalksWhateverHappensToTheCharacters) {
    std::mt19937 rng(8086);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<ObjectId> ids;
    int holding = 0, none = 0;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int what = pick(0, 11);
        cCharaActor* chara =
            ids.empty() ? nullptr
                        : Stage.CharaList.Find(ids[pick(0, static_cast<int>(ids.size()) - 1)]);
        if (what == 0 && ids.size() < 12) {
            // A new character from a record, as placed or summoned.
            cEdChara record;
            RandomConditions(record.vecCondition, rng);
            record.vecFlow = RandomFlows(rng);
            cCharaActor& added = Stage.CharaList.Add();
            ResetActor(added, &record, 0, 0, 0);
            ASSERT_NE(InstallFlows(added, added.m_Chara.vecFlow, 0, -1), kInstallFailed);
            ids.push_back(added.Id());
        } else if (what == 1 && chara) {
            Stage.CharaList.Remove(chara->Id());
            std::erase(ids, chara->Id());
        } else if (what == 2 && chara) {
            // Reset from another record in place.
            cEdChara record;
            RandomConditions(record.vecCondition, rng);
            ResetActor(*chara, &record, 0, 0, 0);
        } else if (what == 3 && chara) {
            CheckedVector<cEdFlow> flows = RandomFlows(rng);
            ASSERT_NE(InstallFlows(*chara, flows, pick(0, 1), pick(-1, 2)), kInstallFailed);
        } else if (what == 4 && chara && !chara->m_vecFlow.empty()) {
            chara->RemoveFlow(pick(0, static_cast<int>(chara->m_vecFlow.Size()) - 1));
        } else if (what == 5 && chara) {
            chara->RemoveFlowsById(0);
        }
        // Otherwise a frame in which nothing changed.
        const bool fresh = StageHoldsDrawnAreasAfresh();
        ASSERT_EQ(StageHoldsDrawnAreas(), fresh);
        (fresh ? holding : none) += 1;
    }
    EXPECT_GT(holding, 500);
    EXPECT_GT(none, 500);
}

TEST_F(DistanceAreaHolders, OnlyADistanceConditionThatMayShowCounts) {
    cCharaActor& chara = AddChara(1, 0, 0);
    const struct {
        int kind, display;
        bool counts;
    } cases[] = {
        {kCondDistance, 0, false},     {kCondDistance, 1, true},      {kCondDistance, 2, true},
        {kCondDistance - 1, 1, false}, {kCondDistance + 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.display);
        cEdCondition condition;
        condition.nKind = static_cast<std::int8_t>(c.kind);
        condition.nSubject = static_cast<std::int8_t>(c.display);
        // Among the appearance conditions, and among a flow's.
        chara.m_Chara.vecCondition.Clear();
        chara.m_Chara.vecFlow.Clear();
        chara.m_Chara.vecCondition.push_back(condition);
        EXPECT_EQ(CharaHoldsDrawnArea(chara), c.counts);
        chara.m_Chara.vecCondition.Clear();
        cEdFlow flow;
        flow.vecCondition.push_back(cEdCondition{});
        flow.vecCondition.push_back(condition);
        chara.m_Chara.vecFlow.push_back(flow);
        EXPECT_EQ(CharaHoldsDrawnArea(chara), c.counts);
    }
}

}  // namespace
}  // namespace cmdtest
