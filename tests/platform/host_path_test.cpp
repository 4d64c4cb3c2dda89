/*
 * Tests how program paths, written with backslashes, in any letter case and in CP932 bytes, are
 * mapped onto host files, and the file and folder calls built on that mapping. The fixture resets
 * the platform state and enters a new temporary folder for each test, so relative paths resolve
 * inside it. Its helpers create, read and list host files directly, bypassing the mapper; only
 * Write goes through plat::FileOpen. Groups of tests cover matching and spelling, keeping cached
 * listings current, open modes, bad input, threads, the folder calls of an all-or-nothing copy,
 * and what a write does when a link, pipe or folder sits where a file is expected.
 */
#include "platform/os/host_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/platform_state.h"

namespace {

namespace fs = std::filesystem;

// Copies the UTF-8 bytes of a u8 literal into a plain string, so host names can be built and
// compared with what MapPath returns.
std::string Utf8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

// Each test runs in a fresh temporary folder, entered with chdir so that the program's
// relative paths are used as the game uses them.
class HostPath : public testing::Test {
protected:
    void SetUp() override {
        // Reset first, so no cached listing or current folder left by an earlier test can affect
        // this one.
        plat::ResetPlatformState();
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "k4-host-path-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, so after this call pattern holds the
        // name of the folder it created.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        fs::current_path(folder_);
    }
    void TearDown() override {
        // Leave the folder before removing it, then reset again so that no cached entry points
        // into the deleted folder.
        fs::current_path(previous_);
        fs::remove_all(folder_);
        plat::ResetPlatformState();
    }

    // Creates a host file (UTF-8 name) behind the mapper's back.
    static void Touch(const std::string& path, const std::string& content = "") {
        // The stream is a temporary, so the file is written and closed before the call returns.
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Sorted, so comparisons do not depend on the order in which the folder is listed.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Opens through the mapper with a runtime mode; success means the open and the close both
    // worked, while the fwrite count is not checked.
    static bool Write(std::string_view path, const char* mode, const std::string& content) {
        std::FILE* file = plat::FileOpen(path, mode);
        if (!file) return false;
        std::fwrite(content.data(), 1, content.size(), file);
        return std::fclose(file) == 0;
    }

    fs::path previous_;
    fs::path folder_;
};

TEST_F(HostPath, MatchesComponentsInAnyCase) {
    fs::create_directories("bmp/Sub");
    Touch("bmp/title.BMP");
    Touch("bmp/Sub/x.png");
    // Each program path with the host path it must map to; "." and ".." are resolved on the text,
    // so "missing" needs no folder on disk, and an empty path maps to an empty one.
    struct Case {
        const char* program;
        const char* host;
    } cases[] = {
        {"bmp\\Title.bmp", "bmp/title.BMP"},
        {"BMP\\TITLE.BMP", "bmp/title.BMP"},
        {"Bmp/sub\\X.PNG", "bmp/Sub/x.png"},
        {".\\BMP\\.\\title.bmp", "bmp/title.BMP"},
        {"bmp\\sub\\..\\TITLE.bmp", "bmp/title.BMP"},
        {"missing\\..\\Bmp\\Title.bmp", "bmp/title.BMP"},  // settled on the text
        {"bmp\\\\Title.bmp", "bmp/title.BMP"},
        {"BMP\\", "bmp/"},
        {"bmp\\..", "."},
        {"", ""},
    };
    // The failing program path is printed with each mismatch.
    for (const auto& c : cases) EXPECT_EQ(plat::MapPath(c.program), c.host) << c.program;
}

TEST_F(HostPath, AbsoluteAndParentPaths) {
    fs::create_directories("Data");
    Touch("Data/Save.dat", "x");
    const std::string root = fs::current_path().string();
    ASSERT_EQ(plat::CurrentDirectory(), root);
    EXPECT_EQ(plat::MapPath(root + "\\data\\SAVE.DAT"), root + "/Data/Save.dat");
    EXPECT_EQ(plat::MapPath(root + "/DATA/save.dat"), root + "/Data/Save.dat");
    // The leading backslash makes the path absolute, and ".." above the root is dropped, so only
    // root + "\DATA" is left to match.
    EXPECT_EQ(plat::MapPath("\\..\\.." + root + "\\DATA"),
              root + "/Data");  // no parent above the root

    // Leading ".." components leave the current folder and are matched from there.
    const std::string name = folder_.filename().string();
    std::string upper = name;
    // Upper-cases the temporary folder's name, so matching the component after ".." must ignore
    // case, turning k4-host-path-ab12cd into K4-HOST-PATH-AB12CD.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(plat::MapPath("..\\" + upper + "\\data\\save.DAT"), "../" + name + "/Data/Save.dat");
}

TEST_F(HostPath, ExactCaseWinsOverOtherSpellings) {
    Touch("a.txt", "lower");
    Touch("A.TXT", "upper");
    // When both spellings exist, a name that matches one exactly maps to that one.
    EXPECT_EQ(plat::MapPath("a.txt"), "a.txt");
    EXPECT_EQ(plat::MapPath("A.TXT"), "A.TXT");
    // Neither spelling is exact: the choice must not depend on the listing order.
    EXPECT_EQ(plat::MapPath("A.txt"), "A.TXT");
}

TEST_F(HostPath, Cp932NameWithBackslashTrailByte) {
    // In CP932 the first character of this name ends in byte 0x5C, which is also the backslash, so
    // the mapper must read it as a trail byte and not as a separator.
    const std::string folder = Utf8(u8"ソフト");  // 0x83 0x5C starts it
    fs::create_directories(folder);
    Touch(folder + "/" + Utf8(u8"表.TXT"), "table");
    const std::string program = "\x83\x5C\x83\x74\x83\x67\\\x95\x5C.txt";
    // Holds only when narrow literals are compiled to CP932, so the escaped bytes and the written
    // text name the same path.
    ASSERT_EQ(std::string("ソフト\\表.txt"), program);
    EXPECT_EQ(plat::MapPath(program), folder + "/" + Utf8(u8"表.TXT"));
    std::FILE* file = plat::FileOpen(program, "rt");
    ASSERT_NE(file, nullptr);
    // Zero-filled and larger than the five bytes read, so EXPECT_STREQ finds a terminator.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 5, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(text, "table");
}

TEST_F(HostPath, CreatedFileKeepsTheNameAskedFor) {
    fs::create_directories("save");
    // SAVE matches the existing folder save, while the missing file keeps the spelling the program
    // asked for.
    ASSERT_TRUE(Write("SAVE\\Slot01.DAT", "wb", "1"));
    // The CP932 name 0x95 0x5C is created on the host under its UTF-8 spelling 表.txt.
    ASSERT_TRUE(Write("save\\\x95\x5C.txt", "wt", "2"));
    EXPECT_EQ(Names("save"), (std::vector<std::string>{"Slot01.DAT", Utf8(u8"表.txt")}));
}

TEST_F(HostPath, WritingAnotherCaseWritesTheExistingFile) {
    fs::create_directories("data");
    Touch("data/save.dat", "old");
    // Truncates the existing save.dat although the path is spelled in another case.
    ASSERT_TRUE(Write("DATA\\Save.dat", "wb", "new"));
    // Appends to that same file, so it ends up as new+ and no second file appears.
    ASSERT_TRUE(Write("Data\\SAVE.DAT", "ab", "+"));
    EXPECT_EQ(Names("data"), (std::vector<std::string>{"save.dat"}));
    EXPECT_EQ(Read("data/save.dat"), "new+");
}

TEST_F(HostPath, MissingComponentKeepsTheRestSpelled) {
    fs::create_directories("stage/Inner");
    // Once a component is missing, it and every component after it keep the program's spelling.
    EXPECT_EQ(plat::MapPath("STAGE\\Missing\\inner\\File.TXT"), "stage/Missing/inner/File.TXT");
    EXPECT_EQ(plat::MapPath("Stage\\INNER\\new.txt"), "stage/Inner/new.txt");
    // Writing does not create missing folders: the open fails.
    EXPECT_EQ(plat::FileOpen("stage\\Missing\\x.txt", "wb"), nullptr);
}

TEST_F(HostPath, ProgramsOwnChangesAreSeenAtOnce) {
    fs::create_directories("dir");
    fs::create_directories("other");
    Touch("dir/seed.txt");
    Touch("other/seed.txt");
    // The folders' times are put back to one old value after every change, as on a file
    // system whose clock ticks coarsely: only the mapper's own bookkeeping reveals changes.
    const auto pin = [] {
        // atime, then mtime, both set to the same whole second.
        const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        // An ASSERT inside this lambda only returns from the lambda; the test itself goes on.
        for (const char* folder : {"dir", "other"})
            ASSERT_EQ(utimensat(AT_FDCWD, folder, old, 0), 0);
    };
    pin();
    ASSERT_EQ(plat::MapPath("DIR\\SEED.TXT"), "dir/seed.txt");
    ASSERT_EQ(plat::MapPath("OTHER\\SEED.TXT"), "other/seed.txt");

    ASSERT_TRUE(Write("dir\\Made.txt", "wb", "m"));
    pin();
    // The folder's time has not moved, so only the mapper's record of its own write can explain
    // Made.txt being found.
    EXPECT_EQ(plat::MapPath("DIR\\made.TXT"), "dir/Made.txt");

    ASSERT_TRUE(plat::CreateDirectory("dir\\Sub"));
    pin();
    EXPECT_EQ(plat::MapPath("dir\\SUB"), "dir/Sub");
    // Fails because Sub already exists when case is ignored.
    EXPECT_FALSE(plat::CreateDirectory("DIR\\sub"));  // exists in another case
    EXPECT_TRUE(plat::IsDirectory("dir\\SUB"));

    ASSERT_TRUE(plat::MoveFile("dir\\made.txt", "OTHER\\Moved.txt"));
    pin();
    EXPECT_EQ(plat::MapPath("other\\MOVED.TXT"), "other/Moved.txt");
    // The moved file is gone from dir, so the name falls back to the spelling asked for.
    EXPECT_EQ(plat::MapPath("dir\\MADE.txt"), "dir/MADE.txt");

    ASSERT_TRUE(plat::DeleteFile("OTHER\\moved.TXT"));
    pin();
    EXPECT_EQ(plat::MapPath("other\\MOVED.txt"), "other/MOVED.txt");
    // The file was deleted above, so deleting it a second time fails.
    EXPECT_FALSE(plat::DeleteFile("other\\Moved.txt"));
    EXPECT_FALSE(plat::DeleteFile("dir\\sub"));  // a folder is not a file
    EXPECT_EQ(Names("dir"), (std::vector<std::string>{"Sub", "seed.txt"}));
    EXPECT_EQ(Names("other"), (std::vector<std::string>{"seed.txt"}));
}

TEST_F(HostPath, MoveReplacesTargetAndCanChangeCase) {
    Touch("from.txt", "from");
    Touch("To.txt", "to");
    // to.TXT resolves to the existing To.txt, which is replaced; the result keeps the name To.txt
    // with the content from.
    ASSERT_TRUE(plat::MoveFile("FROM.TXT", "to.TXT"));
    EXPECT_EQ(Names("."), (std::vector<std::string>{"To.txt"}));
    EXPECT_EQ(Read("To.txt"), "from");

    // Source and target are the same file in two cases; the move renames it to the target's
    // spelling TO.TXT.
    ASSERT_TRUE(plat::MoveFile("to.txt", "TO.TXT"));
    EXPECT_EQ(Names("."), (std::vector<std::string>{"TO.TXT"}));
    EXPECT_FALSE(plat::MoveFile("absent.txt", "x.txt"));
}

TEST_F(HostPath, ChangesBehindTheMappersBackAreSeen) {
    fs::create_directories("dir");
    Touch("dir/seed.txt");
    // The folder last changed long ago, so its listing is trusted until the time moves.
    const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    // Gives the folder an old time when the listing is first read and cached.
    ASSERT_EQ(utimensat(AT_FDCWD, "dir", old, 0), 0);
    ASSERT_EQ(plat::MapPath("DIR\\SEED.TXT"), "dir/seed.txt");

    Touch("dir/Outside.txt");
    const timespec later[2] = {{1'000'000'100, 0}, {1'000'000'100, 0}};
    // The folder's time moves after the new file appears, which is what makes the mapper list the
    // folder again.
    ASSERT_EQ(utimensat(AT_FDCWD, "dir", later, 0), 0);
    EXPECT_EQ(plat::MapPath("dir\\OUTSIDE.TXT"), "dir/Outside.txt");
    fs::remove("dir/Outside.txt");
    // Removing the file sets the folder's time to now, which differs from the pinned time, so the
    // removal is seen.
    EXPECT_EQ(plat::MapPath("dir\\OUTSIDE.TXT"), "dir/OUTSIDE.TXT");
}

TEST_F(HostPath, ChangeWithinOneTimestampTickIsSeen) {
    fs::create_directories("dir");
    Touch("dir/seed.txt");
    struct stat before;
    ASSERT_EQ(stat("dir", &before), 0);
    ASSERT_EQ(plat::MapPath("DIR\\SEED.TXT"), "dir/seed.txt");

    // A coarse clock would leave the folder's time as it was: put it back by hand.
    Touch("dir/Late.txt");
    // Unlike the test above, the folder's time here is recent; putting both times back makes the
    // folder's stat look as it did when it was listed.
    const timespec same[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, "dir", same, 0), 0);
    EXPECT_EQ(plat::MapPath("dir\\late.txt"), "dir/Late.txt");
    fs::remove("dir/Late.txt");
    ASSERT_EQ(utimensat(AT_FDCWD, "dir", same, 0), 0);
    // The removal must be seen as well, so the name falls back to its asked spelling.
    EXPECT_EQ(plat::MapPath("dir\\late.txt"), "dir/late.txt");
}

TEST_F(HostPath, OpenModesOfTheWindowsRuntime) {
    Touch("m.txt", "abc");
    for (const char* mode : {"r", "rt", "rb", "rt+", "r+b"}) {
        std::FILE* file = plat::FileOpen("M.TXT", mode);
        ASSERT_NE(file, nullptr) << mode;
        EXPECT_EQ(std::fgetc(file), 'a') << mode;
        std::fclose(file);
    }
    EXPECT_TRUE(Write("n.txt", "wt", "x"));
    // at+ on another case appends to n.txt, so it holds xy.
    EXPECT_TRUE(Write("N.TXT", "at+", "y"));
    EXPECT_EQ(Read("n.txt"), "xy");
    // A mode with no r, w or a is refused, as is a null mode.
    EXPECT_EQ(plat::FileOpen("m.txt", "t"), nullptr);
    EXPECT_EQ(plat::FileOpen("m.txt", nullptr), nullptr);
    EXPECT_EQ(plat::FileOpen("absent.txt", "rb"), nullptr);
}

TEST_F(HostPath, HostileInputFailsQuietly) {
    // Names far past any host limit must fail, not crash.
    const std::string longName(100000, 'A');
    EXPECT_EQ(plat::FileOpen(longName, "wb"), nullptr);
    EXPECT_EQ(plat::FileOpen(std::string(5000, '\\') + longName, "rb"), nullptr);
    EXPECT_FALSE(plat::FileExists(std::string(50000, 'x') + "\\..\\y"));

    std::string garbage;
    for (int i = 1; i < 256; ++i) garbage += static_cast<char>(i);
    // Lone lead bytes before separators, 0xFF, 0xFC and ".." repeated many times.
    for (int i = 0; i < 50; ++i) garbage += "\x81\\\xFF/..\\\xFC";
    EXPECT_FALSE(plat::FileExists(garbage));
    EXPECT_EQ(plat::FileOpen(garbage, "rb"), nullptr);
    // The path ends at a zero byte, as the program's strings do.
    Touch("z.txt");
    // The length 11 keeps the zero byte in the string; the mapper stops there, so the trailing
    // \..\x is ignored.
    EXPECT_EQ(plat::MapPath(std::string("Z.TXT\0\\..\\x", 11)), "z.txt");
}

TEST_F(HostPath, ThreadsShareTheCache) {
    fs::create_directories("Shared");
    for (int i = 0; i < 20; ++i) Touch("Shared/File" + std::to_string(i) + ".txt");
    std::vector<std::thread> threads;
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t) {
        // t is captured by value; each thread writes only its own failures slot, so the counters
        // do not race.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (int i = 0; i < 20; ++i) {
                    const std::string n = std::to_string(i);
                    if (plat::MapPath("shared\\FILE" + n + ".TXT") != "Shared/File" + n + ".txt")
                        ++failures[t];
                }
                // In every round, thread 0 empties the cache and thread 1 creates a file in
                // Shared, so lookups race with both invalidation and folder changes.
                if (t == 0) {
                    plat::ClearPathCache();
                } else if (t == 1) {
                    std::FILE* file = plat::FileOpen("shared\\Own" + std::to_string(round), "wb");
                    if (!file)
                        ++failures[t];
                    else
                        std::fclose(file);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Comparing the whole vector shows which thread failed, and how often.
    EXPECT_EQ(failures, std::vector<int>(6, 0));
}

// ---- The folder operations of an all-or-nothing copy ----

TEST_F(HostPath, IsRegularFileTakesPlainFilesAndWhatLinksToThem) {
    Touch("File.dat");
    fs::create_directory("Folder");
    ASSERT_EQ(mkfifo("pipe", 0666), 0);
    fs::create_symlink("File.dat", "link");
    EXPECT_TRUE(plat::IsRegularFile("FILE.DAT"));
    // A link to a regular file counts; a folder, a FIFO and a missing name do not.
    EXPECT_TRUE(plat::IsRegularFile("link"));
    EXPECT_FALSE(plat::IsRegularFile("folder"));
    EXPECT_FALSE(plat::IsRegularFile("pipe"));
    EXPECT_FALSE(plat::IsRegularFile("missing"));
}

TEST_F(HostPath, UniqueFoldersAreNewPrivateAndNamedInTheMappedFolder) {
    fs::create_directory("Sub");
    const std::string first = plat::CreateUniqueDirectory("SUB\\copy-");
    const std::string second = plat::CreateUniqueDirectory("SUB\\copy-");
    // The program's prefix followed by six generated characters.
    ASSERT_EQ(first.size(), std::string("SUB\\copy-").size() + 6);
    // The returned name starts with the prefix exactly as given, SUB included, while the folder is
    // created inside Sub.
    ASSERT_EQ(first.rfind("SUB\\copy-", 0), 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(plat::IsDirectory(first));
    EXPECT_TRUE(plat::IsDirectory(second));
    std::vector<std::string> made{first.substr(4), second.substr(4)};
    std::sort(made.begin(), made.end());
    EXPECT_EQ(Names("Sub"), made);
    // Permissions must be exactly rwx for the owner and none for anyone else.
    EXPECT_EQ(fs::status("Sub/" + first.substr(4)).permissions() & fs::perms::all,
              fs::perms::owner_all);
    // A missing parent folder gives an empty string.
    EXPECT_EQ(plat::CreateUniqueDirectory("missing\\copy-"), "");
}

TEST_F(HostPath, CopyPermissionsTakesTheBitsOfTheSource) {
    fs::create_directory("from");
    fs::create_directory("to");
    // 0750 on the source, which the target must copy exactly.
    fs::permissions("from", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ASSERT_TRUE(plat::CopyPermissions("FROM", "TO"));
    EXPECT_EQ(fs::status("to").permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(plat::CopyPermissions("missing", "to"));
}

TEST_F(HostPath, MoveFileNoReplaceNeverReplacesEvenAnEmptyFolder) {
    fs::create_directory("Copy");
    Touch("Copy/a.dat", "a");
    fs::create_directory("empty");
    Touch("file", "the user's");
    // Even an empty folder as target is refused and stays empty.
    EXPECT_FALSE(plat::MoveFileNoReplace("copy", "empty"));
    // FILE maps to the existing file, which is refused and left unchanged.
    EXPECT_FALSE(plat::MoveFileNoReplace("copy", "FILE"));
    EXPECT_EQ(Read("file"), "the user's");
    EXPECT_TRUE(fs::is_empty("empty"));

    ASSERT_TRUE(plat::MoveFileNoReplace("COPY", "Data"));
    EXPECT_EQ(Names("."), (std::vector<std::string>{"Data", "empty", "file"}));
    EXPECT_EQ(plat::MapPath("data\\A.DAT"), "Data/a.dat");
    // copy was moved away above, so it no longer exists.
    EXPECT_FALSE(plat::MoveFileNoReplace("copy", "other"));
}

TEST_F(HostPath, RemoveDirectoryTreeTakesAReadOnlyFolderButNothingItLinksTo) {
    fs::create_directories("outside");
    Touch("outside/keep.dat", "outside");
    fs::create_directories("tree/inner");
    Touch("tree/inner/a.dat");
    // A link inside the tree to a folder outside it, which removal must not follow.
    fs::create_directory_symlink("../outside", "tree/link");
    // 0500 leaves the tree read-only, so its entries cannot be removed until that is changed.
    fs::permissions("tree", fs::perms::owner_read | fs::perms::owner_exec);
    ASSERT_EQ(plat::MapPath("TREE"), "tree");

    EXPECT_TRUE(plat::RemoveDirectoryTree("TREE"));
    EXPECT_EQ(Names("."), (std::vector<std::string>{"outside"}));
    EXPECT_EQ(Read("outside/keep.dat"), "outside");
    // The check goes through the mapper, so it also covers the cached listing.
    EXPECT_FALSE(plat::FileExists("tree"));
}

// ---- Files the program writes ----

// What may lie in the place of a file the program writes, in a game folder unpacked from an
// archive or left by another program.
enum class Planted { Link, HardLink, DanglingLink, DeviceLink, Pipe, PipeWithReader, Folder };

// One case: the name used for the test, what lies at Log.txt beforehand, and the FileOpen mode.
struct PlantedWrite {
    const char* name;
    Planted planted;
    const char* mode;
    bool opens;  // the open succeeds, and then the entry is a regular file with what was written
};

// "w" and "a" make the file anew in the place of a link, symbolic or hard; an update and an
// exclusive create never write through one. A pipe, with a reader or not, and a folder are
// refused.
const PlantedWrite kPlantedWrites[] = {
    {"LinkWt", Planted::Link, "wt", true},
    {"LinkAb", Planted::Link, "ab", true},
    {"LinkRtPlus", Planted::Link, "rt+", false},
    {"LinkWbx", Planted::Link, "wbx", false},
    {"HardLinkWt", Planted::HardLink, "wt", true},
    {"HardLinkAb", Planted::HardLink, "ab", true},
    {"HardLinkRtPlus", Planted::HardLink, "rt+", false},
    {"HardLinkWbx", Planted::HardLink, "wbx", false},
    {"DanglingLinkWb", Planted::DanglingLink, "wb", true},
    {"DanglingLinkWbx", Planted::DanglingLink, "wbx", false},
    {"DeviceLinkWb", Planted::DeviceLink, "wb", true},
    {"DeviceLinkRPlusB", Planted::DeviceLink, "r+b", false},
    {"PipeWt", Planted::Pipe, "wt", false},
    {"PipeAt", Planted::Pipe, "at", false},
    {"PipeRtPlus", Planted::Pipe, "rt+", false},
    {"PipeWbx", Planted::Pipe, "wbx", false},
    {"PipeWithReaderWt", Planted::PipeWithReader, "wt", false},
    {"PipeWithReaderRtPlus", Planted::PipeWithReader, "rt+", false},
    {"FolderWt", Planted::Folder, "wt", false},
    {"FolderRtPlus", Planted::Folder, "rt+", false},
};

// The HostPath fixture's SetUp and TearDown give each case its own fresh folder.
class PlantedWriteTest : public HostPath, public testing::WithParamInterface<PlantedWrite> {};

TEST_P(PlantedWriteTest, NeverWritesThroughALinkNorWaitsOnAPipe) {
    const PlantedWrite& c = GetParam();
    fs::create_directories("outside");
    Touch("outside/keep.txt", "outside");
    // Stays -1 unless the case opens a reader on the pipe.
    int reader = -1;
    switch (c.planted) {
        case Planted::Link:
            // The link target is relative to the link's folder, which here is the current folder.
            fs::create_symlink("outside/keep.txt", "Log.txt");
            break;
        case Planted::HardLink:
            fs::create_hard_link("outside/keep.txt", "Log.txt");
            break;
        case Planted::DanglingLink:
            // The target does not exist; a write that followed the link would create
            // outside/made.txt.
            fs::create_symlink("outside/made.txt", "Log.txt");
            break;
        case Planted::DeviceLink:
            // A link to a device file, where a followed write would send data to /dev/null.
            fs::create_symlink("/dev/null", "Log.txt");
            break;
        case Planted::Pipe:
            ASSERT_EQ(mkfifo("Log.txt", 0600), 0);
            break;
        case Planted::PipeWithReader:
            ASSERT_EQ(mkfifo("Log.txt", 0600), 0);
            // A reader lets a blocking open for writing through at once: only the check of
            // what was opened refuses it.
            reader = open("Log.txt", O_RDONLY | O_NONBLOCK);
            // O_NONBLOCK lets this open return without a writer.
            ASSERT_GE(reader, 0);
            break;
        case Planted::Folder:
            fs::create_directory("Log.txt");
            break;
    }
    // An open that waits on a pipe without a reader would hang the test: when the write has
    // not come back after a generous wait, a reader is opened to let it through, and the case
    // fails.
    std::atomic<bool> written{false};
    std::atomic<bool> rescued{false};
    std::thread rescue;
    // Only a pipe with no reader can make the write wait.
    if (c.planted == Planted::Pipe) {
        rescue = std::thread([&] {
            // Polls each millisecond, up to 30000 times, about thirty seconds.
            for (int i = 0; i < 30000 && !written; ++i) usleep(1000);
            if (written) return;
            rescued = true;
            // A reader lets a waiting open go through; it is kept open until the write returns,
            // then closed.
            const int late = open("Log.txt", O_RDONLY | O_NONBLOCK);
            while (!written) usleep(1000);
            if (late >= 0) close(late);
        });
    }
    // Opened through another case, as the program's paths may ask.
    EXPECT_EQ(Write("LOG.TXT", c.mode, "own"), c.opens);
    // Set only after Write returns, whether or not the open succeeded.
    written = true;
    if (rescue.joinable()) rescue.join();
    EXPECT_FALSE(rescued) << "the open waited on the pipe";
    if (reader >= 0) {
        char byte;
        // Nonblocking: 0 or -1 means no data arrived, while 1 would mean the write went into the
        // pipe.
        EXPECT_LE(read(reader, &byte, 1), 0) << "a byte reached the pipe";
        close(reader);
    }
    EXPECT_EQ(Read("outside/keep.txt"), "outside");
    EXPECT_FALSE(fs::exists("outside/made.txt"));
    // symlink_status does not follow links, so this is the entry at Log.txt itself.
    const fs::file_status status = fs::symlink_status("Log.txt");
    if (c.opens) {
        EXPECT_TRUE(fs::is_regular_file(status));
        EXPECT_EQ(Read("Log.txt"), "own");
        // A count of 1 shows a new file, not keep.txt through the planted hard link.
        EXPECT_EQ(fs::hard_link_count("Log.txt"), 1u);
    } else if (c.planted == Planted::HardLink) {
        // Both names of the hard link remain, so the count stays 2.
        EXPECT_EQ(fs::hard_link_count("Log.txt"), 2u) << "what was there is left";
    } else {
        EXPECT_NE(status.type(), fs::file_type::regular);
        EXPECT_NE(status.type(), fs::file_type::not_found) << "what was there is left";
    }
}

// gtest names each instance from the case's name field, which must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, PlantedWriteTest, testing::ValuesIn(kPlantedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostPath, ExclusiveCreateMakesOnlyANewFile) {
    EXPECT_TRUE(Write("New.tmp", "wbx", "first"));
    EXPECT_FALSE(Write("New.tmp", "wbx", "second"));
    // errno is left at EEXIST by the failed exclusive open.
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Read("New.tmp"), "first");
}

TEST_F(HostPath, WriteEmptiesARegularFileOnlyWhenAsked) {
    Touch("f.txt", "old");
    // at appends and does not truncate.
    EXPECT_TRUE(Write("F.TXT", "at", "+"));
    EXPECT_EQ(Read("f.txt"), "old+");
    EXPECT_TRUE(Write("F.TXT", "wt", "new"));
    EXPECT_EQ(Read("f.txt"), "new");
}

TEST_F(HostPath, OpenFileSizeAndHostReads) {
    Touch("sized.dat", std::string(1234, 'x'));
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // Given a host path built from the fixture's folder, not a program path.
    std::FILE* file = plat::HostFileOpenForRead((folder_ / "sized.dat").string());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(plat::OpenFileSize(file), 1234u);
    std::fclose(file);
    // A pipe is refused at once rather than waited on.
    EXPECT_EQ(plat::HostFileOpenForRead((folder_ / "pipe").string()), nullptr);
    // A null stream gives size 0.
    EXPECT_EQ(plat::OpenFileSize(nullptr), 0u);
}

}  // namespace
