// The temporaries of interrupted saves: which names are the atomic writer's for the player's
// own files (and whose process made them), and what start-up removes from its folders.
#include "shell/leftover_temps.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "data/serial/record_io.h"
#include "platform/os/host_path.h"
#include "support/temp_dir.h"

namespace {

TEST(LeftoverTemps, OnlyTheWritersNamesForThePlayersFilesAreOurs) {
    struct Case {
        const char* folder;
        const char* name;
        int owner;  // 0: not ours
    };
    const Case cases[] = {
        {"user_data\\", "Option.dat.4242-0.tmp", 4242},
        {"user_data\\", "Window.dat.17-12.tmp", 17},
        {"user_data\\", "KeyConfig.dat.5-0.tmp", 5},
        {"user_data\\", "Boot.dat.5-3.tmp", 5},
        {"user_data\\story\\", "Story01.dat.99-0.tmp", 99},
        {"user_data\\story\\", "forest.rkg.99-1.tmp", 99},
        {"user_data\\challenge\\", "Challenge.dat.8-0.tmp", 8},
        {"user_data\\challenge\\", "c01.rkg.8-0.tmp", 8},
        {"user_data\\free\\", "forest.rkg.8-0.tmp", 8},
        {"user_data\\rpl4\\", "forest_001.rpl4_747.31-0.tmp", 31},
        // Someone else's files, or names the writer never makes.
        {"user_data\\", "notes.txt.4242-0.tmp", 0},
        {"user_data\\", "Option.dat.tmp", 0},
        {"user_data\\", "Option.dat.4242.tmp", 0},
        {"user_data\\", "Option.dat.-0.tmp", 0},
        {"user_data\\", "Option.dat.42a-0.tmp", 0},
        {"user_data\\", "Option.dat.42-0.tmp~", 0},
        {"user_data\\", "Option.dat.0-0.tmp", 0},
        {"user_data\\", "Option.dat.99999999999-0.tmp", 0},
        {"user_data\\", "Option.dat", 0},
        {"user_data\\", "Story01.dat.99-0.tmp", 0},  // a slot lives in story\ only
        {"user_data\\story\\", "Story.dat.99-0.tmp", 0},
        {"user_data\\story\\", "StoryAB.dat.99-0.tmp", 0},
        {"user_data\\free\\", ".rkg.8-0.tmp", 0},
        {"user_data\\free\\", "Challenge.dat.8-0.tmp", 0},
        {"user_data\\rpl4\\", "forest.rpl4_.31-0.tmp", 0},
        {"user_data\\rpl4\\", "forest.stg4_000.31-0.tmp", 0},
        {"data\\", "System.dat.5-0.tmp", 0},  // the project's folders are never looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + c.name);
        EXPECT_EQ(LeftoverTempOwner(c.folder, c.name), c.owner);
    }
}

// A pid that belonged to a process which has ended (a child reaped at once).
int EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<int>(child);
}

TEST(LeftoverTemps, StartUpRemovesThoseOfEndedProcessesAndNothingElse) {
    TempDir dir;
    OpenReportLog("Report.txt");
    const std::string gone = std::to_string(EndedProcess());
    const std::string running = std::to_string(getppid());  // the test's parent runs
    const std::string own = std::to_string(getpid());
    struct File {
        std::string path;
        bool removed;
    };
    const std::vector<File> files = {
        {"user_data/Option.dat." + gone + "-0.tmp", true},
        {"user_data/story/Story01.dat." + gone + "-3.tmp", true},
        // A stage with a Japanese name: the host name is UTF-8.
        {"user_data/story/" + std::string(reinterpret_cast<const char*>(u8"森")) + ".rkg." + gone +
             "-0.tmp",
         true},
        {"user_data/challenge/Challenge.dat." + gone + "-1.tmp", true},
        {"user_data/free/forest.rkg." + gone + "-0.tmp", true},
        {"user_data/rpl4/forest_001.rpl4_747." + gone + "-0.tmp", true},
        // A running copy's save, and this process's own.
        {"user_data/Option.dat." + running + "-0.tmp", false},
        {"user_data/Window.dat." + own + "-0.tmp", false},
        // Not the writer's names, or not the player's files.
        {"user_data/Option.dat", false},
        {"user_data/notes.txt." + gone + "-0.tmp", false},
        {"user_data/story/Story01.dat", false},
        {"user_data/rpl4/mine.tmp", false},
        {"data/System.dat." + gone + "-0.tmp", false},
    };
    for (const File& f : files) {
        std::filesystem::create_directories(std::filesystem::path(f.path).parent_path());
        std::ofstream(f.path) << "x";
    }
    // A folder with the writer's name is not a file of ours.
    std::filesystem::create_directories("user_data/Boot.dat." + gone + "-0.tmp");
    plat::ClearPathCache();

    EXPECT_EQ(RemoveLeftoverTemps(), 6);
    for (const File& f : files) EXPECT_EQ(std::filesystem::exists(f.path), !f.removed) << f.path;
    EXPECT_TRUE(std::filesystem::is_directory("user_data/Boot.dat." + gone + "-0.tmp"));
    // Each removal is said in the report log.
    std::ifstream in("Report.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Story01.dat." + gone + "-3.tmp"), std::string::npos) << log;
    // Nothing left to remove the second time; no folder at all is no problem.
    EXPECT_EQ(RemoveLeftoverTemps(), 0);
    std::filesystem::remove_all("user_data");
    plat::ClearPathCache();
    EXPECT_EQ(RemoveLeftoverTemps(), 0);
}

}  // namespace
