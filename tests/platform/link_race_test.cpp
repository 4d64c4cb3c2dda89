// A process racing the player swaps the folders it walks for links to a file outside the game
// folder (an atomic exchange of names, so that every look the player takes sees a folder or a
// link, never nothing). Whatever the player then does by name, the outside file keeps its
// mode, its bytes and its place. The swaps run at random moments, as a real race would; and
// at each point where the code has looked at an entry and is about to act on it, a swap made
// at that very moment decides the race every time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/os/folder_copy.h"
#include "platform/os/host_path.h"
#include "platform/os/mode_change.h"
#include "platform/os/race_point.h"
#include "support/child_process.h"
#include "support/outside_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr mode_t kOutsideMode = 0640;
constexpr mode_t kDefaultMode = 0751;
constexpr char kCopyFolder[] = "data.k4tmp-1-abcdef";

std::string SubName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "d%04d", i);
    return name;
}

bool Present(int folder, const std::string& name) {
    struct stat info;
    return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The outside file, made with its mode and its bytes; "" when it could not be.
std::string MakeOutsideFile(const std::string& folder) {
    const std::string path = folder + "/keep.dat";
    std::ofstream(path, std::ios::binary) << "outside";
    return chmod(path.c_str(), kOutsideMode) == 0 ? path : std::string();
}

// The outside file as it was made: there, a regular file with its mode and its bytes.
void ExpectUnchanged(const std::string& target) {
    struct stat info;
    ASSERT_EQ(lstat(target.c_str(), &info), 0) << "the outside file is gone";
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, kOutsideMode) << "the outside file's mode was changed";
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
}

// Swaps, from its own thread, entries of open folders with the links of the same names in
// `links`, and at once back, over and over. Against a removal, which goes in name order, it
// swaps the first sub-folder still there; against a copy, the copy's own folder and, in turn,
// each sub-folder of the source.
class LinkSwapper {
public:
    enum class Target { kRemoval, kCopy };

    LinkSwapper(Target target, int folder, int links, int count)
        : target_(target), folder_(folder), links_(links), count_(count), thread_([this] {
              Run();
          }) {
        // The player starts only once the swaps do.
        while (swaps_ == 0 && !ended_) std::this_thread::yield();
    }
    ~LinkSwapper() { Stop(); }

    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    int Swaps() const { return swaps_; }

private:
    void Toggle(int folder, const std::string& name) {
        if (renameat2(folder, name.c_str(), links_, name.c_str(), RENAME_EXCHANGE) != 0) return;
        ++swaps_;
        renameat2(folder, name.c_str(), links_, name.c_str(), RENAME_EXCHANGE);
    }

    void Run() {
        int at = 0;
        while (!stop_) {
            if (target_ == Target::kRemoval) {
                while (at < count_ && !Present(folder_, SubName(at))) ++at;
                if (at == count_) break;
                Toggle(folder_, SubName(at));
            } else {
                Toggle(AT_FDCWD, kCopyFolder);
                Toggle(folder_, SubName(at));
                at = (at + 1) % count_;
            }
        }
        ended_ = true;
    }

    const Target target_;
    const int folder_;
    const int links_;
    const int count_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<int> swaps_{0};
    std::thread thread_;
};

// The parameter: how many sub-folders the folder walked holds.
class LinkRace : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        target_ = MakeOutsideFile(outside_.path);
        ASSERT_FALSE(target_.empty());
        // The links wait in a folder of the game folder: an exchange stays on one disk.
        fs::create_directory("links");
        for (int i = 0; i < GetParam(); ++i) fs::create_symlink(target_, "links/" + SubName(i));
        fs::create_symlink(target_, std::string("links/") + kCopyFolder);
        links_ = open("links", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(links_, 0);
    }
    void TearDown() override {
        if (links_ >= 0) close(links_);
    }

    // A folder holding GetParam() empty sub-folders, opened.
    int MakeFolders(const std::string& folder) {
        fs::create_directory(folder);
        for (int i = 0; i < GetParam(); ++i) fs::create_directory(folder + "/" + SubName(i));
        return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    void ExpectOutsideUnchanged() const { ExpectUnchanged(target_); }
    // A race leaves links and folders in each other's places: with none, a removal takes
    // whatever is left of the copy folder.
    static void ExpectRemovedOnceQuiet() {
        if (!fs::exists(fs::symlink_status(kCopyFolder))) return;
        EXPECT_TRUE(plat::RemoveDirectoryTree(kCopyFolder));
        EXPECT_FALSE(fs::exists(fs::symlink_status(kCopyFolder)));
    }

    OutsideDir outside_;  // made first, so that the game folder is the current folder
    TempDir game_;
    std::string target_;
    int links_ = -1;
};

TEST_P(LinkRace, ARemovalNeverChangesWhatASwappedInLinkLeadsTo) {
    const int folder = MakeFolders(kCopyFolder);
    ASSERT_GE(folder, 0);
    // Read-only folders, as a copy of a read-only "default" leaves them: the removal makes
    // each writable before it empties it.
    for (int i = 0; i < GetParam(); ++i)
        ASSERT_EQ(chmod((std::string(kCopyFolder) + "/" + SubName(i)).c_str(), 0500), 0);
    int swaps;
    {
        LinkSwapper swapper(LinkSwapper::Target::kRemoval, folder, links_, GetParam());
        plat::RemoveDirectoryTree(kCopyFolder);
        swapper.Stop();
        swaps = swapper.Swaps();
    }
    close(folder);
    EXPECT_GT(swaps, 0) << "no swap landed: the race was not run";
    ExpectOutsideUnchanged();
    ExpectRemovedOnceQuiet();
}

TEST_P(LinkRace, ACopyAndItsPermissionsNeverChangeWhatASwappedInLinkLeadsTo) {
    const int source = MakeFolders("default");
    ASSERT_GE(source, 0);
    ASSERT_EQ(chmod("default", kDefaultMode), 0);
    fs::create_directory(kCopyFolder);
    int swaps;
    {
        LinkSwapper swapper(LinkSwapper::Target::kCopy, source, links_, GetParam());
        // As a first start does it: copy, take the permissions of "default", and remove the
        // copy when either fails.
        const bool copied = plat::CopyFolderContents("default", kCopyFolder).ok &&
                            plat::CopyPermissions("default", kCopyFolder);
        if (!copied) plat::RemoveDirectoryTree(kCopyFolder);
        swapper.Stop();
        swaps = swapper.Swaps();
    }
    close(source);
    EXPECT_GT(swaps, 0) << "no swap landed: the race was not run";
    ExpectOutsideUnchanged();
    ExpectRemovedOnceQuiet();
}

// The suite's run is short; the full-size one (run with --gtest_also_run_disabled_tests and
// --gtest_repeat) is the size a game's "default" may well have.
INSTANTIATE_TEST_SUITE_P(Quick, LinkRace, testing::Values(300));
INSTANTIATE_TEST_SUITE_P(DISABLED_Full, LinkRace, testing::Values(3000));

// ---- The race decided at each point between a look and an act ----

struct DecidedRace {
    const char* name;
    plat::RacePoint point;
    const char* entry;  // the entry swapped at that point, by its name in its folder
    bool toFolder;      // the link leads to the outside folder, else to the outside file
    void (*act)();      // what the player does meanwhile
};

void RemoveCopy() {
    plat::RemoveDirectoryTree(kCopyFolder);
}
void TakePermissions() {
    plat::CopyPermissions("default", kCopyFolder);
}
void WriteSave() {
    if (std::FILE* file = plat::FileOpen("save.dat", "wb")) {
        std::fputs("changed", file);
        std::fclose(file);
    }
}

const DecidedRace kDecidedRaces[] = {
    // The folder opened is made writable: the link now in its place is not.
    {"RemovalModeChange", plat::RacePoint::kTreeModeChange, "d0000", false, RemoveCopy},
    // The entry listed is removed, and the folder found is entered: never the folder the link
    // now in its place leads to.
    {"RemovalEntry", plat::RacePoint::kTreeEntry, "d0000", true, RemoveCopy},
    {"RemovalFolderOpen", plat::RacePoint::kTreeFolder, "d0000", true, RemoveCopy},
    {"PermissionsTarget", plat::RacePoint::kPermissionsTarget, kCopyFolder, false, TakePermissions},
    {"WriteTarget", plat::RacePoint::kWriteTarget, "save.dat", false, WriteSave},
};

class DecidedLinkRace : public testing::TestWithParam<DecidedRace> {
protected:
    void SetUp() override {
        target_ = MakeOutsideFile(outside_.path);
        ASSERT_FALSE(target_.empty());
        fs::create_directory("links");
        fs::create_directory("default");
        ASSERT_EQ(chmod("default", kDefaultMode), 0);
        // The copy folder as a first start leaves it: a read-only folder and a file inside.
        fs::create_directories(std::string(kCopyFolder) + "/d0000");
        std::ofstream(std::string(kCopyFolder) + "/d0000/inner.dat") << "inner";
        std::ofstream(std::string(kCopyFolder) + "/f.dat") << "f";
        ASSERT_EQ(chmod((std::string(kCopyFolder) + "/d0000").c_str(), 0500), 0);
        std::ofstream("save.dat") << "old";
    }
    void TearDown() override { plat::SetRaceHook(nullptr); }

    // At the case's point and entry, once: the entry and a link of its name change places.
    void SwapAtThePoint() {
        const DecidedRace& race = GetParam();
        plat::SetRaceHook([this, &race](plat::RacePoint point, int folder, const char* name) {
            if (point != race.point || std::string(name) != race.entry || swaps_ > 0) return;
            const std::string link = std::string("links/") + race.entry;
            if (symlink(race.toFolder ? outside_.path.c_str() : target_.c_str(), link.c_str()) != 0)
                return;
            if (renameat2(folder, name, AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
        });
    }

    OutsideDir outside_;  // made first, so that the game folder is the current folder
    TempDir game_;
    std::string target_;
    int swaps_ = 0;
};

TEST_P(DecidedLinkRace, ALinkSwappedInBetweenTheLookAndTheActIsNeverFollowed) {
    SwapAtThePoint();
    GetParam().act();
    plat::SetRaceHook(nullptr);
    ASSERT_EQ(swaps_, 1) << "the point was never reached";
    ExpectUnchanged(target_);
}

INSTANTIATE_TEST_SUITE_P(Points, DecidedLinkRace, testing::ValuesIn(kDecidedRaces),
                         [](const testing::TestParamInfo<DecidedRace>& info) {
                             return std::string(info.param.name);
                         });

// ---- The same races where a folder cannot be read ----
// Root reads any folder; a user whose permissions count cannot read a folder of mode 000, not
// even their own. The player then holds it without reading it, makes it readable through that
// hold and only then reads it: a link swapped in once it is held gets none of it. On a kernel
// without fchmodat2, the change goes through /proc.

struct UnreadableRace {
    const char* name;
    plat::RacePoint point;
    const char* path;   // the unreadable folder
    const char* entry;  // its name in its folder, swapped at that point
    bool toFolder;      // the link leads to the outside folder, else to the outside file
    bool oldKernel;
    void (*act)();
};

constexpr char kLockedFolder[] = "data.k4tmp-1-abcdef/d0000";

const UnreadableRace kUnreadableRaces[] = {
    {"RemovalModeChange", plat::RacePoint::kTreeModeChange, kLockedFolder, "d0000", false, false,
     RemoveCopy},
    {"RemovalModeChangeToAFolder", plat::RacePoint::kTreeModeChange, kLockedFolder, "d0000", true,
     false, RemoveCopy},
    {"RemovalModeChangeOnAnOldKernel", plat::RacePoint::kTreeModeChange, kLockedFolder, "d0000",
     true, true, RemoveCopy},
    {"PermissionsTarget", plat::RacePoint::kPermissionsTarget, kCopyFolder, kCopyFolder, false,
     false, TakePermissions},
    {"PermissionsTargetToAFolder", plat::RacePoint::kPermissionsTarget, kCopyFolder, kCopyFolder,
     true, false, TakePermissions},
    {"PermissionsTargetOnAnOldKernel", plat::RacePoint::kPermissionsTarget, kCopyFolder,
     kCopyFolder, true, true, TakePermissions},
};

void PrintTo(const UnreadableRace& race, std::ostream* out) {
    *out << race.name;
}

class UnreadableFolderRace : public testing::TestWithParam<UnreadableRace> {};

constexpr mode_t kOutsideFolderMode = 0750;

TEST_P(UnreadableFolderRace, ALinkSwappedInOnceTheFolderIsHeldIsNeverFollowed) {
    const UnreadableRace& race = GetParam();
    const OutsideDir outside;  // made first, so that the game folder is the current folder
    const TempDir game;
    const std::string target = MakeOutsideFile(outside.path);
    ASSERT_FALSE(target.empty());
    fs::create_directory(outside.path + "/inner");
    std::ofstream(outside.path + "/inner/f.dat") << "outside";
    fs::create_directory("default");
    ASSERT_EQ(chmod("default", kDefaultMode), 0);
    fs::create_directories(kLockedFolder);
    std::ofstream(std::string(kLockedFolder) + "/inner.dat") << "inner";
    std::ofstream(std::string(kCopyFolder) + "/f.dat") << "f";
    // Everything the user's: the user's own game, and a folder of theirs outside it.
    for (const std::string& top : {outside.path, game.path}) {
        ASSERT_EQ(lchown(top.c_str(), kNobody, kNobody), 0);
        for (const auto& entry : fs::recursive_directory_iterator(top))
            ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    ASSERT_EQ(chmod(outside.path.c_str(), kOutsideFolderMode), 0);
    ASSERT_EQ(chmod(race.path, 0), 0);
    const std::string leadsTo = race.toFolder ? outside.path : target;
    // 0 when the point was reached and the swap made; 3 when it was never reached.
    const int exit = ExitOfChild([&] {
        if (!BecomeNobody()) return kChildSetUpFailed;
        plat::ChangeModesAsOnAnOldKernel(race.oldKernel);
        int swaps = 0;
        plat::SetRaceHook([&](plat::RacePoint point, int folder, const char* name) {
            if (point != race.point || std::string(name) != race.entry || swaps > 0) return;
            // In the same folder: moving a folder to another one needs write permission on
            // it, which the user does not have either.
            if (symlinkat(leadsTo.c_str(), folder, "swapped") == 0 &&
                renameat2(folder, name, folder, "swapped", RENAME_EXCHANGE) == 0)
                ++swaps;
        });
        race.act();
        plat::SetRaceHook(nullptr);
        return swaps == 1 ? 0 : 3;
    });
    ASSERT_NE(exit, kChildSetUpFailed) << "the child could not become an unprivileged user";
    EXPECT_NE(exit, 3) << "the point was never reached";
    EXPECT_EQ(exit, 0);
    ExpectUnchanged(target);
    struct stat info;
    ASSERT_EQ(lstat(outside.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, kOutsideFolderMode) << "the outside folder's mode was changed";
    std::ifstream in(outside.path + "/inner/f.dat");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside")
        << "a file of the outside folder was removed";
}

INSTANTIATE_TEST_SUITE_P(Points, UnreadableFolderRace, testing::ValuesIn(kUnreadableRaces),
                         [](const testing::TestParamInfo<UnreadableRace>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
