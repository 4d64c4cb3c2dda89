// The player's own files in whole runs: a free play begun at the title's free item reads
// the stage's ranking file before it plays, so a cleared and registered play adds its entry
// to the entries already there (also after the stage list showed another stage's tables);
// and a termination signal closes the player in order wherever it is, a save under way
// included, while a second one ends it at once and the next start removes what that left.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/player/game_progress.h"
#include "data/player/option_record.h"
#include "data/player/ranking.h"
#include "player_harness.h"
#include "scene/scene.h"
#include "scene/scene_manager.h"
#include "shell_checks.h"
#include "state_log_run.h"

namespace {

using namespace shell_checks;

const DisplayConfig& kConfig = kDD32Window;

constexpr int kKeyDown = 0x28;
constexpr int kKeyRight = 0x27;
constexpr int kKeyConfirm = 0x5A;  // Z, button 1
constexpr int kKeyCancel = 0x58;   // X, button 2
constexpr int kKeyF3 = 0x72;

std::string Key(int frame, int vk, bool down) {
    char line[64];
    std::snprintf(line, sizeof line, "@%d key 0x%02X %s", frame, vk, down ? "down" : "up");
    return line;
}

void Press(std::vector<std::string>& script, int frame, int vk) {
    script.push_back(Key(frame, vk, true));
    script.push_back(Key(frame + 2, vk, false));
}

// forest-2 (the last stage of its series, so its clear enters the rankings) played to its
// goal from the frame play begins: right held, button 1 over the spikes set in the floor and
// over the pit; the result (after the extra-life notices) takes F3 kF3After frames after play
// began.
constexpr int kF3After = 427;
void PlayForest2ToItsGoal(std::vector<std::string>& script, int play) {
    script.push_back(Key(play, kKeyRight, true));
    for (int jump : {97, 171}) {
        script.push_back(Key(play + jump, kKeyConfirm, true));
        script.push_back(Key(play + jump + 30, kKeyConfirm, false));
    }
}

// Five entries in every table, spread so that a new value can rank between them.
RankSet FiveEntriesPerTable(const char* who) {
    RankSet set;
    for (int t = 0; t < kRankTables; ++t)
        for (int i = 0; i < 5; ++i) {
            const std::int32_t value =
                t == kRankTableClearTime ? 1000 + 20000 * i : 9000 - 2000 * i;
            set.m_vecTable[t].Add(std::string(who) + std::to_string(i), value);
        }
    return set;
}

// The free play of forest-2: from the title's free item (after `before`, the keys that first
// visit the stage list, when given), the goal, F3 on the result and the name "new".
struct FreePlayCase {
    const char* name;
    std::vector<std::string> before;  // keys before the title's free item
    int freeItemAt;                   // the frame the title's cursor starts down to the item
    int downs;                        // downs from where the cursor stands to the free item
    int play;                         // the frame play begins
};

class FreePlayRanking : public ::testing::TestWithParam<FreePlayCase> {};

TEST_P(FreePlayRanking, AClearedFreePlayAddsItsEntryToTheStagesFile) {
    const FreePlayCase& c = GetParam();
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    const RankSet stored = FiveEntriesPerTable("old");
    std::filesystem::create_directories(project.Path("user_data/free"));
    std::filesystem::create_directories(project.Path("user_data/challenge"));
    RankSet toStore = stored;
    ASSERT_EQ(toStore.SaveToFile(project.Path("user_data/free/forest-2.rkg")), 1);
    // Another stage's tables, which the stage list shows (challenge mode, stage c01).
    RankSet other = FiveEntriesPerTable("c01-");
    ASSERT_EQ(other.SaveToFile(project.Path("user_data/challenge/c01.rkg")), 1);
    const std::string c01 = PlayerProject::ReadFile(project.Path("user_data/challenge/c01.rkg"));

    PlayerRun run;
    run.script = c.before;
    for (int i = 0; i < c.downs; ++i) Press(run.script, c.freeItemAt + 4 * i, kKeyDown);
    Press(run.script, c.freeItemAt + 4 * c.downs + 4, kKeyConfirm);
    run.script.push_back("dialog open data\\stg4\\forest-2.stg4_000");
    PlayForest2ToItsGoal(run.script, c.play);
    run.script.push_back(Key(c.play + kF3After, kKeyF3, true));
    run.script.push_back(Key(c.play + kF3After + 4, kKeyF3, false));
    run.script.push_back("dialog name ok text=new");
    run.quitAfter = c.play + kF3After + 90;
    run.stateLog = project.Path("state.log");
    const PlayerResult result = project.Run(run);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.errorLog;
    EXPECT_NE(result.boxLog.find("dialog name \"\" -> ok text=new"), std::string::npos)
        << result.boxLog;
    EXPECT_EQ(result.reportLog.find("not saved"), std::string::npos) << result.reportLog;

    RankSet saved;
    const std::string bytes = PlayerProject::ReadFile(project.Path("user_data/free/forest-2.rkg"));
    RecordReader reader = RecordReader::FromBytes({bytes.begin(), bytes.end()});
    ASSERT_EQ(LoadRankingRecord(saved, reader), 1);
    // Each table is the stored one with the new entry added at its place (when the play's
    // value ranked there): every old entry is still there, in its order.
    int added = 0;
    for (int t = 0; t < kRankTables; ++t) {
        SCOPED_TRACE("table " + std::to_string(t));
        RankTable expected = stored.m_vecTable[t];
        for (const RankEntry& e : saved.m_vecTable[t].m_vecEntry)
            if (e.m_bValid && e.m_strName == "new") {
                expected.Add("new", e.m_nValue);
                ++added;
            }
        ASSERT_EQ(saved.m_vecTable[t].m_vecEntry.size(), expected.m_vecEntry.size());
        for (std::size_t i = 0; i < expected.m_vecEntry.size(); ++i) {
            EXPECT_EQ(saved.m_vecTable[t].m_vecEntry[i].m_strName, expected.m_vecEntry[i].m_strName)
                << "place " << i;
            EXPECT_EQ(saved.m_vecTable[t].m_vecEntry[i].m_nValue, expected.m_vecEntry[i].m_nValue)
                << "place " << i;
        }
    }
    // Every table took the play: below the old entries, except in the clear time's (lower
    // first), where it leads.
    EXPECT_EQ(added, kRankTables);
    EXPECT_EQ(saved.m_vecTable[kRankTableClearTime].m_vecEntry[0].m_strName, "new");
    EXPECT_EQ(saved.m_vecTable[0].m_vecEntry[5].m_strName, "new");
    // The other stage's file is as it was.
    EXPECT_EQ(PlayerProject::ReadFile(project.Path("user_data/challenge/c01.rkg")), c01);
}

// The title's cursor starts on its first item; the free item is the fourth. Through the
// stage list first: down twice to the challenge item, confirm, the list (which reads c01's
// tables), cancel back to the title, whose cursor is on the challenge item then.
const FreePlayCase kFreePlayCases[] = {
    {"FromTheTitle", {}, 30, 3, 147},
    {"AfterTheStageListShowedAnotherStage",
     {Key(20, kKeyDown, true), Key(22, kKeyDown, false), Key(24, kKeyDown, true),
      Key(26, kKeyDown, false), Key(28, kKeyConfirm, true), Key(30, kKeyConfirm, false),
      Key(70, kKeyCancel, true), Key(72, kKeyCancel, false)},
     110,
     1,
     219},
};

INSTANTIATE_TEST_SUITE_P(Runs, FreePlayRanking, ::testing::ValuesIn(kFreePlayCases),
                         [](const ::testing::TestParamInfo<FreePlayCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
