// The first start's copy of `default` into `data`, as a game unpacked from an archive may
// make it: a `default` that is a link to a folder outside the game folder gets the failure
// box and leaves no `data` and no half copy, nothing outside read into it; a `default` that
// holds a gibibyte-sized sparse file is copied taking no more room than the source, quickly;
// a link inside `default` to stages kept elsewhere in the game folder is copied as they are.
// A long copy (a slow disk, K4_FAIL=default_copy_slow) ends soon after a close signal,
// leaving nothing; one that a kill cut short leaves its folder, which the next start removes.
// Where /proc is not mounted the copy is made all the same; and a planted copy folder far
// deeper than any copy, met with a small stack and few open files, neither crashes the start
// nor holds it long. However many copy folders were planted, a start spends at most a second
// on all of them, and the next start goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/cp932.h"
#include "platform/os/race_point.h"
#include "platform/os/tree_removal.h"
#include "player_harness.h"
#include "support/child_process.h"
#include "support/folder_chain.h"
#include "support/outside_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 20;  // CPU time each run may spend (WaitForChild)
constexpr off_t kGiB = off_t{1} << 30;

// The copy folders beside `data`.
std::vector<std::string> CopiesLeft(const std::string& root) {
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().filename().string().rfind("data.", 0) == 0)
            copies.push_back(entry.path().string());
    }
    return copies;
}

bool NoCopyLeft(const std::string& root) {
    return CopiesLeft(root).empty();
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

TEST(FirstStartCopy, ALinkToStagesKeptInsideTheGameFolderIsCopiedAsTheStages) {
    PlayerProject project;
    ASSERT_TRUE(MakeFirstStart(project));
    fs::create_directory(project.Path("shared"));
    fs::rename(project.Path("default/stg4"), project.Path("shared/stg4"));
    fs::create_directory_symlink("../shared/stg4", project.Path("default/stg4"));

    const PlayerResult result = project.Run(FirstStartRun(), kSeconds);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog;
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(project.Path("data/stg4"))));
    // The same files with the same content below either folder (start-up then makes
    // data/stg4/old_ver as well). Only their names are printed: stages are long.
    std::vector<std::string> names;
    std::vector<std::string> differ;
    const std::string shared = project.Path("shared/stg4");
    for (const auto& [entry, what] : FolderSnapshot(shared)) {
        if (what.rfind("file ", 0) != 0) continue;
        const std::string name = entry.substr(shared.size());
        names.push_back(name);
        if (PlayerProject::ReadFile(project.Path("data/stg4") + name) != what.substr(5))
            differ.push_back(name);
    }
    EXPECT_FALSE(names.empty());
    EXPECT_TRUE(differ.empty()) << differ.size() << " files differ, the first " << differ[0];
    EXPECT_EQ(result.reportLog.find("not copied"), std::string::npos) << result.reportLog;
    EXPECT_TRUE(NoCopyLeft(project.root));
}

// A `default` whose copy takes a while: 512 MiB that are nearly all hole, with a byte of
// data every MiB, on a slow disk that takes 10 ms for every piece (about ten seconds).
::testing::AssertionResult MakeLongCopy(PlayerProject& project) {
    ::testing::AssertionResult made = MakeFirstStart(project);
    if (!made) return made;
    const int fd =
        open(project.Path("default/big.dat").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return ::testing::AssertionFailure() << "no big.dat";
    constexpr off_t kMiB = off_t{1} << 20;
    bool written = true;
    for (off_t at = 0; at < 512 * kMiB; at += kMiB)
        written = written && pwrite(fd, "d", 1, at) == 1;
    close(fd);
    if (!written) return ::testing::AssertionFailure() << "big.dat not written";
    return ::testing::AssertionSuccess();
}

// Starts the long copy and returns once its file is under way in the copy folder.
pid_t StartLongCopy(PlayerProject& project) {
    PlayerRun run = FirstStartRun();
    run.env = {{"K4_FAIL", "default_copy_slow"}};
    const pid_t child = project.Start(run);
    const std::uint64_t limit = plat::RealMilliseconds() + 60000;
    while (child > 0 && plat::RealMilliseconds() < limit) {
        for (const std::string& copy : CopiesLeft(project.root))
            if (fs::exists(copy + "/big.dat")) return child;
        usleep(1000);
    }
    return child;
}

TEST(FirstStartCopy, ACloseSignalDuringALongCopyStopsItAndTheStartEndsAsAClose) {
    PlayerProject project;
    ASSERT_TRUE(MakeLongCopy(project));
    const pid_t child = StartLongCopy(project);
    ASSERT_GT(child, 0);
    ASSERT_FALSE(NoCopyLeft(project.root)) << "the copy never began";
    kill(child, SIGTERM);
    const std::uint64_t signalled = plat::RealMilliseconds();
    const PlayerResult result = project.Collect(child, kSeconds);
    const std::uint64_t tookMs = plat::RealMilliseconds() - signalled;
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog;
    // The copy left takes about ten seconds; stopped, it ends within a second. Measured
    // generously: a busy machine may keep the process waiting for a while.
    EXPECT_LT(tookMs, 3000u) << "the copy went on after the signal";
    EXPECT_FALSE(fs::exists(project.Path("data")));
    EXPECT_TRUE(NoCopyLeft(project.root));
    for (const char* line : {"default -> data : the copy is stopped by the close and removed\r\n",
                             "Close : SIGTERM (signal 15) asks the program to close\r\n",
                             "Start : ended by the close before the game began\r\n"})
        EXPECT_NE(result.reportLog.find(line), std::string::npos) << result.reportLog;
    EXPECT_EQ(result.boxLog.find(plat::Cp932ToUtf8("「data」フォルダの作成に失敗")),
              std::string::npos)
        << result.boxLog;
}

TEST(FirstStartCopy, ACopyAKillCutShortIsRemovedByTheNextStart) {
    PlayerProject project;
    ASSERT_TRUE(MakeLongCopy(project));
    const pid_t child = StartLongCopy(project);
    ASSERT_GT(child, 0);
    kill(child, SIGKILL);
    const PlayerResult killed = project.Collect(child, kSeconds);
    ASSERT_TRUE(killed.ended);
    EXPECT_EQ(killed.signal, SIGKILL);
    const std::vector<std::string> left = CopiesLeft(project.root);
    ASSERT_EQ(left.size(), 1u) << "the kill left no copy folder";
    const std::string name = fs::path(left[0]).filename().string();

    const PlayerResult next = project.Run(FirstStartRun(), kSeconds);
    ASSERT_TRUE(next.ended);
    EXPECT_EQ(next.exitCode, 0) << next.reportLog;
    EXPECT_TRUE(NoCopyLeft(project.root));
    EXPECT_TRUE(fs::is_regular_file(project.Path("data/big.dat")));
    EXPECT_NE(next.reportLog.find("left-over copy folder removed: " + name + "\r\n"),
              std::string::npos)
        << next.reportLog;
}

TEST(FirstStartCopy, WithoutProcDataIsMadeWithThePermissionsOfDefault) {
    PlayerProject project;
    ASSERT_TRUE(MakeFirstStart(project));
    ASSERT_EQ(chmod(project.Path("default").c_str(), 0751), 0);
    PlayerRun run = FirstStartRun();
    run.childSetUp = [] {
        if (!HideProc()) _exit(kChildSetUpFailed);
    };
    const PlayerResult result = project.Run(run, kSeconds);
    ASSERT_TRUE(result.ended);
    if (result.exitCode == kChildSetUpFailed) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result.exitCode, 0) << result.reportLog;
    struct stat data;
    ASSERT_EQ(stat(project.Path("data").c_str(), &data), 0) << result.reportLog;
    EXPECT_EQ(data.st_mode & 07777, 0751u);
    EXPECT_TRUE(fs::is_regular_file(project.Path("data/System.dat")));
    EXPECT_TRUE(NoCopyLeft(project.root));
}

// The rest of the report log's line that begins with `start`, or "".
std::string LogLineOf(const std::string& log, const std::string& start) {
    const std::size_t at = log.find(start);
    if (at == std::string::npos) return "";
    const std::size_t from = at + start.size();
    return log.substr(from, log.find("\r\n", from) - from);
}

// The parameter: how many files the start may hold open.
class DeepPlantedCopy : public testing::TestWithParam<int> {};

// 20,000 levels with 1 MiB of stack: the start ends as usual, the folder removed or, where the
// time a start gives it is not enough, left for the next start with a line that says so.
TEST_P(DeepPlantedCopy, NeitherCrashesNorHoldsTheStart) {
    PlayerProject project;
    // In memory where the system has it: a disk that discards every freed block at once may
    // take a millisecond per folder removed, and the test's own clean-up removes what is left.
    char pattern[] = "/dev/shm/k4-e2e-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
        fs::remove_all(project.dir);
        project.dir = pattern;
    }
    ASSERT_TRUE(project.Make(kDD32Window));
    const pid_t ended = EndedProcess();
    ASSERT_GT(ended, 0);
    const std::string name = "data.k4tmp-" + std::to_string(ended) + "-abcdef";
    // The project's own clean-up could not take a folder this deep: it goes first, whatever
    // the test found.
    struct RemovedAtTheEnd {
        std::string root, name;
        ~RemovedAtTheEnd() {
            const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            plat::RemoveTreeAt(fd, name.c_str());
            if (fd >= 0) close(fd);
        }
    } planted{project.root, name};
    ASSERT_TRUE(MakeFolderChain(project.Path(name), 20000));
    PlayerRun run;
    run.quitAfter = 5;
    const int files = GetParam();
    run.childSetUp = [files] {
        const rlimit stack{1 << 20, 1 << 20};
        // As many as asked, or as the system lets this process have.
        rlimit open{};
        if (getrlimit(RLIMIT_NOFILE, &open) != 0) _exit(kChildSetUpFailed);
        open.rlim_cur = std::min(static_cast<rlim_t>(files), open.rlim_max);
        if (setrlimit(RLIMIT_STACK, &stack) != 0 || setrlimit(RLIMIT_NOFILE, &open) != 0)
            _exit(kChildSetUpFailed);
    };
    const PlayerResult result = project.Run(run, kSeconds);
    ASSERT_TRUE(result.ended) << "killed: " << kSeconds << " s of CPU time spent, or stuck";
    ASSERT_NE(result.exitCode, kChildSetUpFailed);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog;
    const bool removed = result.reportLog.find("left-over copy folder removed: " + name + "\r\n") !=
                         std::string::npos;
    const bool left =
        LogLineOf(result.reportLog, name + " : ")
            .find(
                " of its entries removed, the rest is left for the next start: "
                "this start's time for left-over copies is spent") != std::string::npos;
    EXPECT_TRUE(removed || left) << result.reportLog;
    EXPECT_EQ(removed, !fs::exists(project.Path(name)));
    // A start that removes it spends well under a second on it; a wide margin for a busy machine.
    EXPECT_LT(result.cpuMs, 8000) << "the removal took far longer than a start may spend";
}

INSTANTIATE_TEST_SUITE_P(OpenFiles, DeepPlantedCopy, testing::Values(30000, 1024));

// Every entry below `folder` and the folder itself; 0 when it is not there.
int EntriesIn(const std::string& folder) {
    if (!fs::exists(fs::symlink_status(folder))) return 0;
    int entries = 1;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) ++entries;
    return entries;
}

// Many planted copy folders on a disk that takes 10 ms of the start's clock for every entry
// removed (a hook at each entry moves the virtual clock on): the start spends at most a second
// on all of them together, the report log says of each it began what became of it and counts
// those it did not begin in one line, and the next start goes on where this one stopped.
TEST(FirstStartCopy, LeftoverCopiesShareOneBoundPerStart) {
    PlayerProject project;
    ASSERT_TRUE(project.Make(kDD32Window));
    const pid_t ended = EndedProcess();
    ASSERT_GT(ended, 0);
    constexpr int kFolders = 50;
    constexpr int kLevels = 10;  // 10 folders and 10 files below each: 21 entries, 210 ms
    constexpr int kEntryMs = 10;
    std::vector<std::string> names;
    for (int i = 0; i < kFolders; ++i) {
        char letters[8];
        std::snprintf(letters, sizeof letters, "x%05d", i);
        names.push_back("data.k4tmp-" + std::to_string(ended) + "-" + letters);
        ASSERT_TRUE(MakeFolderChain(project.Path(names.back()), kLevels, "f.dat"));
    }
    const auto entriesLeft = [&] {
        int left = 0;
        for (const std::string& name : names) left += EntriesIn(project.Path(name));
        return left;
    };
    PlayerRun run;
    run.quitAfter = 5;
    run.childSetUp = [] {
        plat::SetRaceHook([](plat::RacePoint point, int, const char*) {
            if (point == plat::RacePoint::kTreeEntry) plat::StepVirtualClock(kEntryMs);
        });
    };
    int before = entriesLeft();
    ASSERT_EQ(before, kFolders * (1 + 2 * kLevels));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        int present = 0;
        for (const std::string& name : names) present += fs::exists(project.Path(name)) ? 1 : 0;
        const PlayerResult result = project.Run(run, kSeconds);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0) << result.reportLog;
        const int left = entriesLeft();
        EXPECT_LE((before - left) * kEntryMs, 1000)
            << before - left << " entries removed: the start spent more than a second on them";
        EXPECT_GT(before - left, 0) << "the start removed nothing";
        int removed = 0;
        int cut = 0;
        int notReached = 0;
        for (const std::string& name : names) {
            const bool there = fs::exists(project.Path(name));
            const std::string line = LogLineOf(result.reportLog, name + " : ");
            if (result.reportLog.find("left-over copy folder removed: " + name + "\r\n") !=
                std::string::npos) {
                EXPECT_FALSE(there) << name << " said to be removed";
                ++removed;
            } else if (line.find(" entries removed, the rest is left for the next start: this "
                                 "start's time for left-over copies is spent") !=
                       std::string::npos) {
                EXPECT_TRUE(there) << name;
                ++cut;
            } else if (there) {
                // Not begun: no line of its own, however many there are, only the count.
                EXPECT_EQ(line, "") << name;
                ++notReached;
            }
        }
        EXPECT_LE(cut, 1) << result.reportLog;
        EXPECT_GT(notReached, 0) << result.reportLog;
        EXPECT_NE(result.reportLog.find("\r\n" + std::to_string(notReached) +
                                        " more left-over copy folders not removed yet, left for "
                                        "the next start: this start's time for left-over "
                                        "copies is spent\r\n"),
                  std::string::npos)
            << result.reportLog;
        EXPECT_EQ(removed + cut + notReached, present) << result.reportLog;
        before = left;
    }
}

}  // namespace
