// Two copies of the sample game in folders whose names differ only in case ("project" and
// "Project"): a stage named by its absolute path in the other copy is played from that copy,
// never from the current one's file of the same name. The copy "Project" holds another stage
// under the name cave.stg4, so which file was played shows in the state log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player_harness.h"
#include "state_log_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 100;

// The state lines of a direct play of `stage` started in the folder `root`.
std::vector<std::string> Play(PlayerProject& project, const std::string& root,
                              const std::string& stage, const std::string& log) {
    project.root = root;
    PlayerRun run;
    run.stage = stage;
    run.quitAfter = kFrames;
    run.stateLog = log;
    const PlayerResult result = project.Run(run);
    EXPECT_TRUE(result.ended) << stage;
    EXPECT_EQ(result.exitCode, 0) << stage;
    std::vector<std::string> lines;
    for (const e2e::StateLine& line : e2e::ParseStateLog(PlayerProject::ReadFile(log), kFrames))
        lines.push_back(line.text);
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kFrames)) << stage;
    return lines;
}

TEST(CaseFolders, EachCopyPlaysItsOwnStage) {
    PlayerProject project;
    ASSERT_TRUE(project.Make(kD3D32Window));
    const std::string lower = project.root;
    const std::string upper = project.dir + "/Project";
    fs::copy(lower, upper, fs::copy_options::recursive);
    // Another stage of the sample (the forest's second) under the name cave.stg4 in the copy
    // "Project".
    const std::string other = "forest-2.stg4";
    fs::copy_file(upper + "/data/stg4/" + other + "_000", upper + "/data/stg4/cave.stg4_000",
                  fs::copy_options::overwrite_existing);

    // From "project", the cave of "Project" (the other stage), then that stage itself.
    const auto fromLower =
        Play(project, lower, upper + "/data/stg4/cave.stg4", project.dir + "/a.log");
    const auto otherStage = Play(project, lower, "data\\stg4\\" + other, project.dir + "/b.log");
    // From "Project", the cave of "project" (the real cave).
    const auto fromUpper =
        Play(project, upper, lower + "/data/stg4/cave.stg4", project.dir + "/c.log");
    EXPECT_EQ(fromLower, otherStage) << "the copy \"Project\" played its own cave.stg4";
    EXPECT_NE(fromUpper, fromLower) << "the copy \"project\" played its own cave.stg4";
}

}  // namespace
