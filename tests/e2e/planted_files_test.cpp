// Entries planted in the places of the files the player writes, as a game folder unpacked
// from an archive may hold them: a symbolic link to a file outside the folder, a named pipe,
// a folder. In every case the outside file keeps its content, the run ends within its bound
// of CPU time (a pipe never blocks an open), and the player plays on, or, when the report
// log itself cannot be made, ends at once with exit code 1 and says why on stderr. A save
// that meets a folder says so in the report log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/cp932.h"
#include "player_harness.h"
#include "shell_checks.h"
#include "support/outside_dir.h"

namespace {

namespace fs = std::filesystem;
using shell_checks::Key;
using shell_checks::OptionsAndBack;

const DisplayConfig kAskConfig{"Ask", "Ask", 2, 1, 32};
constexpr int kSeconds = 20;  // CPU time each run may spend (WaitForChild)
constexpr const char* kOutside = "outside";

// A file the player writes and the run that writes it.
struct Written {
    const char* file;  // host path in the project
    const DisplayConfig* config;
    const char* stage;
    std::vector<std::string> script;
    int quitAfter;
    bool save;  // written by the atomic save (replaced in place), not opened as a log
};

const Written kReportLog{"Report_Game.txt", &kDD32Window, "", {}, 5, false};
const Written kErrorLog{"EC_Game.txt", &kDD32Window, "", {}, 5, false};
// The close writes the window's place.
const Written kWindow{"user_data/Window.dat", &kDD32Window, "", {}, 5, true};
const Written kOptions{"user_data/Option.dat", &kDD32Window, "", OptionsAndBack(), 100, true};
// The start dialog's do-not-ask stores the choice.
const Written kBoot{
    "user_data/Boot.dat", &kAskConfig, "", {"dialog start start mode=ddraw noask=1"}, 5, true};
// F1 in play saves the attempt under the name the save dialog is answered with; a name that
// leads to a file is to be overwritten, one that leads to a folder is refused.
const Written kReplay{"user_data/rpl4/planted.rpl4_747",
                      &kDD32Window,
                      "data\\stg4\\test-replay.stg4",
                      {Key(100, 0x70, true), Key(101, 0x70, false),
                       "dialog save user_data\\rpl4\\planted.rpl4_747", "box yes"},
                      120,
                      true};

enum class Planted { Link, Pipe, Folder };

struct PlantedCase {
    const char* name;
    const Written* written;
    Planted planted;
};

const PlantedCase kCases[] = {
    {"ReportLogLink", &kReportLog, Planted::Link},
    {"ReportLogPipe", &kReportLog, Planted::Pipe},
    {"ReportLogFolder", &kReportLog, Planted::Folder},
    {"ErrorLogLink", &kErrorLog, Planted::Link},
    {"ErrorLogPipe", &kErrorLog, Planted::Pipe},
    {"ErrorLogFolder", &kErrorLog, Planted::Folder},
    {"WindowLink", &kWindow, Planted::Link},
    {"WindowPipe", &kWindow, Planted::Pipe},
    {"WindowFolder", &kWindow, Planted::Folder},
    {"OptionsLink", &kOptions, Planted::Link},
    {"OptionsPipe", &kOptions, Planted::Pipe},
    {"OptionsFolder", &kOptions, Planted::Folder},
    {"BootLink", &kBoot, Planted::Link},
    {"BootPipe", &kBoot, Planted::Pipe},
    {"BootFolder", &kBoot, Planted::Folder},
    {"ReplayLink", &kReplay, Planted::Link},
    {"ReplayPipe", &kReplay, Planted::Pipe},
    {"ReplayFolder", &kReplay, Planted::Folder},
};

// A file's content, or "" for anything but a regular file: a pipe is never opened here.
std::string ReadRegular(const std::string& path) {
    return fs::is_regular_file(fs::symlink_status(path)) ? PlayerProject::ReadFile(path) : "";
}

class PlantedFiles : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedFiles, NeverWritesThroughNorBlocks) {
    const PlantedCase& c = GetParam();
    const Written& w = *c.written;
    PlayerProject project;
    ASSERT_TRUE(project.Make(*w.config));
    const std::string outside = project.dir + "/" + kOutside;
    std::ofstream(outside, std::ios::binary) << "the user's own file";
    const std::string planted = project.Path(w.file);
    fs::create_directories(fs::path(planted).parent_path());
    switch (c.planted) {
        case Planted::Link:
            fs::create_symlink(outside, planted);
            break;
        case Planted::Pipe:
            ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0);
            break;
        case Planted::Folder:
            fs::create_directory(planted);
            break;
    }

    const std::string stderrPath = project.dir + "/stderr.txt";
    PlayerRun run;
    run.stage = w.stage;
    run.script = w.script;
    run.quitAfter = w.quitAfter;
    run.childSetUp = [stderrPath] {
        std::FILE* err = std::fopen(stderrPath.c_str(), "w");
        if (err) dup2(fileno(err), STDERR_FILENO);
    };
    // The harness's own collection reads the logs as files, which would wait on a pipe.
    const ChildEnd end = WaitForChild(project.Start(run), kSeconds);
    const std::string reportLog = ReadRegular(project.Path("Report_Game.txt"));
    const std::string errors = PlayerProject::ReadFile(stderrPath);

    ASSERT_TRUE(end.ended) << "killed: " << kSeconds << " s of CPU time spent, or stuck";
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(PlayerProject::ReadFile(outside), "the user's own file");
    const fs::file_type after = fs::symlink_status(planted).type();

    if (&w == &kReportLog && c.planted != Planted::Link) {
        // No report log can be made: the start ends at once, before the window.
        EXPECT_EQ(end.exitCode, 1);
        EXPECT_NE(errors.find("kestrune4: the report log"), std::string::npos) << errors;
        EXPECT_EQ(PlayerProject::ReadFile(project.lastScript + ".log"), "");
        EXPECT_NE(after, fs::file_type::regular) << "what was planted stays";
        return;
    }
    EXPECT_EQ(end.exitCode, 0) << reportLog << errors;
    EXPECT_NE(reportLog.find("App : ver 747"), std::string::npos) << reportLog;
    switch (c.planted) {
        case Planted::Link:
            // Made anew in the link's place.
            EXPECT_EQ(after, fs::file_type::regular);
            EXPECT_NE(ReadRegular(planted), "");
            break;
        case Planted::Pipe:
            // A save renames its file into the place; the error log is refused and lost.
            EXPECT_EQ(after, w.save ? fs::file_type::regular : fs::file_type::fifo);
            break;
        case Planted::Folder:
            EXPECT_EQ(after, fs::file_type::directory);
            if (&w == &kReplay) {
                // The chooser refuses the folder's name with a box, and the save is not made.
                const std::string log = PlayerProject::ReadFile(project.lastScript + ".log");
                EXPECT_NE(log.find("planted.rpl4_747 " + plat::Cp932ToUtf8("はフォルダです")),
                          std::string::npos)
                    << log;
            } else if (w.save) {
                EXPECT_NE(reportLog.find("cannot be written"), std::string::npos) << reportLog;
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Folders of the game planted as links ---

// The close writes the window's place; nothing else.
const Written kClose{"user_data/Window.dat", &kDD32Window, "", {}, 5, true};
// A new game, the map menu (cancel), its save item and slot 01, "yes": the slot is saved.
const Written kStorySave{
    "user_data/story/Story01.dat",
    &kDD32Window,
    "",
    {Key(20, 0x5A, true), Key(21, 0x5A, false), Key(70, 0x58, true), Key(71, 0x58, false),
     Key(100, 0x5A, true), Key(101, 0x5A, false), Key(105, 0x5A, true), Key(106, 0x5A, false),
     Key(110, 0x26, true), Key(111, 0x26, false), Key(115, 0x5A, true), Key(116, 0x5A, false)},
    200,
    true};

struct FolderCase {
    const char* name;
    const char* planted;  // the folder of the project that is a link
    const Written* run;
    // Where the link leads: "" for the folder outside the game folder, else a folder of the
    // project (which the run must then write into).
    const char* inside;
    bool moveContent;      // the folder's own content moves to where the link leads (data, bmp)
    const char* leftover;  // a left-over temporary file's name where the link leads, or null
};

const FolderCase kFolderCases[] = {
    {"UserDataOut", "user_data", &kOptions, "", false, nullptr},
    {"UpperUserDataOut", "USER_DATA", &kOptions, "", false, nullptr},
    {"StoryOut", "user_data/story", &kStorySave, "", false, nullptr},
    {"ReplaysOut", "user_data/rpl4", &kReplay, "", false, nullptr},
    {"StoryOutWithALeftOver", "user_data/story", &kClose, "", false, "Story07.dat.999999-0.tmp"},
    {"DataOut", "data", &kClose, "", true, nullptr},
    {"BmpOut", "bmp", &kClose, "", true, nullptr},
    // Links that stay inside the game folder are followed as before.
    {"UserDataInside", "user_data", &kOptions, "saves", false, nullptr},
    {"StoryInside", "user_data/story", &kStorySave, "saves/story", false, nullptr},
    {"DataInside", "data", &kClose, "game/data", true, nullptr},
};

class PlantedFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(PlantedFolders, NothingIsWrittenMadeOrRemovedOutsideTheGameFolder) {
    const FolderCase& c = GetParam();
    const Written& w = *c.run;
    PlayerProject project;
    ASSERT_TRUE(project.Make(*w.config));
    const bool inside = *c.inside != '\0';
    // Outside the game folder (the project), beside it.
    const std::string target = inside ? project.Path(c.inside) : project.dir + "/" + kOutside;
    const std::string planted = project.Path(c.planted);
    fs::create_directories(fs::path(planted).parent_path());
    fs::create_directories(fs::path(target).parent_path());
    if (c.moveContent) {
        fs::rename(planted, target);
    } else {
        fs::create_directories(target);
        std::ofstream(target + "/own.txt", std::ios::binary) << "the user's own file";
        fs::create_directory(target + "/own folder");
    }
    if (c.leftover) std::ofstream(target + "/" + c.leftover, std::ios::binary) << "not ours";
    fs::create_directory_symlink(
        inside ? fs::relative(target, fs::path(planted).parent_path()) : fs::path(target), planted);
    const auto before = FolderSnapshot(target);

    PlayerRun run;
    run.stage = w.stage;
    run.script = w.script;
    run.quitAfter = w.quitAfter;
    const ChildEnd end = WaitForChild(project.Start(run), kSeconds);
    const std::string reportLog = PlayerProject::ReadFile(project.Path("Report_Game.txt"));
    ASSERT_TRUE(end.ended) << "killed: " << kSeconds << " s of CPU time spent, or stuck";
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitCode, 0) << reportLog;
    EXPECT_EQ(fs::symlink_status(planted).type(), fs::file_type::symlink);

    if (inside) {
        // The run's file is written where the link leads.
        const std::string written = fs::relative(project.Path(w.file), project.root).string();
        EXPECT_TRUE(fs::is_regular_file(project.Path(w.file))) << written << "\n" << reportLog;
        EXPECT_EQ(reportLog.find("leads out of the game folder"), std::string::npos) << reportLog;
        return;
    }
    EXPECT_EQ(FolderSnapshot(target), before) << reportLog;
    EXPECT_NE(reportLog.find("the symbolic link " + std::string(c.planted) +
                             " leads out of the game folder"),
              std::string::npos)
        << reportLog;
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedFolders, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
