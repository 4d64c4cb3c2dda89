// Path functions over program paths (CP932, "\" separators): extensions, directories,
// numbered files on disk, relative and absolute forms against the current folder, and the
// creation of "data" from "default" with its question, its refusal and a failed copy.
#include "base/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/os/cp932.h"
#include "platform/os/host_path.h"
#include "platform/os/race_point.h"
#include "platform/seams/script_state.h"
#include "platform/seams/seams.h"
#include "platform/ui/message_box.h"
#include "support/child_process.h"
#include "support/outside_dir.h"
#include "support/pinned_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Host names are UTF-8 while program paths are CP932.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

void WriteHostFile(const std::string& hostPath, const std::string& content) {
    fs::create_directories(fs::path(hostPath).parent_path().empty()
                               ? fs::path(".")
                               : fs::path(hostPath).parent_path());
    std::ofstream(hostPath, std::ios::binary) << content;
}

std::string ReadHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program-path form of the current folder: "\tmp\k4-test-..." in CP932.
std::string ProgramCurrentFolder() {
    std::string folder = plat::Utf8ToCp932(plat::CurrentDirectory());
    for (char& c : folder) {
        if (c == '/') c = '\\';
    }
    return folder;
}

// ---- Extensions ----

TEST(PathText, ReplaceExtensionFindsTheLastDotAnywhere) {
    struct Case {
        const char* source;
        const char* extension;
        int result;
        const char* expected;
    } cases[] = {
        {"data\\stg4\\a.stg4_003", "stg4", 1, "data\\stg4\\a.stg4"},
        // The folder's dot is the last one: the folder name changes and the file name goes.
        {"data.old\\stage", "stg4", 1, "data.stg4"},
        {"a.b.c", nullptr, 1, "a.b"},
        {"name.", "rpl4", 1, "name.rpl4"},
        {".hidden", nullptr, 1, ""},
        // No dot: the destination is the unchanged copy.
        {"data\\readme", "stg4", 0, "data\\readme"},
        {"", "stg4", 0, ""},
    };
    for (const Case& c : cases) {
        std::string dest = "previous";
        EXPECT_EQ(ReplaceExtension(dest, c.source, c.extension), c.result) << c.source;
        EXPECT_EQ(dest, c.expected) << c.source;
    }
}

TEST(PathText, ResultsLongerThanAPathAreRefusedNotCut) {
    const std::string longName = std::string(kMaxPathLength - 4, 'a') + ".x";  // 257 bytes
    std::string dest = "keep";
    EXPECT_EQ(ReplaceExtension(dest, longName, "stg4"), 0);
    EXPECT_EQ(dest, "keep");
    EXPECT_EQ(ReplaceExtension(dest, longName, "stg"), 1);
    EXPECT_EQ(dest.size(), kMaxPathLength);

    EXPECT_EQ(InsertNumberSuffix(dest = "keep", longName, 1, 2), 0);
    EXPECT_EQ(dest, "keep");
    // The numbered names of a base that is already at the limit cannot exist.
    EXPECT_EQ(FindLatestNumberedFile(dest, std::string(kMaxPathLength - 3, 'a') + ".stg4", "stg4"),
              0);
    EXPECT_EQ(dest, "keep");
}

TEST(PathText, StripGetAndInsertAtTheLastDot) {
    std::string path = "x.stg4_001";
    EXPECT_EQ(StripExtension(path), 1);
    EXPECT_EQ(path, "x");
    path = "data.old\\readme";
    EXPECT_EQ(StripExtension(path), 1);
    EXPECT_EQ(path, "data");
    path = "readme";
    EXPECT_EQ(StripExtension(path), 0);
    EXPECT_EQ(path, "readme");

    std::string ext = "none";
    EXPECT_EQ(GetExtension(ext, "a.rpl4_747"), 1);
    EXPECT_EQ(ext, "rpl4_747");
    EXPECT_EQ(GetExtension(ext, "a."), 1);
    EXPECT_EQ(ext, "");
    ext = "none";
    EXPECT_EQ(GetExtension(ext, "readme"), 0);
    EXPECT_EQ(ext, "none");

    std::string out = "none";
    EXPECT_EQ(InsertNumberSuffix(out, "a.rpl4_747", 1, 2), 1);
    EXPECT_EQ(out, "a_12.rpl4_747");
    EXPECT_EQ(InsertNumberSuffix(out, "dir.x\\b.stg4", 0, 9), 1);
    EXPECT_EQ(out, "dir.x\\b_09.stg4");
    EXPECT_EQ(InsertNumberSuffix(out = "none", "readme", 1, 2), 0);
    EXPECT_EQ(out, "none");
    // At most 31 characters of extension.
    EXPECT_EQ(InsertNumberSuffix(out, "a." + std::string(31, 'e'), 3, 4), 1);
    EXPECT_EQ(out, "a_34." + std::string(31, 'e'));
    EXPECT_EQ(InsertNumberSuffix(out = "none", "a." + std::string(32, 'e'), 3, 4), 0);
    EXPECT_EQ(out, "none");
}

TEST(PathText, StripDirectoryStepsOverDoubleByteCharacters) {
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"data\\stg4\\a.stg4", "a.stg4"},
        {"a.stg4", "a.stg4"},
        {"data\\", ""},
        {"data/stg4/a.stg4", "a.stg4"},  // paths given on this system's command line
        // 表 (0x95 0x5C) and ソ (0x83 0x5C): the 0x5C is their second byte, no separator.
        {"data\\\x95\x5C.stg4", "\x95\x5C.stg4"},
        {"data\\\x83\x5C", "\x83\x5C"},
        {"\x83\x5C\x95\x5C", "\x83\x5C\x95\x5C"},
        // A double-byte character whose second byte is in the lead range (0x81 0x81): the
        // "\" after it is a separator.
        {"\x81\x81\\x", "x"},
        // 0x81 0x5C is a character (a dash): no separator in it.
        {"a\x81\\", "a\x81\\"},
        // A lone lead byte at the end of the text forms no character.
        {"dir\\a\x81", "a\x81"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        StripDirectory(path);
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

// ---- Numbered files ----

class PathFiles : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(PathFiles, FindLatestNumberedFileTakesTheHighestNumberNotTheNewestFile) {
    struct Case {
        std::vector<const char*> present;  // under data/stg4
        const char* expected;              // "" when none is found
    } cases[] = {
        {{"a.stg4_000", "a.stg4_999"}, "data\\stg4\\a.stg4_999"},
        {{"a.stg4_000"}, "data\\stg4\\a.stg4_000"},
        {{"a.stg4_010", "a.stg4_003"}, "data\\stg4\\a.stg4_010"},
        {{"a.stg4_100", "a.stg4_099", "a.stg4_1000", "a.stg4_9"}, "data\\stg4\\a.stg4_100"},
        // Other names and the bare name do not count.
        {{"a.stg4", "b.stg4_500", "a.stg5_600"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all("data");
        fs::create_directories("data/stg4");
        for (const char* name : c.present) WriteHostFile(std::string("data/stg4/") + name, "x");
        plat::ClearPathCache();
        std::string dest = "unchanged";
        // The base's own numbered extension is replaced first.
        const int found = FindLatestNumberedFile(dest, "data\\stg4\\a.stg4_003", "stg4");
        EXPECT_EQ(found, *c.expected ? 1 : 0) << c.expected;
        EXPECT_EQ(dest, *c.expected ? c.expected : "unchanged");
    }
}

TEST_F(PathFiles, FindLatestNumberedFileMapsShiftJisNamesAndCaseAndWorksInPlace) {
    // "森.stg4" on disk in UTF-8 and another case; the program asks in CP932.
    WriteHostFile(Utf8(u8"Data/STG4/森.STG4_042"), "x");
    WriteHostFile(Utf8(u8"Data/STG4/森.STG4_007"), "x");
    std::string path = "data\\stg4\\\x90\x58.stg4";
    EXPECT_EQ(FindLatestNumberedFile(path, "stg4"), 1);
    EXPECT_EQ(path, "data\\stg4\\\x90\x58.stg4_042");
    EXPECT_TRUE(plat::FileExists(path));

    // A name without a dot is searched as it is.
    WriteHostFile("plain_005", "x");
    std::string plain = "plain";
    EXPECT_EQ(FindLatestNumberedFile(plain, "stg4"), 1);
    EXPECT_EQ(plain, "plain_005");
}

// In a folder changed a moment ago a listing cannot be trusted for a miss, yet one search
// reads it once for its thousand candidates; the next search reads it again and so sees a
// file added in between.
TEST_F(PathFiles, FindLatestNumberedFileReadsAChangedFolderOncePerSearch) {
    fs::create_directories("data/stg4");
    WriteHostFile("data/stg4/a.stg4_000", "x");
    plat::ClearPathCache();
    const std::uint64_t before = plat::ListingReads();
    std::string dest;
    EXPECT_EQ(FindLatestNumberedFile(dest, "data\\stg4\\a.stg4", "stg4"), 1);
    EXPECT_EQ(dest, "data\\stg4\\a.stg4_000");
    EXPECT_EQ(plat::ListingReads() - before, 1u);

    WriteHostFile("data/stg4/a.stg4_500", "x");
    EXPECT_EQ(FindLatestNumberedFile(dest, "data\\stg4\\a.stg4", "stg4"), 1);
    EXPECT_EQ(dest, "data\\stg4\\a.stg4_500");
    EXPECT_EQ(plat::ListingReads() - before, 2u);
}

// ---- Relative and absolute forms ----

TEST_F(PathFiles, MakeRelativePathGivesTheDotForm) {
    const std::string here = ProgramCurrentFolder();
    const std::string parentName = fs::current_path().parent_path().string();
    const std::string self = fs::current_path().filename().string();
    struct Case {
        std::string path;
        int result;
        std::string expected;
    } cases[] = {
        {here + "\\data\\stg4\\a.stg4", 1, ".\\data\\stg4\\a.stg4"},
        {here + "/data/a.stg4", 1, ".\\data\\a.stg4"},
        {here + "\\data\\work\\..\\.\\a.stg4", 1, ".\\data\\a.stg4"},
        {here + "\\data\\", 1, ".\\data\\"},
        // No "/TMP" here: the mapper leads that spelling to "/tmp", the current folder's.
        {"\\TMP" + here.substr(4) + "\\x", 1, ".\\x"},
        {"\\tmp\\k4-elsewhere\\x.stg4", 1, "..\\k4-elsewhere\\x.stg4"},
        // The current folder itself, as a file, is reached from its parent.
        {here, 1, "..\\" + self},
        // Relative paths are left alone.
        {"data\\a.stg4", 1, "data\\a.stg4"},
        {".\\a", 1, ".\\a"},
        {"", 1, ""},
    };
    ASSERT_EQ(parentName, "/tmp");  // TempDir's folders lie in /tmp
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(MakeRelativePath(path), c.result) << c.path;
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

// Two folders whose names differ only in case are two folders: a path into the other one
// must not become a path into the current one. A spelling in another case that leads to the
// current folder itself (no folder of that exact name) is still the current folder.
TEST_F(PathFiles, FoldersThatDifferOnlyInCaseStayApart) {
    fs::create_directories("Game/data");
    fs::create_directories("game/data");
    fs::create_directories("Solo/data");
    const std::string top = ProgramCurrentFolder();
    struct Case {
        const char* current;
        std::string path;
        std::string expected;
    } cases[] = {
        {"Game", top + "\\game\\data\\a.stg4", top + "\\game\\data\\a.stg4"},
        {"game", top + "\\Game\\data\\a.stg4", top + "\\Game\\data\\a.stg4"},
        {"Game", top + "\\Game\\data\\a.stg4", ".\\data\\a.stg4"},
        {"game", top + "\\game\\data\\a.stg4", ".\\data\\a.stg4"},
        {"Solo", top + "\\SOLO\\data\\a.stg4", ".\\data\\a.stg4"},
    };
    const fs::path start = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::current_path(start / c.current);
        plat::ClearPathCache();
        std::string path = c.path;
        EXPECT_EQ(MakeRelativePath(path), 1);
        EXPECT_EQ(path, c.expected);
    }
    fs::current_path(start);
}

TEST_F(PathFiles, RelativeFormOfAShiftJisFolderAndTheLengthLimit) {
    fs::create_directory(Utf8(u8"表"));
    fs::current_path(Utf8(u8"表"));
    plat::ClearPathCache();
    const std::string here = ProgramCurrentFolder();
    ASSERT_EQ(here.substr(here.size() - 3), "\\\x95\x5C");
    std::string path = here + "\\\x95\x5C\\a.stg4";
    EXPECT_EQ(MakeRelativePath(path), 1);
    EXPECT_EQ(path, ".\\\x95\x5C\\a.stg4");

    // Out of a deep folder every level is one "..": a result over the limit is refused.
    std::string fits = "\\" + std::string(250, 'z');
    EXPECT_EQ(MakeRelativePath(fits), 1);
    EXPECT_EQ(fits, "..\\..\\..\\" + std::string(250, 'z'));  // 259 bytes
    std::string far = "\\" + std::string(251, 'z');
    const std::string before = far;
    EXPECT_EQ(MakeRelativePath(far), 0);
    EXPECT_EQ(far, before);
}

TEST_F(PathFiles, MakeAbsolutePathAndBackAgain) {
    const std::string here = ProgramCurrentFolder();
    std::string path = "Report_Game.txt";
    EXPECT_EQ(MakeAbsolutePath(path), 1);
    EXPECT_EQ(path, here + "\\Report_Game.txt");
    EXPECT_EQ(MakeRelativePath(path), 1);
    EXPECT_EQ(path, ".\\Report_Game.txt");

    std::string up = "data\\..\\..\\x\\";
    EXPECT_EQ(MakeAbsolutePath(up), 1);
    EXPECT_EQ(up, "\\tmp\\x\\");

    // Separators and drives (the editor's Windows paths) mark absolute paths; they stay. No
    // relative form leads from the current folder onto a drive.
    struct Case {
        const char* path;
        int relativeResult;
        const char* relative;
    } cases[] = {
        {"\\already\\there", 1, "..\\..\\already\\there"},
        {"C:\\game\\data\\a.stg4", 0, "C:\\game\\data\\a.stg4"},
        {"z:relative-on-drive", 0, "z:relative-on-drive"},
        {"C:", 0, "C:"},
    };
    for (const Case& c : cases) {
        std::string absolute = c.path;
        EXPECT_EQ(MakeAbsolutePath(absolute), 1) << c.path;
        EXPECT_EQ(absolute, c.path);
        std::string relative = c.path;
        EXPECT_EQ(MakeRelativePath(relative), c.relativeResult) << c.path;
        EXPECT_EQ(relative, c.relative);
    }
    // A colon after something other than one letter is no drive.
    for (const char* given : {"1:\\x", "ab:x", ":x"}) {
        std::string path = given;
        EXPECT_EQ(MakeAbsolutePath(path), 1) << given;
        EXPECT_EQ(path, here + "\\" + given) << given;
    }

    std::string tooLong(kMaxPathLength, 'a');
    EXPECT_EQ(MakeAbsolutePath(tooLong), 0);
    EXPECT_EQ(tooLong, std::string(kMaxPathLength, 'a'));
}

// ---- Project folders ----

TEST_F(PathFiles, CreateDataFoldersMakesEveryFolderParentsFirst) {
    fs::create_directory("bmp");  // an existing one is passed over
    CreateDataFolders();
    int count = 0;
    for (const char* const* folder = DataFolderList; *folder; ++folder, ++count) {
        EXPECT_TRUE(plat::IsDirectory(*folder)) << *folder;
    }
    EXPECT_EQ(count, kDataFolderCount);
    EXPECT_TRUE(fs::is_directory("user_data/rpl4"));
    EXPECT_TRUE(fs::is_directory("data/stg4/old_ver"));
}

TEST_F(PathFiles, CreateDataFoldersMakesNothingThroughALinkThatLeadsOut) {
    const OutsideDir elsewhere;
    const std::string& outside = elsewhere.path;
    fs::create_directory(outside + "/user_data");
    fs::create_directory(outside + "/bmp");
    fs::create_directory_symlink(outside + "/user_data", "user_data");
    fs::create_directory_symlink(outside + "/bmp", "BMP");
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    CreateDataFolders();
    EXPECT_TRUE(fs::is_empty(outside + "/user_data"));
    EXPECT_TRUE(fs::is_empty(outside + "/bmp"));
    EXPECT_TRUE(fs::is_directory("data/stg4/old_ver"));
    const std::string report = ReadHostFile(log);
    for (const char* folder : {"user_data\\story", "user_data\\rpl4", "bmp\\back", "bmp\\hbt"}) {
        const std::string link = folder[0] == 'u' ? "user_data" : "BMP";
        EXPECT_NE(report.find(std::string(folder) + " : not made: the symbolic link " + link +
                              " leads out of the game folder\r\n"),
                  std::string::npos)
            << report;
    }
    // The links themselves are what was there already: no line for them.
    EXPECT_EQ(report.find("user_data : "), std::string::npos) << report;
}

class DefaultData : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::GetSeams();
        UseSeams({});
        plat::ClearShownBoxes();
        plat::LoadScriptText("", "");
    }
    void TearDown() override {
        plat::SetSeams(saved_);
        plat::ResetScriptState();
        plat::ClearShownBoxes();
    }
    static void UseSeams(std::set<std::string> failSteps) {
        plat::Seams seams;
        seams.headless = true;
        seams.failSteps = std::move(failSteps);
        plat::SetSeams(seams);
    }
    // A small project: files in nested folders, one with a Shift-JIS name, one empty.
    static void MakeDefault() {
        WriteHostFile("default/System.dat", "system bytes");
        WriteHostFile("default/WorldMap.dat", std::string(100000, '\x5C'));
        WriteHostFile("default/database/Anime.dat", "anime");
        WriteHostFile(Utf8(u8"default/stg4/森-1.stg4_001"), "stage");
        WriteHostFile("default/stg4/empty.stg4_000", "");
        fs::create_directories("default/bmp/empty_folder");
    }
    static void ExpectDefaultIntact() {
        EXPECT_EQ(ReadHostFile("default/System.dat"), "system bytes");
        EXPECT_EQ(ReadHostFile(Utf8(u8"default/stg4/森-1.stg4_001")), "stage");
        EXPECT_TRUE(fs::is_directory("default/bmp/empty_folder"));
    }
    static void Answer(const char* script) { plat::LoadScriptText(script, ""); }
    // The copy is made in a folder beside "data" first; none may remain.
    static void ExpectNoCopyLeft() {
        for (const auto& entry : fs::directory_iterator(".")) {
            EXPECT_NE(entry.path().filename().string().rfind("data.", 0), 0u) << entry.path();
        }
    }

    TempDir dir;

private:
    plat::Seams saved_;
};

TEST_F(DefaultData, AnExistingDataFolderIsEnoughAndNothingIsAsked) {
    fs::create_directory("data");
    MakeDefault();
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_TRUE(plat::ShownBoxes().empty());
    EXPECT_FALSE(fs::exists("data/System.dat"));
}

TEST_F(DefaultData, WithoutDefaultTheResultIsZeroWithoutAsking) {
    WriteHostFile("default", "a file, not a folder");
    EXPECT_EQ(CreateDefaultData(nullptr), 0);
    fs::remove("default");
    EXPECT_EQ(CreateDefaultData(nullptr), 0);
    EXPECT_TRUE(plat::ShownBoxes().empty());
    EXPECT_FALSE(fs::exists("data"));
}

TEST_F(DefaultData, YesCopiesTheWholeTree) {
    MakeDefault();
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);

    const auto boxes = plat::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Utf8(u8"データが存在しません！デフォルトデータを作成しますか？\n"));
    EXPECT_EQ(boxes[0].caption, Utf8(u8"デフォルトデータ作成の確認"));
    EXPECT_EQ(boxes[0].type, plat::MB_YESNO);

    EXPECT_EQ(ReadHostFile("data/System.dat"), "system bytes");
    EXPECT_EQ(ReadHostFile("data/WorldMap.dat"), std::string(100000, '\x5C'));
    EXPECT_EQ(ReadHostFile("data/database/Anime.dat"), "anime");
    EXPECT_EQ(ReadHostFile(Utf8(u8"data/stg4/森-1.stg4_001")), "stage");
    EXPECT_TRUE(fs::is_regular_file("data/stg4/empty.stg4_000"));
    EXPECT_TRUE(fs::is_directory("data/bmp/empty_folder"));
    ExpectDefaultIntact();
    // The program sees the new folder at once.
    EXPECT_TRUE(plat::FileExists("DATA\\System.dat"));
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_EQ(plat::ShownBoxes().size(), 1u);
}

TEST_F(DefaultData, NoLeavesEverythingAsItWas) {
    MakeDefault();
    Answer("box no\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 0);
    EXPECT_EQ(plat::ShownBoxes().size(), 1u);
    EXPECT_FALSE(fs::exists("data"));
    ExpectDefaultIntact();
}

TEST_F(DefaultData, AFailedCopyRemovesWhatItMadeAndOnlyThat) {
    // The copy fails at the first file, in a nested folder, and at the last file (after
    // every folder and the other files were made).
    // The seam names the file as the host spells it (UTF-8).
    for (const std::string& failing :
         {std::string("System.dat"), std::string("Anime.dat"), Utf8(u8"森-1.stg4_001")}) {
        SCOPED_TRACE(failing);
        fs::remove_all("default");
        MakeDefault();
        WriteHostFile("database/keep.dat", "a neighbour of data");
        WriteHostFile("notes.txt", "beside default");
        UseSeams({"default_copy " + failing});
        Answer("box yes\n");
        EXPECT_EQ(CreateDefaultData(nullptr), 0);
        EXPECT_FALSE(fs::exists("data"));
        ExpectDefaultIntact();
        EXPECT_EQ(ReadHostFile("database/keep.dat"), "a neighbour of data");
        EXPECT_EQ(ReadHostFile("notes.txt"), "beside default");
        EXPECT_FALSE(plat::FileExists("data\\System.dat"));
        ExpectNoCopyLeft();
    }
    // A file of another name is no failure.
    UseSeams({"default_copy missing.dat"});
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_EQ(ReadHostFile(Utf8(u8"data/stg4/森-1.stg4_001")), "stage");
}

TEST_F(DefaultData, AnExistingDataFileIsNeverRemoved) {
    MakeDefault();
    WriteHostFile("data", "the user's own file named data");
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 0);
    EXPECT_EQ(ReadHostFile("data"), "the user's own file named data");
    ExpectDefaultIntact();
    ExpectNoCopyLeft();
}

TEST_F(DefaultData, ALinkBackIntoTheTreeIsNotFollowedAndDoesNotStopTheCopy) {
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    MakeDefault();
    // It leads back into the tree, which followed would never end.
    fs::create_directory_symlink("..", "default/stg4/loop");
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_EQ(
        ReadHostFile(log),
        "default/stg4/loop : a symbolic link that leads back into the copy, not followed\r\n");
    EXPECT_EQ(fs::symlink_status("data/stg4/loop").type(), fs::file_type::not_found);
    EXPECT_EQ(ReadHostFile(Utf8(u8"data/stg4/森-1.stg4_001")), "stage");
    ExpectDefaultIntact();
    ExpectNoCopyLeft();
}

TEST_F(DefaultData, NothingOutsideDefaultReachesDataThroughALink) {
    const OutsideDir elsewhere;
    const std::string& outside = elsewhere.path;
    WriteHostFile(outside + "/secret.dat", "outside");
    WriteHostFile(outside + "/inner/secret2.dat", "outside");

    MakeDefault();
    fs::create_directory_symlink(outside, "default/database/outside");
    fs::create_symlink(outside + "/secret.dat", "default/secret.dat");
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_EQ(ReadHostFile("data/database/Anime.dat"), "anime");
    std::vector<std::string> copied;
    for (const auto& entry : fs::recursive_directory_iterator("data"))
        copied.push_back(entry.path().string());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied,
              (std::vector<std::string>{
                  "data/System.dat", "data/WorldMap.dat", "data/bmp", "data/bmp/empty_folder",
                  "data/database", "data/database/Anime.dat", "data/stg4",
                  "data/stg4/empty.stg4_000", Utf8(u8"data/stg4/森-1.stg4_001")}));
    EXPECT_EQ(ReadHostFile(outside + "/secret.dat"), "outside");
}

TEST_F(DefaultData, ADefaultThatLeadsOutOfTheGameFolderIsNotCopied) {
    const OutsideDir elsewhere;
    const std::string& outside = elsewhere.path;
    WriteHostFile(outside + "/System.dat", "the user's own file");
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    fs::create_directory_symlink(outside, "default");
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 0);
    EXPECT_FALSE(fs::exists("data"));
    ExpectNoCopyLeft();
    EXPECT_EQ(ReadHostFile(log),
              "default : a symbolic link that leads out of the game folder, not followed\r\n"
              "default -> data : the copy failed and is removed\r\n");

    // One that stays inside is copied.
    fs::remove("default");
    fs::create_directory("kept");
    WriteHostFile("kept/System.dat", "system bytes");
    fs::create_directory_symlink("kept", "default");
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_EQ(ReadHostFile("data/System.dat"), "system bytes");
}

TEST_F(DefaultData, ACopyThatWouldNotFitLeavesNoDataAndSaysSo) {
    const std::string log = dir.path + "/Report_Game.txt";
    MakeDefault();
    for (const std::string& step :
         {std::string("default_copy_full"), "default_copy_full " + Utf8(u8"森-1.stg4_001")}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(OpenReportLog(log), 1);
        UseSeams({step});
        Answer("box yes\n");
        EXPECT_EQ(CreateDefaultData(nullptr), 0);
        EXPECT_FALSE(fs::exists("data"));
        ExpectNoCopyLeft();
        ExpectDefaultIntact();
        const std::string where =
            step == "default_copy_full" ? "default" : Utf8(u8"default/stg4/森-1.stg4_001");
        EXPECT_EQ(ReadHostFile(log), where + " : the copy does not fit on the disk\r\n" +
                                         "default -> data : the copy failed and is removed\r\n");
    }
}

TEST_F(DefaultData, PipesAreNotCopiedAndDoNotStopTheCopy) {
    MakeDefault();
    ASSERT_EQ(mkfifo("default/pipe", 0666), 0);
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_FALSE(fs::exists("data/pipe"));
    EXPECT_EQ(ReadHostFile("data/System.dat"), "system bytes");
}

TEST_F(DefaultData, WhatTheCopyPassesOverOrStopsAtIsInTheReportLog) {
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    MakeDefault();
    fs::create_symlink("System.txt", "default/link");
    ASSERT_EQ(mkfifo("default/stg4/pipe", 0666), 0);
    Answer("box yes\nbox yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_EQ(ReadHostFile(log),
              "default/link : a symbolic link that leads to nothing, not copied\r\n"
              "default/stg4/pipe : not a file or folder, not copied\r\n");

    fs::remove_all("data");
    UseSeams({"default_copy " + Utf8(u8"森-1.stg4_001")});  // after the link and the pipe
    ASSERT_EQ(OpenReportLog(log), 1);
    EXPECT_EQ(CreateDefaultData(nullptr), 0);
    EXPECT_EQ(ReadHostFile(log),
              "default/link : a symbolic link that leads to nothing, not copied\r\n"
              "default/stg4/pipe : not a file or folder, not copied\r\n"
              "default -> data : the copy failed and is removed\r\n");
}

TEST_F(DefaultData, ALinkToAFolderInsideTheGameFolderIsCopiedAsThatFolder) {
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    MakeDefault();
    // The stages kept beside "default", which links to them.
    fs::create_directory("shared");
    fs::rename("default/stg4", "shared/stg4");
    fs::create_directory_symlink("../shared/stg4", "default/stg4");
    Answer("box yes\n");
    EXPECT_EQ(CreateDefaultData(nullptr), 1);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status("data/stg4")));
    EXPECT_EQ(ReadHostFile(Utf8(u8"data/stg4/森-1.stg4_001")), "stage");
    EXPECT_TRUE(fs::is_regular_file("data/stg4/empty.stg4_000"));
    EXPECT_EQ(ReadHostFile(Utf8(u8"shared/stg4/森-1.stg4_001")), "stage");
    EXPECT_EQ(ReadHostFile(log), "");
    ExpectNoCopyLeft();
}

// A failed copy whose folder cannot be removed is said to be left for the next start, with
// why, and never said to be removed.
TEST_F(DefaultData, APartialCopyThatCannotBeRemovedIsSaidToBeLeft) {
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    MakeDefault();
    UseSeams({"default_copy " + Utf8(u8"森-1.stg4_001")});  // after System.dat is copied
    Answer("box yes\n");
    PinnedFile pinned;
    bool reached = false;
    plat::SetRaceHook([&](plat::RacePoint point, int folder, const char* name) {
        if (point != plat::RacePoint::kTreeEntry || std::string(name) != "System.dat" || reached)
            return;
        reached = true;
        pinned.Pin(folder, name);
    });
    EXPECT_EQ(CreateDefaultData(nullptr), 0);
    plat::SetRaceHook(nullptr);
    ASSERT_TRUE(reached) << "the removal of the failed copy never came to System.dat";
    if (!pinned.Pinned()) GTEST_SKIP() << "no immutable files on this file system";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().rfind("data.", 0) == 0)
            left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(fs::exists("data"));
    EXPECT_EQ(ReadHostFile(log), "default -> data : the copy failed; its folder " + left[0] +
                                     " is not removed (Operation not permitted) and is left "
                                     "for the next start\r\n");
    pinned.Release();
}

// The copy folders beside "data": those of a process that no longer runs are removed, with
// all they hold and nothing they link to; everything else is left.
TEST_F(DefaultData, LeftoverCopyFoldersOfEndedStartsAreRemovedAndNothingElse) {
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    const OutsideDir elsewhere;
    WriteHostFile(elsewhere.path + "/keep.dat", "outside");
    const pid_t ended = EndedProcess();
    ASSERT_GT(ended, 0);
    const std::string dead = "data.k4tmp-" + std::to_string(ended) + "-";
    const std::string own = "data.k4tmp-" + std::to_string(getpid()) + "-";
    const std::string running = "data.k4tmp-" + std::to_string(getppid()) + "-";

    // The copy a killed start left: nested, with a read-only folder and a link out.
    WriteHostFile(dead + "a1B2c3/System.dat", "half");
    WriteHostFile(dead + "a1B2c3/stg4/s.stg4", "half");
    fs::create_directory_symlink(elsewhere.path, dead + "a1B2c3/out");
    fs::permissions(dead + "a1B2c3/stg4", fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<std::string> kept = {
        own + "a1B2c3",       // this process's own copy, under way
        running + "a1B2c3",   // a copy of a player that still runs
        "data.k4tmp-a1B2c3",  // no process number: not told whose it is
        dead + "a1B2c",       // not the name a copy is given
        dead + "a1B2c3-",
        "data.k4tmp--a1B2c3",
        "Data.k4tmp-" + std::to_string(ended) + "-a1B2c3",
    };
    for (const std::string& name : kept) WriteHostFile(name + "/f.dat", "kept");
    // Of an ended process's name, but a file and a link: not a copy folder.
    WriteHostFile(dead + "file00", "kept");
    fs::create_directory_symlink(elsewhere.path, dead + "link00");

    EXPECT_EQ(RemoveLeftoverDataCopies(), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dead + "a1B2c3")));
    for (const std::string& name : kept) EXPECT_EQ(ReadHostFile(name + "/f.dat"), "kept") << name;
    EXPECT_EQ(ReadHostFile(dead + "file00"), "kept");
    EXPECT_TRUE(fs::is_symlink(dead + "link00"));
    EXPECT_EQ(ReadHostFile(elsewhere.path + "/keep.dat"), "outside");
    EXPECT_EQ(ReadHostFile(log), "left-over copy folder removed: " + dead + "a1B2c3\r\n");
    EXPECT_EQ(RemoveLeftoverDataCopies(), 0);
}

// A left-over copy folder with another file system mounted inside (a share, or a person's own
// folder bound there): nothing on it is removed, and the report log names it.
TEST_F(DefaultData, AnotherFileSystemInALeftoverCopyIsKeptAndNamed) {
    const std::string log = dir.path + "/Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    const pid_t ended = EndedProcess();
    ASSERT_GT(ended, 0);
    const std::string copy = "data.k4tmp-" + std::to_string(ended) + "-a1B2c3";
    WriteHostFile(copy + "/a/f.dat", "half");
    WriteHostFile(copy + "/z.dat", "half");
    fs::create_directory(copy + "/a/mnt");
    const int exit = ExitOfChild([&] {
        if (!PrivateMounts() || !MountMemory((copy + "/a/mnt").c_str())) return kChildSetUpFailed;
        WriteHostFile(copy + "/a/mnt/dir/f", "other");
        RemoveLeftoverDataCopies();
        return fs::exists(copy + "/a/mnt/dir/f") ? 0 : 1;
    });
    if (exit == kChildSetUpFailed) GTEST_SKIP() << "no mount here";
    EXPECT_EQ(exit, 0) << "a file on the other file system was removed";
    EXPECT_TRUE(fs::is_directory(copy + "/a/mnt"));
    EXPECT_FALSE(fs::exists(copy + "/a/f.dat"));
    EXPECT_FALSE(fs::exists(copy + "/z.dat"));
    EXPECT_EQ(ReadHostFile(log),
              copy +
                  "/a/mnt : another file system is mounted here; kept, with the folders that "
                  "hold it\r\n" +
                  copy +
                  " : 2 of its entries removed; the folders that hold another file system are "
                  "kept\r\n");
}

}  // namespace
