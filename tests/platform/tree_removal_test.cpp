// Removing a folder tree: of any depth, with a small stack and few descriptors; a removal given
// no time stops and leaves the rest for another try; a folder moved away in the middle of the
// walk stops it before it acts on what the folder's new place holds.
#include "platform/os/tree_removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/race_point.h"
#include "support/child_process.h"
#include "support/folder_chain.h"
#include "support/outside_dir.h"
#include "support/pinned_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the removal of `name` on a thread of `stackBytes` of stack: the outcome, or kFailed
// with error -1 when the thread could not run.
plat::TreeRemoval RemoveOnSmallStack(const char* name, std::size_t stackBytes) {
    struct Job {
        const char* name;
        plat::TreeRemoval result;
    } job{name, {}};
    job.result.outcome = plat::TreeRemoval::kFailed;
    job.result.error = -1;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    const auto body = [](void* arg) -> void* {
        Job* j = static_cast<Job*>(arg);
        j->result = plat::RemoveTreeAt(AT_FDCWD, j->name);
        return nullptr;
    };
    if (pthread_create(&thread, &attr, body, &job) == 0) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    return job.result;
}

// A planted folder far deeper than any copy makes, removed with a stack of 256 KiB and no more
// than 64 descriptors open in the whole process. On a memory file system of the child's own:
// a disk that discards each freed block at once may take a millisecond per folder.
TEST(TreeRemoval, AnyDepthWithASmallStackAndFewDescriptors) {
    TempDir dir;
    const int exit = ExitOfChild([] {
        constexpr int kLevels = 20000;
        const rlimit few{64, 64};
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", ".", "tmpfs", 0, nullptr) != 0)
            return kChildSetUpFailed;
        // The current folder is still the one beneath the new mount: enter the mount.
        const std::string here = fs::current_path().string();
        if (chdir("/") != 0 || chdir(here.c_str()) != 0 || !MakeFolderChain("planted", kLevels) ||
            setrlimit(RLIMIT_NOFILE, &few) != 0)
            return kChildSetUpFailed;
        const plat::TreeRemoval removed = RemoveOnSmallStack("planted", 256 * 1024);
        if (!removed) return 1;
        return access("planted", F_OK) == 0 ? 2 : 0;
    });
    if (exit == kChildSetUpFailed) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(exit, 0) << (exit > 128 ? "the removal crashed" : "the folder was not removed");
}

// A tree deeper than the descriptors the walk keeps open, with files, links and read-only
// folders at every depth: all of it goes, nothing a link leads to.
TEST(TreeRemoval, TakesFilesLinksAndReadOnlyFoldersAtEveryDepth) {
    const OutsideDir outside;
    std::ofstream(outside.path + "/keep.dat") << "outside";
    TempDir dir;
    ASSERT_TRUE(MakeFolderChain("tree", 100, "f.dat"));
    std::string at = "tree";
    for (int i = 0; i < 100; ++i, at += "/d") {
        fs::create_directory_symlink(outside.path, at + "/out");
        fs::create_directory(at + "/e");
        std::ofstream(at + "/e/g.dat") << "g";
    }
    // Read-only from the bottom up, so that each can still be reached to be changed.
    for (std::string path = at; path != "tree"; path.resize(path.size() - 2))
        ASSERT_EQ(chmod(path.c_str(), 0500), 0);
    ASSERT_EQ(chmod("tree", 0500), 0);

    EXPECT_TRUE(plat::RemoveTreeAt(AT_FDCWD, "tree"));
    EXPECT_FALSE(fs::exists(fs::symlink_status("tree")));
    EXPECT_TRUE(fs::exists(outside.path + "/keep.dat"));
    EXPECT_TRUE(plat::RemoveTreeAt(AT_FDCWD, "tree")) << "a folder that is not there is no failure";
}

TEST(TreeRemoval, AWalkGivenNoTimeStopsAndAnotherTryEndsIt) {
    TempDir dir;
    ASSERT_TRUE(MakeFolderChain("tree", 5, "f.dat"));
    const plat::TreeRemoval stopped = plat::RemoveTreeAt(AT_FDCWD, "tree", 0);
    EXPECT_EQ(stopped.outcome, plat::TreeRemoval::kOutOfTime);
    EXPECT_TRUE(fs::exists("tree"));
    EXPECT_TRUE(plat::RemoveTreeAt(AT_FDCWD, "tree", 60000));
    EXPECT_FALSE(fs::exists("tree"));
}

// A folder too wide to list at once is read a piece at a time, each piece removed before the
// next is read: the time given ends its listing too, and every try removes some of it. Here
// every piece takes a second of the program's clock to read, as on a slow disk.
TEST(TreeRemoval, AWideFolderIsReadInPiecesThatTheTimeGivenCuts) {
    TempDir dir;
    constexpr int kFiles = 20000;
    ASSERT_EQ(mkdir("wide", 0755), 0);
    const int wide = open("wide", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(wide, 0);
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05d.dat", i);
        const int fd = openat(wide, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    close(wide);
    const auto entriesLeft = [] {
        if (!fs::exists("wide")) return 0;
        int entries = 1;
        for (auto it = fs::directory_iterator("wide"); it != fs::end(it); ++it) ++entries;
        return entries;
    };
    plat::UseVirtualClock(0x00010000);
    int reads = 0;
    plat::SetRaceHook([&](plat::RacePoint point, int, const char*) {
        if (point != plat::RacePoint::kTreeListing) return;
        ++reads;
        plat::StepVirtualClock(1000);
    });
    int left = entriesLeft();
    int tries = 0;
    while (left > 0 && tries < 200 && !testing::Test::HasFailure()) {
        ++tries;
        reads = 0;
        const plat::TreeRemoval removal = plat::RemoveTreeAt(AT_FDCWD, "wide", 2500);
        const int now = entriesLeft();
        EXPECT_LE(reads, 3) << "try " << tries << ": the listing went on past the time given";
        EXPECT_LT(now, left) << "try " << tries << " removed nothing";
        EXPECT_EQ(removal.removed, static_cast<std::uint64_t>(left - now));
        EXPECT_EQ(removal.outcome,
                  now == 0 ? plat::TreeRemoval::kRemoved : plat::TreeRemoval::kOutOfTime);
        left = now;
    }
    plat::SetRaceHook(nullptr);
    plat::UseRealClock();
    EXPECT_EQ(left, 0) << "not removed in " << tries << " tries";
    EXPECT_GT(tries, 2) << "removed in one or two tries: the listing was never cut";
}

// A folder opened again through ".." goes on reading where the walk left it: an entry that
// cannot be removed, deeper than the descriptors the walk keeps open, is met once, not again
// and again until the time given runs out.
TEST(TreeRemoval, AFolderOpenedAgainGoesOnWhereItsListingWasLeft) {
    TempDir dir;
    fs::create_directory("tree");
    ASSERT_TRUE(MakeFolderChain("tree/a", 20, "f.dat"));
    std::ofstream("tree/z.dat") << "z";
    std::string deepest = "tree/a";
    for (int i = 0; i < 19; ++i) deepest += "/d";
    PinnedFile pinned;
    if (!pinned.Pin(AT_FDCWD, (deepest + "/f.dat").c_str()))
        GTEST_SKIP() << "no immutable files on this file system";
    int entries = 0;
    plat::SetRaceHook([&](plat::RacePoint point, int, const char*) {
        if (point == plat::RacePoint::kTreeEntry) ++entries;
    });
    const plat::TreeRemoval removal = plat::RemoveTreeAt(AT_FDCWD, "tree", 10000);
    plat::SetRaceHook(nullptr);
    pinned.Release();
    EXPECT_EQ(removal.outcome, plat::TreeRemoval::kFailed);
    EXPECT_EQ(removal.error, EPERM);
    EXPECT_LT(entries, 100) << "the same entries were met again and again";
    EXPECT_FALSE(fs::exists("tree/z.dat"));
    EXPECT_TRUE(fs::exists(deepest + "/f.dat"));
}

// The walk goes back up through "..": once a folder of the tree has been moved elsewhere, its
// ".." is another folder, and the names still to remove in the folder it left must not be
// removed there.
TEST(TreeRemoval, AFolderMovedAwayDuringTheWalkStopsIt) {
    const OutsideDir outside;
    std::ofstream(outside.path + "/zz.dat") << "outside";
    TempDir dir;
    // tree/a/b/d/d/...: deep enough that the folders above the bottom are closed meanwhile;
    // zz.dat in "a" comes after "b".
    fs::create_directories("tree/a");
    ASSERT_TRUE(MakeFolderChain("tree/a/b", 200, "f.dat"));
    std::ofstream("tree/a/zz.dat") << "inside";
    int moves = 0;
    plat::SetRaceHook([&](plat::RacePoint point, int folder, const char* name) {
        // At the file of the deepest folder, the first met: "b" goes out of the game folder.
        const bool deepest =
            std::string(name) == "f.dat" && faccessat(folder, "d", F_OK, AT_SYMLINK_NOFOLLOW) != 0;
        if (point == plat::RacePoint::kTreeEntry && deepest && moves == 0 &&
            rename("tree/a/b", (outside.path + "/b").c_str()) == 0)
            ++moves;
    });
    const plat::TreeRemoval removal = plat::RemoveTreeAt(AT_FDCWD, "tree");
    plat::SetRaceHook(nullptr);
    ASSERT_EQ(moves, 1) << "the folder was never moved";
    EXPECT_EQ(removal.outcome, plat::TreeRemoval::kMoved);
    std::ifstream in(outside.path + "/zz.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside")
        << "a name of the tree was removed in the folder outside";
    EXPECT_TRUE(fs::exists("tree/a/zz.dat"));
}

mode_t ModeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Another file system mounted in the tree: a memory file system, or a folder of the same disk
// bound there (a person's own folder), inside the tree or on the tree itself.
struct MountCase {
    const char* name;
    const char* at;  // the mount point
    bool bind;       // a folder bound there, else a memory file system
};

const MountCase kMountCases[] = {
    {"AMemoryFileSystemInside", "tree/a/mnt", false},
    {"AFolderOfTheSameDiskBoundInside", "tree/a/mnt", true},
    {"AMemoryFileSystemOnTheTreeItself", "tree", false},
};

void PrintTo(const MountCase& c, std::ostream* out) {
    *out << c.name;
}

class OtherFileSystem : public testing::TestWithParam<MountCase> {};

// Nothing on the other file system is removed or changed, nor its mount point and the folders
// that hold it; the rest of the tree goes, and the removal names what it kept.
TEST_P(OtherFileSystem, IsKeptWithTheFoldersThatHoldIt) {
    const MountCase& c = GetParam();
    const OutsideDir outside;
    TempDir dir;
    fs::create_directories("tree/a/mnt");
    std::ofstream("tree/a/f.dat") << "f";
    std::ofstream("tree/z.dat") << "z";
    const std::string at = c.at;
    const int exit = ExitOfChild([&] {
        if (!PrivateMounts()) return kChildSetUpFailed;
        const bool mounted =
            c.bind ? mount(outside.path.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0
                   : MountMemory(at.c_str(), "mode=0555");
        if (!mounted) return kChildSetUpFailed;
        fs::create_directory(at + "/dir");
        std::ofstream(at + "/file") << "other";
        std::ofstream(at + "/dir/f") << "other";
        if (chmod(at.c_str(), 0555) != 0) return kChildSetUpFailed;
        const plat::TreeRemoval removal = plat::RemoveTreeAt(AT_FDCWD, "tree");
        if (!fs::exists(at + "/file") || !fs::exists(at + "/dir/f")) return 1;
        if (ModeOf(at) != 0555) return 2;
        if (at != "tree" && (fs::exists("tree/z.dat") || fs::exists("tree/a/f.dat"))) return 3;
        if (removal.outcome != plat::TreeRemoval::kKeptOtherFileSystems) return 4;
        if (removal.otherFileSystems != std::vector<std::string>{at}) return 5;
        return 0;
    });
    if (exit == kChildSetUpFailed) GTEST_SKIP() << "no mount here";
    EXPECT_NE(exit, 1) << "a file on the other file system was removed";
    EXPECT_NE(exit, 2) << "the other file system's mode was changed";
    EXPECT_NE(exit, 3) << "the rest of the tree was not removed";
    EXPECT_NE(exit, 4) << "the outcome does not say what was kept";
    EXPECT_NE(exit, 5) << "the removal does not name the mount point";
    EXPECT_EQ(exit, 0);
    EXPECT_TRUE(fs::is_directory(at)) << "the mount point was removed";
    if (c.bind) {
        EXPECT_TRUE(fs::exists(outside.path + "/file"));
        EXPECT_TRUE(fs::exists(outside.path + "/dir/f"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherFileSystem, testing::ValuesIn(kMountCases),
                         [](const testing::TestParamInfo<MountCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
