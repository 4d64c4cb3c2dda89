// The stage's tune across a lost life, in a game scene made anew on the way from the map: the
// set-up of the first attempt asks for the tune (a request that equals the last one sent, at
// the same mix moment, is not sent again, and the field that tells the set-up which stage
// tune plays is written only where a request is served), and the continue menu's retry keeps
// it playing instead of starting it again. On the virtual clock with scripted keys: a new
// game, four steps onto the forest (given the stage tune here), "take it on", right held
// into the pit, then "continue".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/window_requests.h"
#include "first_run_timetable.h"
#include "gen/sample_sounds.h"
#include "player_harness.h"
#include "stage_tune.h"
#include "state_log_run.h"

namespace {

using namespace e2e;

const DisplayConfig& kConfig = kDD32Window;

// The first run (first_run_timetable.h): the spikes jumped, the pit not; at the continue
// menu its first item, "continue", is chosen.
using namespace e2e::first_run;
constexpr int kRetry = kContinueMenu + 10;
constexpr int kRunFrames = kRetry + 200;

std::vector<std::string> Script() {
    std::vector<std::string> lines;
    const auto press = [&](int frame, const char* key) {
        lines.push_back("@" + std::to_string(frame) + " key " + key + " down");
        lines.push_back("@" + std::to_string(frame + 1) + " key " + key + " up");
    };
    press(kNewGame, kConfirm);
    for (int i = 0; i < 4; ++i) press(kFirstStep + 4 * i, kRight);
    press(kFirstStep + 16, kUp);  // "take it on"
    press(kTakeItOn, kConfirm);
    lines.push_back("@" + std::to_string(kPlayFrom) + " key " + kRight + " down");
    lines.push_back("@" + std::to_string(kSpikeJump) + " key " + kConfirm + " down");
    lines.push_back("@" + std::to_string(kSpikeJump + 30) + " key " + kConfirm + " up");
    lines.push_back("@" + std::to_string(kReleaseRight) + " key " + kRight + " up");
    press(kRetry, kConfirm);
    return lines;
}

std::vector<std::size_t> Where(const std::string& log, const std::string& line) {
    std::vector<std::size_t> at;
    for (std::size_t p = log.find(line); p != std::string::npos; p = log.find(line, p + 1))
        at.push_back(p);
    return at;
}

TEST(StageMusic, ARetryInANewGameSceneKeepsTheTunePlaying) {
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    // The sample's forest is silent: here it plays the stage tune, looped.
    ASSERT_TRUE(GiveStageATune(project, "data/stg4/forest-1.stg4_001", gen::kStageMusic));
    PlayerRun run;
    run.script = Script();
    run.quitAfter = kRunFrames;
    run.stateLog = project.Path("state.log");
    const PlayerResult result = project.Run(run, 120);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.errorLog;

    // The hero went down in the forest, and the retry played the stage again.
    const std::vector<StateLine> lines =
        ParseStateLog(PlayerProject::ReadFile(run.stateLog), kRunFrames);
    int menu = 0, playedAgain = 0;
    for (const StateLine& l : lines) {
        if (!menu && l.state == 5) menu = l.frame;
        if (menu && !playedAgain && l.state == kStatePlay) playedAgain = l.frame;
    }
    ASSERT_EQ(menu, kContinueMenu) << "the continue menu moved: pin kContinueMenu";
    ASSERT_NE(playedAgain, 0) << "the retry did not play the stage again";

    // Every stage-music request served is logged: one at the first attempt's set-up, none at
    // the retry's (a request there would start the tune from its beginning).
    const std::string tune = "PlayBGM " + std::to_string(kBgmStageMusic) + " ";
    const std::vector<std::size_t> served = Where(result.errorLog, tune);
    const std::vector<std::size_t> lost = Where(result.errorLog, "Dead 2");
    ASSERT_EQ(lost.size(), 1u) << result.errorLog;
    ASSERT_EQ(served.size(), 1u) << result.errorLog;
    EXPECT_LT(served[0], lost[0]);
    EXPECT_EQ(result.errorLog.compare(served[0], tune.size() + 1,
                                      tune + std::to_string(gen::kStageMusic)),
              0)
        << result.errorLog;
}

}  // namespace
