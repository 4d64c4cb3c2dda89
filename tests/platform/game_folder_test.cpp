// What the player writes, makes, renames and removes stays beneath the game folder (the
// current folder): a table of links planted at every depth, each tried by every operation,
// once as the kernel resolves beneath a folder and once by the walk that stands in for it.
#include "platform/os/game_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/file_sync.h"
#include "platform/os/host_path.h"
#include "support/outside_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The folder outside the game folder that the links lead to.
struct Outside : OutsideDir {
    Outside() {
        Write(path + "/f.dat", "outside");
        std::filesystem::create_directory(path + "/sub");
        Write(path + "/sub/f.dat", "outside");
    }
};

struct Row {
    const char* folder;   // the program path of the folder written into
    const char* landsIn;  // the host folder inside the game folder where it lands, or null: refused
    int error;            // errno of a refusal
    const char* refusal;  // what FileErrorText says of it
};

// in/               a folder
// in/sub/           a folder
// inLink     -> in                    (relative, inside)
// inAbs      -> <game folder>/in      (absolute, inside)
// in/up      -> ..                    (back to the game folder)
// out        -> <outside>             (absolute)
// outRel     -> ../<outside's name>   (relative, leading out)
// in/out     -> <outside>             (one folder down)
// in/sub/out -> ../../../<outside's name>/sub (two folders down)
// dangling   -> missing
// loop       -> loop
const Row kRows[] = {
    {"in", "in", 0, nullptr},
    {"in\\sub", "in/sub", 0, nullptr},
    {"inLink", "in", 0, nullptr},
    {"inLink\\sub", "in/sub", 0, nullptr},
    {"inAbs\\sub", "in/sub", 0, nullptr},
    {"in\\up\\in", "in", 0, nullptr},
    {"out", nullptr, EXDEV, "the symbolic link out leads out of the game folder"},
    {"OUT\\sub", nullptr, EXDEV, "the symbolic link out leads out of the game folder"},
    {"outRel", nullptr, EXDEV, "the symbolic link outRel leads out of the game folder"},
    {"in\\out", nullptr, EXDEV, "the symbolic link in/out leads out of the game folder"},
    {"in\\sub\\out", nullptr, EXDEV, "the symbolic link in/sub/out leads out of the game folder"},
    {"inLink\\sub\\out", nullptr, EXDEV,
     "the symbolic link in/sub/out leads out of the game folder"},
    {"..", nullptr, EXDEV, ".. leads out of the game folder"},
    {"in\\..\\..", nullptr, EXDEV, ".. leads out of the game folder"},
    {"dangling", nullptr, ENOENT, nullptr},
    {"loop", nullptr, ELOOP, nullptr},
    {"in\\sub\\missing", nullptr, ENOENT, nullptr},
};

class GameFolder : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        plat::ResolveByWalkOnly(GetParam());
        fs::create_directories("in/sub");
        const std::string outsideName = fs::path(outside.path).filename().string();
        fs::create_directory_symlink("in", "inLink");
        fs::create_directory_symlink(dir.path + "/in", "inAbs");
        fs::create_directory_symlink("..", "in/up");
        fs::create_directory_symlink(outside.path, "out");
        fs::create_directory_symlink("../" + outsideName, "outRel");
        fs::create_directory_symlink(outside.path, "in/out");
        fs::create_directory_symlink("../../../" + outsideName + "/sub", "in/sub/out");
        fs::create_directory_symlink("missing", "dangling");
        fs::create_directory_symlink("loop", "loop");
    }
    void TearDown() override { plat::ResolveByWalkOnly(false); }

    Outside outside;  // made first, so that the game folder is the current folder
    TempDir dir;
};

TEST_P(GameFolder, WritesMakesMovesAndRemovesOnlyBeneathIt) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.folder);
        const std::string folder = row.folder;
        const auto before = FolderSnapshot(outside.path);
        // Planted behind the program's back where the row's folder leads, inside or out.
        const std::string planted = fs::path(row.landsIn ? row.landsIn : "").string();
        if (row.landsIn) Write(planted + "/old.dat", "old");

        errno = 0;
        std::FILE* file = plat::FileOpen(folder + "\\new.dat", "wb");
        const int openError = errno;
        const bool made = plat::CreateDirectory(folder + "\\made");
        const int makeError = errno;
        // Inside, the file planted there; outside, the file that is there.
        const std::string from = row.landsIn ? "\\old.dat" : "\\f.dat";
        const bool moved = plat::MoveFile(folder + from, folder + "\\moved.dat");
        const bool removed = plat::DeleteFile(folder + "\\f.dat");
        const int removeError = errno;
        // The folder sync after a save's rename reaches the same folder or none.
        const bool synced = plat::SyncFolderOf(folder + "\\moved.dat");
        const std::string unique = plat::CreateUniqueDirectory(folder + "\\u-");

        if (row.landsIn) {
            ASSERT_NE(file, nullptr);
            std::fputs("new", file);
            std::fclose(file);
            EXPECT_EQ(Read(planted + "/new.dat"), "new");
            EXPECT_TRUE(made);
            EXPECT_TRUE(fs::is_directory(planted + "/made"));
            EXPECT_TRUE(moved);
            EXPECT_EQ(Read(planted + "/moved.dat"), "old");
            EXPECT_FALSE(removed);  // there is no f.dat inside
            EXPECT_TRUE(synced);
            EXPECT_FALSE(unique.empty());
            EXPECT_TRUE(plat::RemoveDirectoryTree(unique));
            for (const char* name : {"new.dat", "made", "moved.dat"})
                fs::remove(planted + "/" + name);
        } else {
            EXPECT_EQ(file, nullptr);
            if (file) std::fclose(file);
            EXPECT_EQ(openError, row.error);
            EXPECT_FALSE(made);
            EXPECT_EQ(makeError, row.error);
            EXPECT_FALSE(moved);
            EXPECT_FALSE(removed);
            EXPECT_EQ(removeError, row.error);
            EXPECT_FALSE(synced);
            EXPECT_EQ(unique, "");
            if (row.refusal) {
                EXPECT_EQ(plat::FileErrorText(EXDEV), row.refusal);
            }
        }
        EXPECT_EQ(FolderSnapshot(outside.path), before) << "something changed outside";
        EXPECT_EQ(Read(outside.path + "/f.dat"), "outside");
    }
}

TEST_P(GameFolder, AFolderOfItsOwnIsOpenedThroughLinksThatStayInside) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.folder);
        std::string host = plat::MapPath(row.folder);
        const int fd = plat::OpenFolderInGameFolder(host, O_RDONLY);
        const int error = errno;
        if (row.landsIn) {
            ASSERT_GE(fd, 0);
            struct stat opened, expected;
            ASSERT_EQ(fstat(fd, &opened), 0);
            ASSERT_EQ(stat(row.landsIn, &expected), 0);
            EXPECT_EQ(opened.st_ino, expected.st_ino);
            close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(error, row.error);
        }
    }
    // The game folder itself, by its absolute path too.
    for (const std::string& path : {std::string("."), std::string(), dir.path}) {
        const int fd = plat::OpenFolderInGameFolder(path, O_PATH);
        EXPECT_GE(fd, 0) << path;
        if (fd >= 0) close(fd);
    }
}

// A folder's permissions go to a folder beneath the game folder, through links that stay
// inside, and never to one that a link leads out to.
TEST_P(GameFolder, PermissionsAreCopiedOnlyBeneathIt) {
    const auto modeOf = [](const std::string& path) -> mode_t {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    fs::create_directory("source");
    ASSERT_EQ(chmod("source", 0751), 0);
    const mode_t outsideMode = modeOf(outside.path);
    const mode_t outsideSubMode = modeOf(outside.path + "/sub");
    ASSERT_NE(outsideMode, 0751u);
    ASSERT_NE(outsideSubMode, 0751u);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.folder);
        if (row.landsIn) {
            ASSERT_EQ(chmod(row.landsIn, 0755), 0);
        }
        errno = 0;
        const bool copied = plat::CopyPermissions("source", row.folder);
        const int error = errno;
        if (row.landsIn) {
            EXPECT_TRUE(copied);
            EXPECT_EQ(modeOf(row.landsIn), 0751u);
        } else {
            EXPECT_FALSE(copied);
            EXPECT_EQ(error, row.error);
        }
        EXPECT_EQ(modeOf(outside.path), outsideMode) << "the outside folder's mode changed";
        EXPECT_EQ(modeOf(outside.path + "/sub"), outsideSubMode);
    }
}

TEST_P(GameFolder, AnAbsolutePathLeadsOutOnlyByItsOwnText) {
    // A path a person chose outside the game folder is theirs to choose; the same place
    // reached through a link inside the game folder is refused.
    std::FILE* chosen = plat::FileOpen(outside.path + "/chosen.dat", "wb");
    ASSERT_NE(chosen, nullptr);
    std::fclose(chosen);
    EXPECT_TRUE(fs::exists(outside.path + "/chosen.dat"));
    EXPECT_EQ(plat::FileOpen(dir.path + "/out/through.dat", "wb"), nullptr);
    EXPECT_EQ(errno, EXDEV);
    EXPECT_FALSE(fs::exists(outside.path + "/through.dat"));
    // And the game folder's own files by their absolute paths, as the report log is named.
    std::FILE* own = plat::FileOpen(dir.path + "/inLink/own.dat", "wb");
    ASSERT_NE(own, nullptr);
    std::fclose(own);
    EXPECT_TRUE(fs::exists("in/own.dat"));
}

TEST_P(GameFolder, AFileWithASecondNameIsReplacedNotEmptied) {
    Write(outside.path + "/other.txt", "the other name's content");
    ASSERT_EQ(link((outside.path + "/other.txt").c_str(), "Report.txt"), 0);
    std::FILE* file = plat::FileOpen("Report.txt", "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(Read("Report.txt"), "new");
    EXPECT_EQ(Read(outside.path + "/other.txt"), "the other name's content");
    struct stat info;
    ASSERT_EQ(stat("Report.txt", &info), 0);
    EXPECT_EQ(info.st_nlink, 1u);

    // A file of one name is emptied in place, as before.
    ASSERT_EQ(stat("Report.txt", &info), 0);
    const ino_t inode = info.st_ino;
    file = plat::FileOpen("Report.txt", "wt");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ASSERT_EQ(stat("Report.txt", &info), 0);
    EXPECT_EQ(info.st_ino, inode);
    EXPECT_EQ(info.st_size, 0);
}

INSTANTIATE_TEST_SUITE_P(Resolution, GameFolder, testing::Bool(),
                         [](const auto& info) { return info.param ? "Walk" : "Kernel"; });

}  // namespace
