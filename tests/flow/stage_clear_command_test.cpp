// ステージクリア: where the story goes next, the world-map position and the hero's start at
// the next stage, and the stage result its entry stores.
#include "flow/stage_clear_command.h"

#include <gtest/gtest.h>

#include <string>

#include "command_world.h"
#include "data/project/world_map.h"
#include "platform/os/cp932.h"

namespace {

using namespace cmdtest;

constexpr int kParams = 9;

class StageClear : public CommandWorld {
protected:
    // Each value set here is one the cases trace through. Series index 4 makes the next stage 5
    // and a path clear 4. The 20 by 15 map caps positions at 19 and 14. The next stage -7 and the
    // base "old" are never expected, so a case that fails to overwrite them shows up.
    void SetUp() override {
        CommandWorld::SetUp();
        Progress.m_nSeriesIndex = 4;
        EdWorldMap.nWidth = 20;
        EdWorldMap.nHeight = 15;
        lpGame->SetNextStage(-7);
        lpGame->SetNextStageBase("old");
    }
    // Runs the command through the command table's entry, as a flow would.
    void Run(cEdCommand& cmd) {
        // The instance points at the test's own command, so any rewrite of its text stays visible
        // to the caller.
        cCommandInstance ci;
        ci.m_pCmd = &cmd;
        StageClearEntry(Hero(), ci);
    }
};

TEST_F(StageClear, WhereToGo) {
    struct Case {
        int goal, number;
        const char* text;
        int next;
        const char* base;
        const char* textAfter;
    };
    // The next-stage goal gives series index 4 plus 1, which is 5. By number takes parameter 1,
    // which is 9. A path gives index 4, cuts the text after its last dot to form the base, and
    // writes that base back into the text; "plain" has no dot and gains one. The world goal gives
    // stage 0, an empty base, and untouched text.
    const Case cases[] = {
        {kClearNextStage, 9, "", 5, "", ""},
        {kClearByNumber, 9, "", 9, "", ""},
        {kClearByPath, 9, "data\\stg4\\forest.stg4", 4, "data\\stg4\\forest.",
         "data\\stg4\\forest."},
        // Run again on its rewritten text, it stays.
        {kClearByPath, 9, "data\\stg4\\forest.", 4, "data\\stg4\\forest.", "data\\stg4\\forest."},
        {kClearByPath, 9, "plain", 4, "plain.", "plain."},
        {kClearWorld, 9, "x.stg4", 0, "", "x.stg4"},
        // Out of range: as the next stage.
        {4, 9, "", 5, "", ""},
        {-1, 9, "", 5, "", ""},
    };
    for (const Case& c : cases) {
        cEdCommand cmd = Cmd(kStageClear, {c.goal, c.number}, kParams);
        cmd.strText = c.text;
        // The result is cleared before each run, so each case has to set it to 1 itself.
        lpGame->SetStageResult(0);
        Run(cmd);
        EXPECT_EQ(lpGame->StageResult(), 1) << c.goal << " " << c.text;
        EXPECT_EQ(lpGame->NextStage(), c.next) << c.goal << " " << c.text;
        EXPECT_EQ(lpGame->NextStageBase(), c.base) << c.goal << " " << c.text;
        EXPECT_EQ(cmd.strText, c.textAfter) << c.goal << " " << c.text;
    }
    // None of these texts, including "plain", is treated as an invalid stage file.
    EXPECT_TRUE(plat::ShownBoxes().empty());
}

TEST_F(StageClear, AnEmptyPathShowsTheBoxAndStillClears) {
    cEdCommand cmd = Cmd(kStageClear, {kClearByPath}, kParams);
    Run(cmd);
    EXPECT_EQ(lpGame->StageResult(), 1);
    // The path branch still takes the series index as the next stage even though the file is
    // rejected.
    EXPECT_EQ(lpGame->NextStage(), 4);
    EXPECT_EQ(lpGame->NextStageBase(), "");
    const auto boxes = plat::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box holds UTF-8 text, and the check turns it into CP932 before comparing it with the
    // literal.
    EXPECT_EQ(plat::Utf8ToCp932(boxes.back().text),
              "ステージファイル  が不正です。\nステージファイルとして認識できません。");
}

TEST_F(StageClear, WorldMapPositionIsLoweredToTheMap) {
    struct Case {
        int x, y, mapX, mapY;
    };
    // Positions past the map's last cell, 19 by 14, drop to that cell, so 20, 15 and 999 all
    // become 19 and 14. Negative values pass through unchanged.
    const Case cases[] = {
        {3, 4, 3, 4}, {19, 14, 19, 14}, {20, 15, 19, 14}, {999, 999, 19, 14}, {-5, -1, -5, -1}};
    for (const Case& c : cases) {
        // The facing is set to 3 before each run, so the expected 0 proves the command reset it.
        Progress.m_nMapFacing = 3;
        // Parameter 2 is the position flag, and parameters 3 and 4 are x and y.
        cEdCommand cmd = Cmd(kStageClear, {kClearNextStage, 0, 1, c.x, c.y}, kParams);
        Run(cmd);
        EXPECT_EQ(Progress.m_nMapX, c.mapX) << c.x;
        EXPECT_EQ(Progress.m_nMapY, c.mapY) << c.y;
        EXPECT_EQ(Progress.m_nMapFacing, 0);
    }
    // Without its flag the position stays.
    Progress.m_nMapX = 7;
    cEdCommand cmd = Cmd(kStageClear, {kClearNextStage, 0, 0, 1, 1}, kParams);
    Run(cmd);
    EXPECT_EQ(Progress.m_nMapX, 7);
}

TEST_F(StageClear, StartAtTheNextStageWithTheFacingAsAtTheClear) {
    struct Case {
        int facing, heroRight, stored;
    };
    // Facing 0 and 1 are stored as given. Facing 2 copies whether the hero faces right, so 1 gives
    // 1 and 0 gives 0.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 1}, {2, 0, 0}};
    for (const Case& c : cases) {
        Hero().m_bFacingRight = c.heroRight;
        cEdCommand cmd =
            Cmd(kStageClear, {kClearNextStage, 0, 0, 0, 0, 1, 12, 3, c.facing}, kParams);
        Run(cmd);
        EXPECT_EQ(Progress.m_bWarpPos, 1);
        EXPECT_EQ(Progress.m_nWarpX, 12);
        EXPECT_EQ(Progress.m_nWarpY, 3);
        EXPECT_EQ(Progress.m_nWarpDir, c.stored) << c.facing << " " << c.heroRight;
    }
    // Leaving parameter 5 at zero clears the flag that the earlier cases set.
    cEdCommand off = Cmd(kStageClear, {kClearNextStage}, kParams);
    Run(off);
    EXPECT_EQ(Progress.m_bWarpPos, 0);
}

// A flow's stage clear ends the play frame the way a clear does: the result is stored, and
// the hero's pass reports it.
TEST_F(StageClear, AFlowOfTheHeroClearsTheStage) {
    // Stage clear by number with 3 as the hero's only flow command.
    Install(Hero(), {Flow(kFlowOnly, {Cmd(kStageClear, {kClearByNumber, 3}, kParams)})});
    SetCommandContext(&Hero(), nullptr, nullptr);
    // The flow is started before the pass, and the context names the hero as the acting actor.
    Hero().m_vecFlow[0].Start(Hero());
    Hero().RunFlowInstances(0, 0);
    EXPECT_EQ(lpGame->StageResult(), 1);
    EXPECT_EQ(lpGame->NextStage(), 3);
}

}  // namespace
