// The repair of a loaded stage's damaged values: every kind brought back to its default (or
// held to its range) with one report-log line per kind, sound values left alone.
#include "stage/files/stage_value_repair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "base/log.h"
#include "support/temp_dir.h"

namespace {

// Reads the whole report log in binary mode, so line endings are counted exactly as they were
// written; if the file cannot be opened the result is empty.
std::string ReportText() {
    std::ifstream in("Report.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts only '\n' characters, so a last line without a newline is not counted; the tests compare
// counts taken before and after a repair, never absolute counts.
int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// A command with a move record of the given turn factor, carrying a flow of one more.
cEdCommand MoveCommand(double turn, double nestedTurn) {
    cEdCommand cmd;
    cmd.nCmdType = 2;
    cEdMove::Create(cmd.spMove);
    cmd.spMove->fTurnFactor = turn;
    // The nested flow holds one command with its own move record, so the repair has to recurse
    // into a command's flows to reach it; only the outer command gets a command type.
    cEdFlow nested;
    cEdCommand inner;
    cEdMove::Create(inner.spMove);
    inner.spMove->fTurnFactor = nestedTurn;
    nested.vecCommand.push_back(inner);
    cmd.vecFlow.push_back(nested);
    return cmd;
}

class StageValueRepair : public ::testing::Test {
protected:
    // Every case starts from one character whose flow has a key condition holding a single state
    // and a move command with a nested move; the same character goes into both the palette and the
    // stage's list, and one item carries its own move command.
    void SetUp() override {
        ASSERT_TRUE(OpenReportLog("Report.txt"));
        stage.SetDefaults();
        stage.SetGameSpeed(10);
        cEdChara chara;
        cEdFlow flow;
        flow.vecKeyCondition.push_back(cEdKeyCondition());
        // Clearing first leaves exactly one stored state, which is fewer than the 19 the repair
        // expects, so this key condition counts as damaged unless a test pads it.
        flow.vecKeyCondition[0].vecKeyState.Clear();
        flow.vecKeyCondition[0].vecKeyState.push_back(1);
        // Turn factors of 0.5 and 2.0 (and 0.25 and 3.0 for the item) are sound, so only values a
        // test overwrites get repaired.
        flow.vecCommand.push_back(MoveCommand(0.5, 2.0));
        chara.vecFlow.push_back(flow);
        stage.vecCharaPalette.push_back(chara);
        stage.vecChara.push_back(chara);
        cEdItem item;
        item.vecItemCommand.push_back(MoveCommand(0.25, 3.0));
        stage.vecItem.push_back(item);
    }

    TempDir dir;
    cEdStage stage;
};

TEST_F(StageValueRepair, SoundStageIsLeftAsItIs) {
    stage.dGravity = -999999;  // odd, but within range
    stage.nLevel = 19;
    // Padding both copies to 19 states makes their key conditions sound, so nothing at all is left
    // for the repair to count.
    stage.vecChara[0].vecFlow[0].vecKeyCondition[0].vecKeyState.resize(19, 0);
    stage.vecCharaPalette.back().vecFlow[0].vecKeyCondition[0].vecKeyState.resize(19, 0);
    // Captured before the call, so an equal text afterwards shows that a repair finding nothing
    // writes no report line.
    const std::string before = ReportText();
    EXPECT_EQ(RepairDamagedStageValues(stage), 0);
    EXPECT_EQ(ReportText(), before);
    EXPECT_EQ(stage.dGravity, -999999);
    EXPECT_EQ(stage.speed.nSubSteps, 9);
    EXPECT_EQ(stage.vecItem[0].vecItemCommand[0].spMove->fTurnFactor, 0.25);
}

TEST_F(StageValueRepair, EveryDamagedKindTakesItsDefaultWithOneLine) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    stage.dGravity = nan;
    stage.vecBackground[0].dRateX = inf;
    // -1e300 is finite yet still repaired, so the check goes by range and not only by finiteness;
    // the same holds for the nested turn factor of 1e7.
    stage.vecBackground[0].dRateY = -1e300;
    stage.vecBackground[0].dOffsetX = nan;
    // The level is not reset to a default but held to the top of its range, 100, and counts as one
    // repair.
    stage.nLevel = std::numeric_limits<std::int32_t>::max();
    for (cEdChara* c : {&stage.vecChara[0], &stage.vecCharaPalette.back()}) {
        c->vecFlow[0].vecCommand[0].spMove->fTurnFactor = inf;
        c->vecFlow[0].vecCommand[0].vecFlow[0].vecCommand[0].spMove->fTurnFactor = 1e7;
    }
    // Only the item's nested turn factor is damaged, so its outer 0.25 must survive the pass.
    stage.vecItem[0].vecItemCommand[0].vecFlow[0].vecCommand[0].spMove->fTurnFactor = -inf;

    const int before = Lines(ReportText());
    // gravity, 2 rates, 1 offset, the level, 5 turn factors, 2 key conditions
    EXPECT_EQ(RepairDamagedStageValues(stage), 12);
    // One line each: gravity, rates, offsets, level, turn factors, key conditions.
    EXPECT_EQ(Lines(ReportText()) - before, 6);

    EXPECT_EQ(stage.dGravity, 0.4);
    // The step gravity is derived from the repaired gravity and the new substep count, squared:
    // 0.4 / (100 × 100) = 0.00004.
    EXPECT_EQ(stage.speed.dStepGravity, 0.4 / (100.0 * 100.0));
    EXPECT_EQ(stage.vecBackground[0].dRateX, 0.1);
    EXPECT_EQ(stage.vecBackground[0].dRateY, 0.1);
    EXPECT_EQ(stage.vecBackground[0].dOffsetX, 0);
    EXPECT_EQ(stage.nLevel, 100);
    EXPECT_EQ(stage.speed.nSubSteps, 100);
    for (const cEdChara* c : {&stage.vecChara[0], &stage.vecCharaPalette.back()}) {
        const cEdCommand& cmd = c->vecFlow[0].vecCommand[0];
        EXPECT_EQ(cmd.spMove->fTurnFactor, 1.0);
        EXPECT_EQ(cmd.vecFlow[0].vecCommand[0].spMove->fTurnFactor, 1.0);
        // Both key conditions had one state; the repair pads each to 19 without touching the
        // stored one.
        const auto& states = c->vecFlow[0].vecKeyCondition[0].vecKeyState;
        ASSERT_EQ(states.Size(), 19u);
        EXPECT_EQ(states[0], 1);  // the stored state stays, the rest test nothing
        for (int i = 1; i < 19; ++i) EXPECT_EQ(states[i], 0) << i;
    }
    EXPECT_EQ(stage.vecItem[0].vecItemCommand[0].spMove->fTurnFactor, 0.25);
    EXPECT_EQ(stage.vecItem[0].vecItemCommand[0].vecFlow[0].vecCommand[0].spMove->fTurnFactor, 1.0);
}

TEST_F(StageValueRepair, LevelIsHeldToTheGameSpeedsRange) {
    struct Case {
        std::int32_t level, held, b;
    } cases[] = {{0, 1, 1},       {-5, 1, 1},     {std::numeric_limits<std::int32_t>::min(), 1, 1},
                 {1, 1, 1},       {15, 15, 5},    {20, 20, 20},
                 {100, 100, 100}, {101, 100, 100}};
    // The one fixture stage is reused across cases and only the level changes, so each pass also
    // shows that the substep count follows the held level rather than the stored one: -5 and the
    // minimum both give 1, and 101 gives 100.
    for (const Case& c : cases) {
        stage.nLevel = c.level;
        RepairDamagedStageValues(stage);
        EXPECT_EQ(stage.nLevel, c.held) << c.level;
        EXPECT_EQ(stage.speed.nSubSteps, c.b) << c.level;
    }
}

}  // namespace

namespace {

// A shot command whose volley has the given copies and columns.
cEdCommand ShotCommand(std::int8_t clones, std::int16_t columns) {
    cEdCommand cmd;
    cmd.nCmdType = 11;
    cEdShot::Create(cmd.spShot);
    // The count is the largest value its 8-bit type can hold, to show that the repair leaves it
    // alone.
    cmd.spShot->nCount = 127;
    cmd.spShot->nFormation = 3;
    cmd.spShot->nClonesPerCount = clones;
    cmd.spShot->nFormationParam[1] = columns;
    return cmd;
}

// Volleys past the editor's ranges are held to them wherever the record sits: in the flows
// of the stage's characters (nested too), its items' commands, and the common palette's.
TEST_F(StageValueRepair, VolleysBeyondTheEditorsRangesAreHeldToThem) {
    struct Case {
        std::int8_t clones;
        std::int16_t columns;
        std::int8_t heldClones;
        std::int16_t heldColumns;
        bool repaired;
    } cases[] = {
        {0, 1, 0, 1, false},           {20, 50, 20, 50, false},         {-1, -3, -1, -3, false},
        {21, 50, 20, 50, true},        {20, 51, 20, 50, true},          {127, 32767, 20, 50, true},
        {-128, 32767, -128, 50, true}, {127, -32768, 20, -32768, true},
    };
    // A fresh stage and palette per case keep the repair counts separate; the report log, though,
    // keeps growing across cases, and the final text checks rely on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clones) + " copies, " + std::to_string(c.columns));
        cEdStage s;
        s.SetDefaults();
        cEdChara chara;
        cEdFlow flow;
        flow.vecCommand.push_back(ShotCommand(c.clones, c.columns));
        // The flow is copied into its own command before it is pushed into the character, so the
        // nested copy holds the shot without a further nested flow: exactly one level of nesting.
        flow.vecCommand[0].vecFlow.push_back(flow);  // the same volley nested once more
        chara.vecFlow.push_back(flow);
        s.vecChara.push_back(chara);
        cEdItem item;
        item.vecItemCommand.push_back(ShotCommand(c.clones, c.columns));
        s.vecItem.push_back(item);
        cEdCommonPalette palette;
        palette.vecChara.push_back(chara);
        palette.vecItem.push_back(item);

        const int before = Lines(ReportText());
        // Three shots each for the stage (outer, nested, item) and for the palette (character's
        // outer and nested, item) when a case is damaged; negative copies or columns are left as
        // they are, and only the upper limits apply.
        EXPECT_EQ(RepairDamagedStageValues(s), c.repaired ? 3 : 0);
        EXPECT_EQ(RepairDamagedPaletteValues(palette), c.repaired ? 3 : 0);
        // One line for the stage, one for the palette.
        EXPECT_EQ(Lines(ReportText()) - before, c.repaired ? 2 : 0);
        const cEdCommand& outer = s.vecChara[0].vecFlow[0].vecCommand[0];
        for (const cEdShot* shot : {outer.spShot.get(), outer.vecFlow[0].vecCommand[0].spShot.get(),
                                    s.vecItem[0].vecItemCommand[0].spShot.get(),
                                    palette.vecChara.back().vecFlow[0].vecCommand[0].spShot.get(),
                                    palette.vecItem.back().vecItemCommand[0].spShot.get()}) {
            EXPECT_EQ(shot->nClonesPerCount, c.heldClones);
            EXPECT_EQ(shot->nFormationParam[1], c.heldColumns);
            EXPECT_EQ(shot->nCount, 127);  // the count's own type keeps it in range
        }
    }
    // Checked once after the loop because the lines from every damaged case pile up in the same
    // log.
    EXPECT_NE(ReportText().find(
                  "stage: 3 volleys beyond the editor's ranges, held to 20 copies and 50 columns"),
              std::string::npos)
        << ReportText();
    EXPECT_NE(ReportText().find("common palette: 3 volleys beyond"), std::string::npos);
}

}  // namespace
