// The sample's story played from a new game to its end, on the virtual clock with scripted
// keys: the title's new game, four steps to the forest and "take it on"; forest-1 to its goal
// and forest-2 after it (a numbered series), whose end sets the forest's switch and returns
// to the map; there the map menu saves to slot 01 and switches autosave on; six steps to the
// cave, taken on by the confirm button, where a hermit speaks and the goal clears the cave:
// its switch 5 opens the castle, and the map's return writes the slot again. Eight steps on,
// the castle asks by itself; its boss speaks, the hero answers, and shots on button 2 defeat
// the boss, which hands over the crown it carries: the last stage is cleared. Its result
// takes F3 (the story's ranking, a name asked for, then shown), and the result's confirm
// returns to the title. A second start continues from slot 01: the map comes back beside the
// cave with the castle open, and stepping on takes the castle on.
//
// The states of the first run are kept in tests/golden/story_end.states (every tenth frame
// and every change of the game scene's state).
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "data/player/game_progress.h"
#include "data/player/ranking.h"
#include "data/serial/record_io.h"
#include "gen/sample_stages.h"
#include "player_harness.h"
#include "state_log_run.h"
#include "story_slot.h"

namespace {

using namespace e2e;

const DisplayConfig& kConfig = kDD32Window;

// The timetable. The title's new game; four steps right onto the forest, whose question
// opens by itself; "take it on".
constexpr int kNewGame = 20;
constexpr int kToForest = 50;
constexpr int kForestYes = 66;
// Forest-1: right held from the start of play, the spikes and the pit jumped; its result
// left once it may be.
constexpr int kForest1Play = 175;
constexpr int kForest1Spikes = 311;
constexpr int kForest1Pit = 389;
constexpr int kForest1Leave = 890;
// Forest-2, right still held: a jump over the spikes set in the floor, then one over the pit;
// right let go at the clear, so that the hero stands still when the map comes back.
constexpr int kForest2Jump = 1089;
constexpr int kForest2Pit = 1163;
constexpr int kForest2Clear = 1360;
constexpr int kForest2Leave = 1575;
// On the map again: the map menu, save to slot 01, autosave on, back to the map.
constexpr int kMapMenu = 1640;
// Six steps to the cave, its question on the confirm button, "take it on".
constexpr int kToCave = 1760;
constexpr int kCaveAsk = 1800;
// The cave: right held from the start of play (the hermit's words hold the game for a
// while), the spikes jumped; right let go at the clear.
constexpr int kCavePlay = 1908;
constexpr int kCaveSpikes = 2194;
constexpr int kCaveClear = 2239;
constexpr int kCaveLeave = 2454;
// Eight steps to the castle, whose question opens by itself; "take it on".
constexpr int kToCastle = 2510;
constexpr int kCastleYes = 2560;
// The castle: the talk holds the game until about here; then a shot every ten frames.
constexpr int kFirstShot = 2910;
constexpr int kLastShot = 3190;
// The result: F3 enters the ranking (the name dialog, then the ranking shown until button
// 1), and button 1 leaves the result for the title.
constexpr int kRanking = 3330;
constexpr int kRankingSeen = 3400;
constexpr int kEndingLeave = 3460;
constexpr int kRunFrames = 3620;
// The name typed into the ranking's dialog, over the prefilled "aaa" of a new game.
constexpr const char* kRankName = "ace";

// Frames captured: the title, the map, each stage, the messages, the ranking, the result
// and the title at the end.
constexpr int kShotTitle = 15;
constexpr int kShotMap = 45;
constexpr int kShotForest1 = 300;
constexpr int kShotForest2 = 1100;
constexpr int kShotMapMenu = 1712;
constexpr int kShotCaveQuestion = 1806;
constexpr int kShotHermit = 1960;
constexpr int kShotBackFromCave = 2505;
constexpr int kShotCastleQuestion = 2555;
constexpr int kShotBossTalk = 2700;
constexpr int kShotHeroTalk = 2850;
constexpr int kShotFight = 2990;
constexpr int kShotRanking = 3340;
constexpr int kShotResult = 3420;
constexpr int kShotEnd = 3600;

void Press(std::vector<std::string>& script, int frame, const char* key, int hold = 1) {
    script.push_back("@" + std::to_string(frame) + " key " + key + " down");
    script.push_back("@" + std::to_string(frame + hold) + " key " + key + " up");
}

void Hold(std::vector<std::string>& script, int from, int to, const char* key) {
    script.push_back("@" + std::to_string(from) + " key " + key + " down");
    script.push_back("@" + std::to_string(to) + " key " + key + " up");
}

void Steps(std::vector<std::string>& script, int from, int count) {
    for (int i = 0; i < count; ++i) Press(script, from + 4 * i, kRight);
}

std::vector<std::string> StoryScript() {
    std::vector<std::string> s;
    Press(s, kNewGame, kConfirm);
    Steps(s, kToForest, 4);
    Press(s, kForestYes, kUp);
    Press(s, kForestYes + 4, kConfirm);
    Hold(s, kForest1Play, kForest2Clear, kRight);
    Hold(s, kForest1Spikes, kForest1Spikes + 30, kConfirm);
    Hold(s, kForest1Pit, kForest1Pit + 30, kConfirm);
    Press(s, kForest1Leave, kConfirm, 2);
    Hold(s, kForest2Jump, kForest2Jump + 30, kConfirm);
    Hold(s, kForest2Pit, kForest2Pit + 30, kConfirm);
    Press(s, kForest2Leave, kConfirm, 2);
    // The map menu: save, slot 01, "yes"; back to the menu; autosave, "on"; back to the map.
    Press(s, kMapMenu, kCancel);
    Press(s, kMapMenu + 30, kConfirm);
    Press(s, kMapMenu + 35, kConfirm);
    Press(s, kMapMenu + 40, kUp);
    Press(s, kMapMenu + 45, kConfirm);
    Press(s, kMapMenu + 50, kCancel);
    Press(s, kMapMenu + 55, kDown);
    Press(s, kMapMenu + 60, kConfirm);
    Press(s, kMapMenu + 65, kUp);
    Press(s, kMapMenu + 70, kConfirm);
    Press(s, kMapMenu + 80, kCancel);
    Steps(s, kToCave, 6);
    Press(s, kCaveAsk, kConfirm);
    Press(s, kCaveAsk + 4, kUp);
    Press(s, kCaveAsk + 8, kConfirm);
    Hold(s, kCavePlay, kCaveClear, kRight);
    Hold(s, kCaveSpikes, kCaveSpikes + 30, kConfirm);
    Press(s, kCaveLeave, kConfirm);
    Steps(s, kToCastle, 8);
    Press(s, kCastleYes, kUp);
    Press(s, kCastleYes + 6, kConfirm);
    for (int f = kFirstShot; f <= kLastShot; f += 10) Press(s, f, kCancel);
    Press(s, kRanking, kF3, 4);
    // The field takes three characters at most and puts its text back when an edit would
    // go beyond them, so the name typed is one of three.
    s.push_back(std::string("dialog name ok text=") + kRankName);
    Press(s, kRankingSeen, kConfirm, 2);
    Press(s, kEndingLeave, kConfirm, 2);
    return s;
}

// Pixels of two frames that differ in a rectangle.
int PixelsApart(const Frame& a, const Frame& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += (a.At(x, y) | 0xFF000000u) != (b.At(x, y) | 0xFF000000u);
    return n;
}

struct StoryRun {
    PlayerResult first, second;
    std::vector<StateLine> lines, continued;
    std::vector<Frame> frames;
    GameProgress slot;
    bool slotRead = false;
    RankSet ranking;
    int rankingLoaded = 0;
    Frame continuedMap;
};

constexpr int kShots[] = {kShotTitle,          kShotMap,          kShotForest1,  kShotForest2,
                          kShotMapMenu,        kShotCaveQuestion, kShotHermit,   kShotBackFromCave,
                          kShotCastleQuestion, kShotBossTalk,     kShotHeroTalk, kShotFight,
                          kShotRanking,        kShotResult,       kShotEnd};

// The second start: the title's continue, slot 01; the map, then the step onto the castle
// and "take it on".
constexpr int kContinuedMap = 75;
constexpr int kContinuedSteps = 90;
constexpr int kContinuedRun = 330;

StoryRun PlayTheStory() {
    StoryRun out;
    PlayerProject project;
    EXPECT_TRUE(project.Make(kConfig));
    PlayerRun run;
    run.script = StoryScript();
    run.quitAfter = kRunFrames;
    run.capture.assign(std::begin(kShots), std::end(kShots));
    run.stateLog = project.Path("state.log");
    out.first = project.Run(run, 120);
    EXPECT_TRUE(out.first.ended);
    EXPECT_EQ(out.first.exitCode, 0) << out.first.errorLog;
    out.lines = ParseStateLog(PlayerProject::ReadFile(run.stateLog), kRunFrames);
    for (int shot : kShots) out.frames.push_back(project.Captured(shot));
    out.slot = ReadSlot(project, &out.slotRead);
    const std::string rkg = PlayerProject::ReadFile(project.Path("user_data/story/castle.rkg"));
    RecordReader reader = RecordReader::FromBytes({rkg.begin(), rkg.end()});
    out.rankingLoaded = rkg.empty() ? 0 : LoadRankingRecord(out.ranking, reader);
    PlayerRun again;
    std::filesystem::remove(project.Path("state.log"));
    again.script.clear();
    Press(again.script, kNewGame, kDown);
    Press(again.script, kNewGame + 5, kConfirm);
    Press(again.script, kNewGame + 10, kConfirm);
    Steps(again.script, kContinuedSteps, 8);
    Press(again.script, kContinuedSteps + 50, kUp);
    Press(again.script, kContinuedSteps + 56, kConfirm);
    again.quitAfter = kContinuedRun;
    again.capture = {kContinuedMap};
    again.stateLog = project.Path("state.log");
    out.second = project.Run(again, 120);
    EXPECT_TRUE(out.second.ended);
    EXPECT_EQ(out.second.exitCode, 0) << out.second.errorLog;
    out.continued = ParseStateLog(PlayerProject::ReadFile(again.stateLog), kContinuedRun);
    out.continuedMap = project.Captured(kContinuedMap);
    return out;
}

class StoryEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run_ = new StoryRun(PlayTheStory()); }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(run_->lines.empty()); }
    static const Frame& Shot(int frame) {
        for (std::size_t i = 0; i < std::size(kShots); ++i)
            if (kShots[i] == frame) return run_->frames[i];
        return run_->frames[0];
    }
    static inline StoryRun* run_ = nullptr;
};

// The stages were entered in the story's order, each cleared once: four result screens,
// none of them the continue menu's; the last ends the game scene for the title.
TEST_F(StoryEnd, FourStagesAreClearedInTurnAndNoLifeIsLost) {
    std::vector<int> results;
    int previous = -1;
    for (const StateLine& l : run_->lines) {
        if (l.state == kStateResult && previous != kStateResult) results.push_back(l.frame);
        EXPECT_NE(l.state, 5) << "the continue menu: " << l.text;
        EXPECT_EQ(l.dying, 0) << l.text;
        previous = l.state;
    }
    ASSERT_EQ(results.size(), 4u);
    EXPECT_LT(results[0], kForest1Leave);
    EXPECT_GT(results[1], kForest1Leave);
    EXPECT_LT(results[1], kForest2Leave);
    EXPECT_GT(results[2], kCavePlay);
    EXPECT_LT(results[2], kCaveLeave);
    EXPECT_GT(results[3], kFirstShot);
    EXPECT_LT(results[3], kRanking);
    // After the castle's result the game scene leaves, and no stage follows.
    EXPECT_EQ(run_->lines.back().state, -1) << run_->lines.back().text;
    EXPECT_LT(run_->lines.back().frame, kEndingLeave + 20);
}

// The slot was written by the autosave on the way back from the cave: the hero on the cave's
// node, switch 5 (the castle) and the forest's switch on, the castle's not.
TEST_F(StoryEnd, TheSlotHoldsTheCaveClearedAndTheCastleOpen) {
    ASSERT_TRUE(run_->slotRead);
    EXPECT_EQ(run_->slot.m_nMapX, 12);
    EXPECT_EQ(run_->slot.m_nMapY, 7);
    EXPECT_EQ(run_->slot.m_vecSwitch[gen::kCastleSwitch], 1);
    EXPECT_EQ(run_->slot.m_vecSwitch[1], 1);
    EXPECT_EQ(run_->slot.m_vecSwitch[3], 0);
    EXPECT_NE(run_->slot.m_bAutoSave, 0);
}

// The castle's clear entered the story ranking under the name given in the dialog, in every
// table the story keeps, and under no other name.
TEST_F(StoryEnd, TheLastStageEntersTheStoryRanking) {
    EXPECT_NE(
        run_->first.boxLog.find(std::string("dialog name \"\" -> ok text=") + kRankName + " = 1"),
        std::string::npos)
        << run_->first.boxLog;
    ASSERT_EQ(run_->rankingLoaded, 1);
    int entries = 0;
    for (const RankEntry& e : run_->ranking.m_vecTable[0].m_vecEntry) entries += e.m_bValid;
    EXPECT_EQ(entries, 1);
    for (const RankTable& table : run_->ranking.m_vecTable)
        for (const RankEntry& e : table.m_vecEntry) {
            if (e.m_bValid) {
                EXPECT_EQ(e.m_strName, kRankName);
            }
        }
}

// The run ends at the title: the frame at the end shows the title's menu as the first did.
TEST_F(StoryEnd, TheEndingReturnsToTheTitle) {
    const Frame& first = Shot(kShotTitle);
    const Frame& last = Shot(kShotEnd);
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(last.width, 640);
    // The menu's items (the cursor beside them aside).
    EXPECT_EQ(PixelsApart(first, last, 192, 240, 448, 464), 0);
    // The result screen is not the title.
    EXPECT_GT(PixelsApart(first, Shot(kShotResult), 192, 240, 448, 464), 1000);
}

// The talks are drawn: the hermit's and the boss's words change the screen above them from
// the frames before and after them.
TEST_F(StoryEnd, TheMessagesAreShownInTheCharactersMouths) {
    const Frame& boss = Shot(kShotBossTalk);
    const Frame& hero = Shot(kShotHeroTalk);
    const Frame& fight = Shot(kShotFight);
    ASSERT_EQ(fight.width, 640);
    // Above the boss (column 14) while it speaks, above the hero (column 4) while he answers.
    EXPECT_GT(PixelsApart(boss, fight, 384, 312, 560, 352), 200);
    EXPECT_GT(PixelsApart(hero, fight, 64, 360, 224, 386), 100);
}

TEST_F(StoryEnd, TheStatesAreTheKeptOnes) {
    std::vector<StateLine> kept;
    int previous = -2;
    for (const StateLine& l : run_->lines) {
        if (l.frame % 10 == 0 || l.state != previous) kept.push_back(l);
        previous = l.state;
    }
    ExpectGoldenStates("story_end.states", kept, kRunFrames);
}

// Continued from slot 01, the map comes back as the cave's clear left it: the hero on the
// cave's node and the castle open where a signpost stood before; stepping on takes the
// castle on, and its stage starts.
TEST_F(StoryEnd, ContinuingFromTheSlotResumesBesideTheOpenCastle) {
    const Frame& back = Shot(kShotBackFromCave);
    const Frame& before = Shot(kShotCaveQuestion);
    ASSERT_EQ(run_->continuedMap.width, 640);
    ASSERT_EQ(back.width, 640);
    // Everything but the lives box in the corner and the hero's cell (his step's pose).
    EXPECT_EQ(PixelsApart(run_->continuedMap, back, 0, 40, 640, 224), 0);
    EXPECT_EQ(PixelsApart(run_->continuedMap, back, 0, 256, 640, 480), 0);
    EXPECT_EQ(PixelsApart(run_->continuedMap, back, 0, 224, 288, 256), 0);
    EXPECT_EQ(PixelsApart(run_->continuedMap, back, 320, 224, 640, 256), 0);
    // The castle's cell, eight cells east of the hero: a signpost before the cave's clear.
    EXPECT_GT(PixelsApart(back, before, 544, 224, 576, 256), 100);
    ASSERT_FALSE(run_->continued.empty()) << "the castle was not entered";
    bool played = false;
    for (const StateLine& l : run_->continued) played = played || l.state == kStatePlay;
    EXPECT_TRUE(played);
}

}  // namespace
