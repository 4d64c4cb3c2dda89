// The folder copy on its own: what it reports passing over, and where it stops (too deep a
// nesting, a copy into its own source, a failing file), leaving nothing outside the target.
#include "platform/os/folder_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/game_folder.h"
#include "platform/os/host_path.h"
#include "platform/seams/seams.h"
#include "support/outside_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Note = plat::FolderCopyNote;

void WriteHostFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry below `folder`, as paths relative to the current folder, sorted.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::pair<Note::Kind, std::string>> Notes(const plat::FolderCopy& copy) {
    std::vector<std::pair<Note::Kind, std::string>> notes;
    for (const Note& note : copy.notes) notes.emplace_back(note.kind, note.hostPath);
    return notes;
}

class FolderCopy : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::GetSeams();
        UseFailSteps({});
    }
    void TearDown() override { plat::SetSeams(saved_); }
    static void UseFailSteps(std::set<std::string> steps) {
        plat::Seams seams;
        seams.headless = true;
        seams.failSteps = std::move(steps);
        plat::SetSeams(seams);
    }

    TempDir dir;

private:
    plat::Seams saved_;
};

TEST_F(FolderCopy, PassedOverEntriesAreReportedInNameOrderWithTheirHostPaths) {
    WriteHostFile("src/a.dat", "a");
    WriteHostFile("src/sub/b.dat", "b");
    fs::create_symlink("missing.dat", "src/link");
    ASSERT_EQ(mkfifo("src/sub/pipe", 0666), 0);
    fs::create_directory("out");

    // Program paths, mapped in any case.
    const plat::FolderCopy copy = plat::CopyFolderContents("SRC", "Out");
    EXPECT_TRUE(copy.ok);
    EXPECT_FALSE(copy.stopped);
    EXPECT_EQ(Notes(copy),
              (std::vector<std::pair<Note::Kind, std::string>>{
                  {Note::kDanglingLink, "src/link"}, {Note::kNotFileOrFolder, "src/sub/pipe"}}));
    EXPECT_EQ(Tree("out"), (std::vector<std::string>{"out/a.dat", "out/sub", "out/sub/b.dat"}));
    EXPECT_EQ(ReadHostFile("out/sub/b.dat"), "b");
}

TEST_F(FolderCopy, TooDeepANestingStopsTheCopyBeforeAnythingIsMade) {
    std::string deepest = "src";
    for (int i = 0; i < 65; ++i) deepest += "/d";
    fs::create_directories(deepest);
    fs::create_directory("out");

    const plat::FolderCopy copy = plat::CopyFolderContents("src", "out");
    EXPECT_FALSE(copy.ok);
    EXPECT_EQ(Notes(copy),
              (std::vector<std::pair<Note::Kind, std::string>>{{Note::kNestedTooDeep, deepest}}));
    // The walk that measures the copy meets the nesting before any folder is made.
    EXPECT_EQ(Tree("out").size(), 0u);
    EXPECT_EQ(Tree(".").size(), 2u + 65u);  // src, out and the chain below src
}

TEST_F(FolderCopy, ACopyIntoItsOwnSourceStopsBeforeItCopiesAnything) {
    WriteHostFile("src/a.dat", "a");
    fs::create_directory("src/out");

    const plat::FolderCopy copy = plat::CopyFolderContents("src", "src\\out");
    EXPECT_FALSE(copy.ok);
    EXPECT_EQ(Notes(copy),
              (std::vector<std::pair<Note::Kind, std::string>>{{Note::kLeadsBack, "src/out"}}));
    EXPECT_EQ(Tree("src"), (std::vector<std::string>{"src/a.dat", "src/out"}));
}

TEST_F(FolderCopy, TheFailStepsStopAtTheirFileOrBeforeAnyAndOnlyWhenAskedFor) {
    WriteHostFile("src/a.dat", "a");
    WriteHostFile("src/b/b.dat", "b");
    WriteHostFile("src/c.dat", "c");
    using CopyNotes = std::vector<std::pair<Note::Kind, std::string>>;
    const struct {
        const char* step;
        CopyNotes notes;
        std::vector<std::string> made;
    } cases[] = {
        // The failing file was made before its bytes were to be copied; those after it were
        // not.
        {"copy_test b.dat", {}, {"out/a.dat", "out/b", "out/b/b.dat"}},
        // The disk has less room than the copy takes: nothing is made.
        {"copy_test_full", {{Note::kNoRoom, "src"}}, {}},
        // The disk fills up during the copy (another program wrote meanwhile).
        {"copy_test_full b.dat",
         {{Note::kNoRoom, "src/b/b.dat"}},
         {"out/a.dat", "out/b", "out/b/b.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        fs::remove_all("out");
        fs::create_directory("out");
        UseFailSteps({c.step});
        const plat::FolderCopy failed = plat::CopyFolderContents("src", "out", "copy_test");
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(Notes(failed), c.notes);
        EXPECT_EQ(Tree("out"), c.made);
        // Without its own fail step name, the copy is whole.
        fs::remove_all("out");
        fs::create_directory("out");
        EXPECT_TRUE(plat::CopyFolderContents("src", "out").ok);
        EXPECT_EQ(ReadHostFile("out/c.dat"), "c");
    }
}

// Bytes at the places of a file, as a test of what a copy of it holds.
std::string BytesAt(const std::string& path, const std::vector<off_t>& places) {
    std::string bytes;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    for (off_t at : places) {
        char c = '?';
        if (fd < 0 || pread(fd, &c, 1, at) != 1) c = '!';
        bytes += c;
    }
    if (fd >= 0) close(fd);
    return bytes;
}

TEST_F(FolderCopy, HolesStayHoles) {
    // A gibibyte that is nearly all hole, data at both ends and in the middle; and a file
    // that ends in a hole.
    constexpr off_t kGiB = off_t{1} << 30;
    fs::create_directory("src");
    {
        const int fd = open("src/sparse.dat", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "a", 1, 0), 1);
        ASSERT_EQ(pwrite(fd, "m", 1, kGiB / 2), 1);
        ASSERT_EQ(pwrite(fd, "z", 1, kGiB - 1), 1);
        ASSERT_EQ(ftruncate(fd, kGiB), 0);
        close(fd);
        const int tail = open("src/tail.dat", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(tail, 0);
        ASSERT_EQ(write(tail, "head", 4), 4);
        ASSERT_EQ(ftruncate(tail, 1 << 20), 0);
        close(tail);
    }
    fs::create_directory("out");
    ASSERT_TRUE(plat::CopyFolderContents("src", "out").ok);
    for (const char* name : {"sparse.dat", "tail.dat"}) {
        SCOPED_TRACE(name);
        struct stat source, copy;
        ASSERT_EQ(stat((std::string("src/") + name).c_str(), &source), 0);
        ASSERT_EQ(stat((std::string("out/") + name).c_str(), &copy), 0);
        EXPECT_EQ(copy.st_size, source.st_size);
        EXPECT_LE(copy.st_blocks, source.st_blocks) << "the copy takes more room than its source";
    }
    EXPECT_EQ(BytesAt("out/sparse.dat", {0, 1, kGiB / 2, kGiB / 2 + 1, kGiB - 1}),
              std::string("a\0m\0z", 5));
    EXPECT_EQ(BytesAt("out/tail.dat", {0, 3, 4, (1 << 20) - 1}), std::string("hd\0\0", 4));
}

TEST_F(FolderCopy, TheSourceMayBeALinkThatStaysInsideTheGameFolderOnly) {
    const OutsideDir far;
    const std::string& outside = far.path;
    WriteHostFile(outside + "/secret.dat", "outside");
    WriteHostFile("inside/a.dat", "a");
    fs::create_directory_symlink("inside", "near");
    fs::create_directory_symlink(outside, "far");
    fs::create_directory("out");

    const plat::FolderCopy refused = plat::CopyFolderContents("far", "out");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(Notes(refused),
              (std::vector<std::pair<Note::Kind, std::string>>{{Note::kLeadsOutside, "far"}}));
    EXPECT_TRUE(Tree("out").empty());

    EXPECT_TRUE(plat::CopyFolderContents("near", "out").ok);
    EXPECT_EQ(ReadHostFile("out/a.dat"), "a");
    // Nor is the target reached through a link that leads out.
    const plat::FolderCopy intoFar = plat::CopyFolderContents("inside", "far");
    EXPECT_FALSE(intoFar.ok);
    EXPECT_EQ(Tree(outside), (std::vector<std::string>{outside + "/secret.dat"}));
}

// Writes `text` into the file at `path` (a /proc file of the process's own namespaces).
bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    return ok;
}

TEST_F(FolderCopy, OnASmallDiskNothingIsCopied) {
    // A real disk too small for the copy: a 64 KiB memory file system mounted in a child of
    // its own (a user and mount namespace), where the unprivileged test may mount one.
    constexpr int kNoNamespaces = 77;
    WriteHostFile("src/big.dat", std::string(1 << 20, 'b'));
    WriteHostFile("src/small.dat", "s");
    fs::create_directory("small");
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
            mount("none", "small", "tmpfs", 0, "size=64k") != 0)
            _exit(kNoNamespaces);
        const plat::FolderCopy copy = plat::CopyFolderContents("src", "small");
        const bool stopped = !copy.ok && copy.notes.size() == 1 &&
                             copy.notes[0].kind == Note::kNoRoom && Tree("small").empty();
        // What fits is copied.
        fs::remove("src/big.dat");
        const bool fits =
            plat::CopyFolderContents("src", "small").ok && ReadHostFile("small/small.dat") == "s";
        _exit(stopped ? (fits ? 0 : 2) : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespaces) GTEST_SKIP() << "no mount namespace here";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the copy did not stop for want of room";
    EXPECT_NE(WEXITSTATUS(status), 2) << "a copy that fits failed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The game folder (the current one) as the links of a project unpacked from an archive may
// make it:
//   src/                   the folder copied, into out/
//   src/a.dat
//   src/stg4     -> ../shared/stg4           a folder beside src, inside the game folder
//   src/abs      -> <game folder>/shared/f.dat   absolute, inside
//   src/chain    -> stg4                     a link to a link
//   src/far      -> <outside>                a folder outside the game folder
//   src/farFile  -> <outside>/secret.dat
//   src/game     -> ..                       the game folder, which holds src and out
//   src/self     -> .
//   src/intoOut  -> ../out                   the copy itself
//   src/none     -> missing
//   src/loopA    -> loopB, src/loopB -> loopA
//   src/pipe     -> ../pipe                  a pipe, inside
//   shared/stg4/s.stg4
//   shared/stg4/back -> ../../src            back to the source, met inside a followed link
class FolderCopyLinks : public FolderCopy, public ::testing::WithParamInterface<bool> {};

TEST_P(FolderCopyLinks, ALinkInsideTheGameFolderIsCopiedAsWhatItLeadsToAndNoOtherIs) {
    plat::ResolveByWalkOnly(GetParam());
    const OutsideDir far;
    WriteHostFile(far.path + "/secret.dat", "outside");
    WriteHostFile("src/a.dat", "a");
    WriteHostFile("shared/stg4/s.stg4", "stage");
    WriteHostFile("shared/f.dat", "shared file");
    ASSERT_EQ(mkfifo("pipe", 0666), 0);
    fs::create_directory_symlink("../../src", "shared/stg4/back");
    const struct {
        const char* name;
        std::string target;
    } links[] = {
        {"stg4", "../shared/stg4"},
        {"abs", dir.path + "/shared/f.dat"},
        {"chain", "stg4"},
        {"far", far.path},
        {"farFile", far.path + "/secret.dat"},
        {"game", ".."},
        {"self", "."},
        {"intoOut", "../out"},
        {"none", "missing"},
        {"loopA", "loopB"},
        {"loopB", "loopA"},
        {"pipe", "../pipe"},
    };
    for (const auto& link : links) fs::create_symlink(link.target, std::string("src/") + link.name);
    fs::create_directory("out");

    const plat::FolderCopy copy = plat::CopyFolderContents("src", "out");
    plat::ResolveByWalkOnly(false);
    EXPECT_TRUE(copy.ok);
    EXPECT_EQ(Notes(copy), (std::vector<std::pair<Note::Kind, std::string>>{
                               {Note::kLinkLeadsBack, "src/chain/back"},
                               {Note::kLeadsOutside, "src/far"},
                               {Note::kLeadsOutside, "src/farFile"},
                               {Note::kLinkLeadsBack, "src/game"},
                               {Note::kLinkLeadsBack, "src/intoOut"},
                               {Note::kDanglingLink, "src/loopA"},
                               {Note::kDanglingLink, "src/loopB"},
                               {Note::kDanglingLink, "src/none"},
                               {Note::kNotFileOrFolder, "src/pipe"},
                               {Note::kLinkLeadsBack, "src/self"},
                               {Note::kLinkLeadsBack, "src/stg4/back"},
                           }));
    EXPECT_EQ(Tree("out"),
              (std::vector<std::string>{"out/a.dat", "out/abs", "out/chain", "out/chain/s.stg4",
                                        "out/stg4", "out/stg4/s.stg4"}));
    // Copies, not links: the copy stands on its own.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status("out/stg4")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("out/abs")));
    EXPECT_EQ(ReadHostFile("out/stg4/s.stg4"), "stage");
    EXPECT_EQ(ReadHostFile("out/abs"), "shared file");
    EXPECT_EQ(Tree(far.path), (std::vector<std::string>{far.path + "/secret.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Resolving, FolderCopyLinks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByWalk" : "ByKernel"; });

TEST_F(FolderCopy, AStopRequestEndsTheCopyAtOnceWhereverItIs) {
    // Sixteen pieces of data in the first file; the stop comes while the folders are
    // measured, between entries, and amid the first file's bytes.
    WriteHostFile("src/a.dat", std::string(16 * 64 * 1024, 'a'));
    WriteHostFile("src/b/b.dat", "b");
    WriteHostFile("src/c.dat", "c");
    for (int stopAt : {1, 4, 6, 12}) {
        SCOPED_TRACE(stopAt);
        fs::remove_all("out");
        fs::create_directory("out");
        int asked = 0;
        const plat::FolderCopy copy =
            plat::CopyFolderContents("src", "out", nullptr, [&] { return ++asked >= stopAt; });
        EXPECT_FALSE(copy.ok);
        EXPECT_TRUE(copy.stopped);
        EXPECT_TRUE(copy.notes.empty());
        // Not asked again once it has said stop: nothing more was done.
        EXPECT_EQ(asked, stopAt);
        EXPECT_FALSE(fs::exists("out/b"));
        EXPECT_FALSE(fs::exists("out/c.dat"));
        if (fs::exists("out/a.dat")) {
            EXPECT_LT(fs::file_size("out/a.dat"), 16u * 64 * 1024);
        }
    }
    // Asked and never told to stop, the copy is whole.
    fs::remove_all("out");
    fs::create_directory("out");
    int asked = 0;
    const plat::FolderCopy whole =
        plat::CopyFolderContents("src", "out", nullptr, [&] { return ++asked < 0; });
    EXPECT_TRUE(whole.ok);
    EXPECT_FALSE(whole.stopped);
    EXPECT_GE(asked, 16);
    EXPECT_EQ(fs::file_size("out/a.dat"), 16u * 64 * 1024);
    EXPECT_EQ(ReadHostFile("out/b/b.dat"), "b");
}

TEST_F(FolderCopy, AMissingSourceOrTargetIsAFailure) {
    fs::create_directory("out");
    EXPECT_FALSE(plat::CopyFolderContents("missing", "out").ok);
    WriteHostFile("src/a.dat", "a");
    EXPECT_FALSE(plat::CopyFolderContents("src", "missing").ok);
    EXPECT_EQ(Tree("."), (std::vector<std::string>{"./out", "./src", "./src/a.dat"}));
}

}  // namespace
