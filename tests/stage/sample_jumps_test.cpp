// The jumps the sample game asks for, each swept frame by frame: right held from the start of
// play, button 1 pressed (and held for a full jump) at one take-off frame after another; the
// frames whose jump clears the obstacle form the take-off window, which must be wide enough
// for a person's press to fall inside it. The stages are played in this process, one attempt
// after another from a fresh set-up, so that a sweep costs frames, not player starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/input.h"
#include "gen/project.h"
#include "gen/sample_stages.h"
#include "platform/os/host_path.h"
#include "scene/scene_fixture.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/files/stage_load.h"
#include "stage/play/stage_state.h"

namespace {

constexpr std::uint16_t kButton1 = 1;
// A person's jump: the button held for half a second, long enough for the highest jump and
// let go before the landing.
constexpr int kJumpHold = 30;
// 200 ms of the 60 frames a second.
constexpr int kLeastWindow = 12;
// A person's reaction, give or take: 100 ms.
constexpr int kReactionFrames = 6;

// A jump the story or a challenge stage cannot be cleared without: the gap (spikes or a pit)
// at the stage's `column`, one block wide; `before` names the jumps of the same stage that
// come first, by their rows in the table.
struct RequiredJump {
    const char* name;
    const char* stage;
    int column;
    std::vector<int> before;
};

constexpr double ColumnLeft(int column) {
    return (column + 10) * 32.0;
}

const std::vector<RequiredJump>& Jumps() {
    static const std::vector<RequiredJump> jumps = {
        {"forest-1 spikes", "data\\stg4\\forest-1.stg4", gen::kForestSpikeColumn, {}},
        {"forest-1 pit", "data\\stg4\\forest-1.stg4", gen::kForestPitColumn, {0}},
        {"forest-2 spikes", "data\\stg4\\forest-2.stg4", gen::kForest2SpikeColumn, {}},
        {"forest-2 pit", "data\\stg4\\forest-2.stg4", gen::kForest2PitColumn, {2}},
        {"cave spikes", "data\\stg4\\cave.stg4", gen::kCaveSpikeColumn, {}},
        {"challenge 2 pit", "data\\stg4\\c02-1.stg4", gen::kChallengePitColumn, {}},
    };
    return jumps;
}

class SampleJumps : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        ASSERT_TRUE(OpenDisplay(kDD32Window));
        std::string error;
        gen::ProjectOptions options;
        options.data = true;
        ASSERT_TRUE(gen::MakeProject("project", options, &error)) << error;
        std::filesystem::current_path("project");
        plat::ClearPathCache();
        OpenReportLog("Report.txt");
        CreateDataFolders();
        SceneMgr.m_nScene = SCENE_GAME;
        SceneMgr.m_nPlayMode = PLAYMODE_FREE;
        SceneMgr.PrepareScene(SCENE_GAME);
        game = lpGame;
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override { TearDownWorld(); }

    static cHeroActor& Hero() { return Stage.Player[0]; }

    // A fresh set-up of the loaded stage, playing.
    bool Start() {
        EdStage = loaded;
        EdStageWork = loadedWork;
        game->SetStage(0, 1);
        if (game->SetStageFailed()) return false;
        game->m_nState = GAMESTATE_PLAY;
        return true;
    }

    // One frame with the direction `dir` and button 1 held or not; false once the hero dies
    // or the play ends.
    bool Step(std::uint16_t dir, bool jump) {
        InputList[0].wButton = jump ? kButton1 : 0;
        InputList[0].wDir = dir;
        game->PlayFrame();
        return !Hero().m_bDying && game->m_nState == GAMESTATE_PLAY;
    }

    // One attempt: right held, button 1 held for kJumpHold frames from each frame of
    // `takeOffs`; true when the hero, after the last take-off, stands on the ground beyond
    // the gap at `column` before it dies or the time for the jump runs out.
    bool Clears(const std::vector<int>& takeOffs, int column) {
        if (!Start()) return false;
        const double beyond = ColumnLeft(column + 1);
        const int end = takeOffs.back() + 4 * kJumpHold;
        for (int frame = 1; frame <= end; ++frame) {
            bool held = false;
            for (int t : takeOffs) held = held || (frame >= t && frame < t + kJumpHold);
            if (!Step(kDirRight, held)) return false;
            if (frame > takeOffs.back() && Hero().m_dX >= beyond && Hero().m_bAirborne == 0 &&
                Hero().m_bJumping == 0)
                return true;
        }
        return false;
    }

    // The hero walks 2.5 dots a frame from its start: the frame its box would reach the
    // obstacle, and the first of the sweep, 80 frames before it (more than a jump's length)
    // and after the earlier jumps.
    static int ReachFrame(const RequiredJump& jump) {
        return static_cast<int>((ColumnLeft(jump.column) - 16 - Hero().m_dX) / 2.5) + 1;
    }
    int SweepStart(const RequiredJump& jump, const std::vector<int>& earlier) {
        if (!Start()) return 0;
        return std::max(earlier.empty() ? 1 : earlier.back() + kJumpHold, ReachFrame(jump) - 80);
    }

    // Loads a stage for the attempts that follow.
    bool Load(const char* stageFile) {
        if (LoadStageForPlay(stageFile, 1, &EdStage) != 1) {
            ADD_FAILURE() << stageFile << " not loaded";
            return false;
        }
        // Words that hold the game still change no jump; they are left out here, where no
        // window thread serves the wait they start.
        for (cEdStage* stage : {&EdStage, &EdStageWork}) {
            auto& charas = stage->vecChara;
            charas.erase(std::remove_if(charas.begin(), charas.end(),
                                        [](const cEdChara& c) { return c.strName == "Hermit"; }),
                         charas.end());
        }
        loaded = EdStage;
        loadedWork = EdStageWork;
        return Start();
    }

    // The take-off frames of `jump` whose jump clears the obstacle, the stage's earlier
    // jumps taken at `earlier`.
    std::vector<int> Window(const RequiredJump& jump, const std::vector<int>& earlier) {
        if (!Load(jump.stage)) return {};
        const int reach = ReachFrame(jump);
        std::vector<int> cleared;
        for (int t = SweepStart(jump, earlier); t <= reach + 2; ++t) {
            std::vector<int> takeOffs = earlier;
            takeOffs.push_back(t);
            if (Clears(takeOffs, jump.column)) cleared.push_back(t);
        }
        return cleared;
    }

    cGameScene* game = nullptr;
    cEdStage loaded, loadedWork;
};

// Every window is one run of frames (a press a little later never clears where an earlier
// and a later one fail) at least kLeastWindow frames wide, and does not reach back to the
// start of the sweep: the jump still asks for a press at the right moment.
TEST_F(SampleJumps, EveryRequiredJumpAllowsTwelveFramesOfTakeOff) {
    std::vector<std::vector<int>> windows;
    for (const RequiredJump& jump : Jumps()) {
        SCOPED_TRACE(jump.name);
        std::vector<int> earlier;
        for (int b : jump.before) {
            ASSERT_FALSE(windows[b].empty());
            earlier.push_back(windows[b][windows[b].size() / 2]);
        }
        const std::vector<int> window = Window(jump, earlier);
        windows.push_back(window);
        ASSERT_FALSE(window.empty()) << "no take-off clears it";
        const int width = static_cast<int>(window.size());
        std::printf("%-18s take-off frames %d-%d: %d frames\n", jump.name, window.front(),
                    window.back(), width);
        EXPECT_EQ(window.back() - window.front() + 1, width) << "the window has holes";
        EXPECT_GE(width, kLeastWindow);
        EXPECT_GT(window.front(), SweepStart(jump, earlier)) << "any early press clears it";
        // A simulated person, not a measured one: ten tries, each pressing at the middle of
        // the window give or take up to 100 ms (6 frames) of reaction time, at random.
        std::mt19937 seeds(static_cast<unsigned>(windows.size()));
        int made = 0;
        for (int seed = 0; seed < 10; ++seed) {
            std::uniform_int_distribution<int> jitter(-kReactionFrames, kReactionFrames);
            const int press = window[window.size() / 2] + jitter(seeds);
            made += press >= window.front() && press <= window.back();
        }
        std::printf("%-18s simulated tries at the middle +-100 ms: %d of 10 clear\n", jump.name,
                    made);
        EXPECT_GE(made, 9);
    }
}

// Challenge 3's ledge is higher than a jump from the floor rises: no take-off of a walk to the
// right stands the hero on it. From the step behind his start it is in reach: left and a jump
// put him on the step, right and a jump from there on the ledge, and right held carries him
// along it over the yellow gem and the coin, which he takes, and down to the floor beyond.
TEST_F(SampleJumps, ChallengeThreesLedgeIsClimbedFromTheStepForTheGemAndTheCoin) {
    ASSERT_TRUE(Load("data\\stg4\\c03-1.stg4"));
    const double ledgeLeft = ColumnLeft(gen::kChallengeLedgeFirst);
    const double ledgeRight = ColumnLeft(gen::kChallengeLedgeLast + 1);
    const double floorY = Hero().m_dY;
    // Standing on the blocks between `left` and `right`, `rise` dots higher than the floor
    // (give or take the dot that the hero sinks into what he stands on from frame to frame).
    auto standsAbove = [&](double left, double right, double rise) {
        return Hero().m_bAirborne == 0 && Hero().m_dX >= left && Hero().m_dX < right &&
               std::abs(floorY - Hero().m_dY - rise) < 1.0;
    };
    auto onLedge = [&] { return standsAbove(ledgeLeft, ledgeRight, 64.0); };

    // From the floor: every take-off until the hero has walked under the whole ledge.
    const int walkUnder = static_cast<int>((ledgeRight - Hero().m_dX) / 2.5) + 1;
    for (int t = 1; t <= walkUnder; ++t) {
        ASSERT_TRUE(Start());
        bool reached = false;
        for (int frame = 1; frame <= t + 4 * kJumpHold && !reached && Hero().m_dX < ledgeRight;
             ++frame) {
            ASSERT_TRUE(Step(kDirRight, frame >= t && frame < t + kJumpHold)) << "take-off " << t;
            reached = onLedge();
        }
        EXPECT_FALSE(reached) << "a jump from the floor at frame " << t << " reached the ledge";
    }

    // From the step.
    ASSERT_TRUE(Start());
    std::vector<ObjectId> onIt;
    for (cItemObject& item : Stage.ItemList)
        if (item.m_dX > ledgeLeft && item.m_dX < ledgeRight) onIt.push_back(item.Id());
    ASSERT_EQ(onIt.size(), 2u) << "the gem and the coin lie on the ledge";
    // Left into the step, then left with a jump; then right with a jump.
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(Step(kDirLeft, false));
    for (int frame = 0; frame < 2 * kJumpHold; ++frame)
        ASSERT_TRUE(Step(kDirLeft, frame < kJumpHold));
    const double stepLeft = ColumnLeft(gen::kChallengeStepColumn);
    ASSERT_TRUE(standsAbove(stepLeft, stepLeft + 32, 32.0)) << "not on the step";
    for (int frame = 0; frame < 2 * kJumpHold; ++frame)
        ASSERT_TRUE(Step(kDirRight, frame < kJumpHold));
    ASSERT_TRUE(onLedge()) << "not on the ledge";
    auto downBeyond = [&] {
        return Hero().m_dX >= ledgeRight && std::abs(Hero().m_dY - floorY) < 1.0;
    };
    for (int frame = 0; frame < 400 && !downBeyond(); ++frame) ASSERT_TRUE(Step(kDirRight, false));
    EXPECT_TRUE(downBeyond()) << "not down on the floor beyond the ledge";
    for (ObjectId id : onIt) EXPECT_EQ(Stage.ItemList.Find(id), nullptr) << "left on the ledge";
}

}  // namespace
