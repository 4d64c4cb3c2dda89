// The challenge list of the sample game played through, on the virtual clock with scripted
// keys: the title's challenge item opens the list, which holds the sample's three stages
// and nothing below them; each is chosen in turn and played to its goal (a walk past a
// walker, a pit jumped, a walk under a ledge past a flyer), and each result returns to the
// list with the stage marked cleared. The challenge file then holds the three clears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/player/game_progress.h"
#include "data/serial/record_io.h"
#include "gen/sample_stages.h"
#include "player_harness.h"
#include "state_log_run.h"

namespace {

using namespace e2e;

const DisplayConfig& kConfig = kDD32Window;

// The title's cursor two rows down to the challenge item; the list's first row.
constexpr int kToList = 20;
constexpr int kListShot = 60;

// One stage of the list: the frame its row is confirmed (after `downs` rows down from where
// the cursor stands), the frame play begins (right held from then to the clear), the
// frame of its jump (0 for none) and of its result's confirm.
struct Entry {
    int confirm;
    int downs;
    int play;
    int jump;
    int clear;
    int leave;
};
constexpr Entry kEntries[] = {
    {70, 0, 170, 0, 351, 566},
    {630, 1, 730, 802, 911, 1126},
    {1190, 1, 1290, 0, 1531, 1746},
};
constexpr int kEndShot = 1820;
constexpr int kRunFrames = 1830;

void Press(std::vector<std::string>& script, int frame, const char* key) {
    script.push_back("@" + std::to_string(frame) + " key " + key + " down");
    script.push_back("@" + std::to_string(frame + 1) + " key " + key + " up");
}

std::vector<std::string> ChallengeScript() {
    std::vector<std::string> s;
    Press(s, kToList, kDown);
    Press(s, kToList + 4, kDown);
    Press(s, kToList + 8, kConfirm);
    for (const Entry& e : kEntries) {
        for (int i = 0; i < e.downs; ++i) Press(s, e.confirm - 10 + 4 * i, kDown);
        Press(s, e.confirm, kConfirm);
        s.push_back("@" + std::to_string(e.play) + " key " + kRight + " down");
        s.push_back("@" + std::to_string(e.clear) + " key " + kRight + " up");
        if (e.jump) {
            s.push_back("@" + std::to_string(e.jump) + " key " + kConfirm + " down");
            s.push_back("@" + std::to_string(e.jump + 30) + " key " + kConfirm + " up");
        }
        Press(s, e.leave, kConfirm);
    }
    return s;
}

// Pixels of a rectangle that differ from its top-left pixel.
int PixelsUnlike(const Frame& f, int left, int top, int right, int bottom) {
    const std::uint32_t ground = f.At(left, top) | 0xFF000000u;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += (f.At(x, y) | 0xFF000000u) != ground;
    return n;
}

TEST(ChallengeList, EveryEntryOfTheListPlaysToItsClear) {
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    PlayerRun run;
    run.script = ChallengeScript();
    run.quitAfter = kRunFrames;
    run.capture = {kListShot, kEndShot};
    run.stateLog = project.Path("state.log");
    const PlayerResult result = project.Run(run, 120);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.errorLog;
    // No stage was missing: no box was shown.
    EXPECT_EQ(result.boxLog, "");

    // Three plays, each ending in its result, in the list's order, none of them lost.
    const std::vector<StateLine> lines =
        ParseStateLog(PlayerProject::ReadFile(run.stateLog), kRunFrames);
    std::vector<int> results;
    int previous = -1;
    for (const StateLine& l : lines) {
        if (l.state == kStateResult && previous != kStateResult) results.push_back(l.frame);
        EXPECT_EQ(l.dying, 0) << l.text;
        previous = l.state;
    }
    ASSERT_EQ(results.size(), std::size(kEntries));
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_GT(results[i], kEntries[i].play);
        EXPECT_LE(results[i], kEntries[i].clear) << "stage " << i + 1 << " cleared late";
    }

    // The challenge file: the three stages cleared.
    GameProgress saved;
    const std::string bytes =
        PlayerProject::ReadFile(project.Path("user_data/challenge/Challenge.dat"));
    RecordReader reader = RecordReader::FromBytes({bytes.begin(), bytes.end()});
    saved.Load(reader);
    ASSERT_FALSE(bytes.empty());
    ASSERT_GE(saved.m_vecChallenge.Size(), static_cast<std::size_t>(gen::kChallengeStageCount));
    for (int n = 0; n < gen::kChallengeStageCount; ++n)
        EXPECT_EQ(saved.m_vecChallenge[n].m_bCleared, 1) << "stage " << n + 1;

    // The list holds the three rows (from y 160, 32 dots apart) and nothing below them.
    for (int shot : {kListShot, kEndShot}) {
        SCOPED_TRACE(shot);
        const Frame list = project.Captured(shot);
        ASSERT_EQ(list.width, 640);
        for (int row = 0; row < gen::kChallengeStageCount; ++row)
            EXPECT_GT(PixelsUnlike(list, 64, 160 + 32 * row, 320, 192 + 32 * row), 100);
        EXPECT_EQ(PixelsUnlike(list, 8, 160 + 32 * gen::kChallengeStageCount, 632, 472), 0);
    }
}

}  // namespace
