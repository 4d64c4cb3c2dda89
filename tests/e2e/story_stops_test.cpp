// The sample played by a hero who dawdles: from a new game to the ending, and each challenge
// stage, with the hero standing still for ten seconds before and after every required jump
// and beside every goal, while the other characters go on moving (forest-2's golem patrols
// through its goal). The stages must still be cleared, in turn, without a life lost.
//
// The jumps are taken at the middle of their take-off windows (the sweep of
// tests/stage/sample_jumps_test.cpp), counted in frames of walking from the start of play:
// right held from the first frame, a take-off at walking frame t clears the obstacle as in
// that sweep, whatever stops came before.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gen/sample_stages.h"
#include "player_harness.h"
#include "state_log_run.h"

namespace {

using namespace e2e;

const DisplayConfig& kConfig = kDD32Window;

constexpr int kStop = 600;  // ten seconds
constexpr int kJumpHold = 30;
// A stop before a jump this many walking frames before its take-off; after it, this many
// after the take-off (the jump has landed by then).
constexpr int kLeadFrames = 20;
constexpr int kLandedFrames = 42;
// Beside a goal: the hero's box this far short of the goal's, out of its reach (2 half
// blocks between the centres).
constexpr int kShortOfGoal = 64;

// The middle of each take-off window, in walking frames from the start of play (the windows
// the sweep finds: forest-1 123-146 and 200-223, forest-2 85-108 and 162-185, the cave
// 123-145, challenge 2 59-82).
constexpr int kForest1Spikes = 134;
constexpr int kForest1Pit = 211;
constexpr int kForest2Spikes = 96;
constexpr int kForest2Pit = 173;
constexpr int kCaveSpikes = 134;
constexpr int kChallengePit = 70;

// Walking frames from the hero's start at column 2 to beside the goal at `column`.
constexpr int ToGoal(int column) {
    return ((column - 2) * 32 - kShortOfGoal) * 2 / 5;
}

void Press(std::vector<std::string>& script, int frame, const char* key, int hold = 1) {
    script.push_back("@" + std::to_string(frame) + " key " + key + " down");
    script.push_back("@" + std::to_string(frame + hold) + " key " + key + " up");
}

void Steps(std::vector<std::string>& script, int from, int count) {
    for (int i = 0; i < count; ++i) Press(script, from + 4 * i, kRight);
}

// The walk through one stage: right held in runs, stops between them, jumps; `frame` is the
// script frame of the stage's first walking frame.
class Course {
public:
    explicit Course(int firstFrame) : frame_(firstFrame) {}

    // Walks on until `frames` walking frames have been made since the start of play.
    void WalkTo(int frames) {
        const int n = frames - walked_;
        if (n <= 0) return;
        if (!walks_.empty() && walks_.back().second == frame_)
            walks_.back().second += n;
        else
            walks_.emplace_back(frame_, frame_ + n);
        frame_ += n;
        walked_ += n;
    }
    void Stop() { frame_ += kStop; }
    // A jump taken at walking frame `takeOff`, with a stop before and after it.
    void Jump(int takeOff) {
        WalkTo(takeOff - 1 - kLeadFrames);
        Stop();
        WalkTo(takeOff - 1);
        jumps_.push_back(frame_);
        WalkTo(takeOff - 1 + kLandedFrames);
        Stop();
    }
    // A stop beside the goal at `column`, then on into its reach: the frame by which the
    // stage is cleared, with room to spare.
    int Goal(int column) {
        WalkTo(ToGoal(column));
        Stop();
        WalkTo(ToGoal(column) + 60);
        return frame_;
    }
    void Write(std::vector<std::string>& script) const {
        for (auto [from, to] : walks_) {
            script.push_back("@" + std::to_string(from) + " key " + kRight + " down");
            script.push_back("@" + std::to_string(to) + " key " + kRight + " up");
        }
        for (int f : jumps_) Press(script, f, kConfirm, kJumpHold);
    }

private:
    int frame_;
    int walked_ = 0;
    std::vector<std::pair<int, int>> walks_;
    std::vector<int> jumps_;
};

// --- The story ---

// The title's new game, four steps to the forest, "take it on"; forest-1's play reads its
// first walking frame in frame kForest1Walk.
constexpr int kNewGame = 20;
constexpr int kToForest = 50;
constexpr int kForestYes = 66;
constexpr int kForest1Walk = 176;
// From a stage's clear to the confirm that leaves its result, and from there to the next
// stage's first walking frame (forest-2 follows forest-1 by itself).
constexpr int kResultShown = 300;
constexpr int kNextStageWalk = 100;
// Back on the map after forest-2: six steps to the cave, its question on the confirm
// button, "take it on"; the cave's first walking frame (the hermit's words, which hold the
// game while right is held, counted in).
constexpr int kMapBack = 120;
constexpr int kCaveAskAfterSteps = 40;
constexpr int kCaveWalkAfterAsk = 257;
// After the cave: eight steps to the castle, its question by itself, "take it on", the talk,
// then a shot every ten frames; the result left for the title.
constexpr int kCastleStepsAfterLeave = 56;
constexpr int kCastleYesAfterSteps = 50;
constexpr int kFirstShotAfterYes = 350;
constexpr int kShots = 29;
constexpr int kEndAfterYes = 840;
constexpr int kRunAfterYes = 1000;

struct Story {
    std::vector<std::string> script;
    int frames = 0;
};

Story StopAndGoStory() {
    Story story;
    std::vector<std::string>& s = story.script;
    Press(s, kNewGame, kConfirm);
    Steps(s, kToForest, 4);
    Press(s, kForestYes, kUp);
    Press(s, kForestYes + 4, kConfirm);

    Course forest1(kForest1Walk);
    forest1.Jump(kForest1Spikes);
    forest1.Jump(kForest1Pit);
    const int leave1 = forest1.Goal(gen::kForestGoalColumn) + kResultShown;
    forest1.Write(s);
    Press(s, leave1, kConfirm, 2);

    Course forest2(leave1 + kNextStageWalk);
    forest2.Jump(kForest2Spikes);
    forest2.Jump(kForest2Pit);
    const int leave2 = forest2.Goal(gen::kForest2GoalColumn) + kResultShown;
    forest2.Write(s);
    Press(s, leave2, kConfirm, 2);

    const int toCave = leave2 + kMapBack;
    Steps(s, toCave, 6);
    const int caveAsk = toCave + kCaveAskAfterSteps;
    Press(s, caveAsk, kConfirm);
    Press(s, caveAsk + 4, kUp);
    Press(s, caveAsk + 8, kConfirm);
    Course cave(caveAsk + kCaveWalkAfterAsk);
    cave.Jump(kCaveSpikes);
    const int caveLeave = cave.Goal(gen::kCaveGoalColumn) + kResultShown;
    cave.Write(s);
    // Right held from the start of the cave's play, through the hermit's words: the course
    // counts its walking from where they end.
    s.push_back("@" + std::to_string(caveAsk + 108) + " key " + kRight + " down");
    Press(s, caveLeave, kConfirm);

    const int toCastle = caveLeave + kCastleStepsAfterLeave;
    Steps(s, toCastle, 8);
    const int castleYes = toCastle + kCastleYesAfterSteps;
    Press(s, castleYes, kUp);
    Press(s, castleYes + 6, kConfirm);
    for (int i = 0; i < kShots; ++i) Press(s, castleYes + kFirstShotAfterYes + 10 * i, kCancel);
    Press(s, castleYes + kEndAfterYes, kConfirm, 2);
    story.frames = castleYes + kRunAfterYes;
    return story;
}

// The results shown, in order of the frames they began, and the lives lost on the way.
struct Outcome {
    std::vector<int> results;
    int deaths = 0;
    int lastState = 0;
};

Outcome Read(const std::vector<StateLine>& lines) {
    Outcome out;
    int previous = -1;
    bool dying = false;
    for (const StateLine& l : lines) {
        if (l.state == kStateResult && previous != kStateResult) out.results.push_back(l.frame);
        if (l.dying && !dying) ++out.deaths;
        dying = l.dying != 0;
        previous = l.state;
    }
    if (!lines.empty()) out.lastState = lines.back().state;
    return out;
}

TEST(StoryStops, AHeroWhoStopsAtEveryJumpAndGoalStillReachesTheEnding) {
    const Story story = StopAndGoStory();
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    PlayerRun run;
    run.script = story.script;
    run.quitAfter = story.frames;
    run.stateLog = project.Path("state.log");
    const PlayerResult result = project.Run(run, 300);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.errorLog;
    const Outcome out = Read(ParseStateLog(PlayerProject::ReadFile(run.stateLog), story.frames));
    // Forest-1, forest-2, the cave and the castle, each cleared once; the castle's result
    // ends the game scene for the title.
    EXPECT_EQ(out.results.size(), 4u);
    EXPECT_EQ(out.deaths, 0);
    EXPECT_EQ(out.lastState, -1);
}

// --- The challenge stages, each played directly ---

struct Challenge {
    int number;
    bool pit;  // challenge 2's pit to jump
};

class ChallengeStops : public ::testing::TestWithParam<Challenge> {};

// Direct play begins in frame 91; the hero's first walking frame is 92.
constexpr int kChallengeWalk = 92;

TEST_P(ChallengeStops, AHeroWhoStopsAtTheJumpAndTheGoalStillClears) {
    const Challenge& c = GetParam();
    Course course(kChallengeWalk);
    if (c.pit) course.Jump(kChallengePit);
    const int end = course.Goal(gen::kChallengeGoalColumn);
    std::vector<std::string> script;
    course.Write(script);
    const std::string stage = "data\\stg4\\c0" + std::to_string(c.number) + "-1.stg4";
    const StageRun run = PlayStage(kConfig, stage, end + 60, script);
    const Outcome out = Read(run.lines);
    ASSERT_EQ(out.results.size(), 1u) << stage;
    EXPECT_LT(out.results[0], end) << stage;
    EXPECT_EQ(out.deaths, 0) << stage;
}

INSTANTIATE_TEST_SUITE_P(Each, ChallengeStops,
                         ::testing::Values(Challenge{1, false}, Challenge{2, true},
                                           Challenge{3, false}),
                         [](const auto& info) { return "c0" + std::to_string(info.param.number); });

}  // namespace
