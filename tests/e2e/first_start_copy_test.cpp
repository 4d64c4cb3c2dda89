// The first start's copy of `default` into `data`, as a game unpacked from an archive may
// make it: a `default` that is a link to a folder outside the game folder gets the failure
// box and leaves no `data` and no half copy, nothing outside read into it; a `default` that
// holds a gibibyte-sized sparse file is copied taking no more room than the source, quickly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/cp932.h"
#include "player_harness.h"
#include "support/outside_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 20;  // CPU time each run may spend (WaitForChild)
constexpr off_t kGiB = off_t{1} << 30;

bool NoCopyLeft(const std::string& root) {
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().filename().string().rfind("data.", 0) == 0) return false;
    }
    return true;
}

// A project without `data`: the first start asks to make it from `default`.
::testing::AssertionResult MakeFirstStart(PlayerProject& project) {
    ::testing::AssertionResult made = project.Make(kDD32Window);
    if (made) fs::remove_all(project.Path("data"));
    return made;
}

PlayerRun FirstStartRun() {
    PlayerRun run;
    run.script = {"box yes"};
    run.quitAfter = 5;
    return run;
}

TEST(FirstStartCopy, ADefaultThatLeadsOutGetsTheFailureBoxAndNoHalfCopy) {
    PlayerProject project;
    ASSERT_TRUE(MakeFirstStart(project));
    // The game's `default` is a link to a folder of the user's outside the game folder.
    const std::string outside = project.dir + "/outside";
    fs::rename(project.Path("default"), outside);
    fs::create_directory_symlink(outside, project.Path("default"));
    const auto before = FolderSnapshot(outside);

    const PlayerResult result = project.Run(FirstStartRun(), kSeconds);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 1) << result.reportLog;
    EXPECT_NE(result.boxLog.find(plat::Cp932ToUtf8("「data」フォルダの作成に失敗")),
              std::string::npos)
        << result.boxLog;
    EXPECT_NE(result.reportLog.find(
                  "default : a symbolic link that leads out of the game folder, not followed"),
              std::string::npos)
        << result.reportLog;
    EXPECT_FALSE(fs::exists(project.Path("data")));
    EXPECT_TRUE(NoCopyLeft(project.root));
    EXPECT_EQ(FolderSnapshot(outside), before);
}

TEST(FirstStartCopy, ASparseFileIsCopiedSparse) {
    PlayerProject project;
    ASSERT_TRUE(MakeFirstStart(project));
    const std::string source = project.Path("default/big.dat");
    {
        const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "end", 3, kGiB - 3), 3);
        close(fd);
    }
    const PlayerResult result = project.Run(FirstStartRun(), kSeconds);
    ASSERT_TRUE(result.ended) << "killed: " << kSeconds << " s of CPU time spent, or stuck";
    EXPECT_EQ(result.exitCode, 0) << result.reportLog;
    struct stat original, copy;
    ASSERT_EQ(stat(source.c_str(), &original), 0);
    ASSERT_EQ(stat(project.Path("data/big.dat").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, kGiB);
    EXPECT_LE(copy.st_blocks, original.st_blocks) << "the copy takes more room than its source";
    EXPECT_TRUE(fs::is_regular_file(project.Path("data/System.dat")));
    EXPECT_TRUE(NoCopyLeft(project.root));
}

}  // namespace
