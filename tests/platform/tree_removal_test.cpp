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

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/race_point.h"
#include "support/child_process.h"
#include "support/folder_chain.h"
#include "support/outside_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the removal of `name` on a thread of `stackBytes` of stack: the outcome, or kFailed
// with error -1 when the thread could not run.
plat::TreeRemoval RemoveOnSmallStack(const char* name, std::size_t stackBytes) {
    struct Job {
        const char* name;
        plat::TreeRemoval result{plat::TreeRemoval::kFailed, -1};
    } job{name};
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

}  // namespace
