// Termination signals in whole runs. SIGTERM, SIGINT and SIGHUP are the close request: the
// player ends in order from the title, the world map, a stage and a save under way (held by
// K4_FAIL=file_write_slow until the signal has been taken), exits 0 and writes its window's
// place; a second signal during the close ends the process at once (128 + the signal; the
// saves held by file_write_stuck until then), and the next start removes the temporary
// files that the cut saves left. A signal ignored when the player started stays
// ignored. A signal at any moment of the first second of a start is a close, never the
// signal's default action; and with real windows, one that comes while a box, a dialog or a
// chooser (or its question before it replaces a file) waits for a person ends it as its close
// box or Cancel would, and the player closes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/player/game_progress.h"
#include "data/player/option_record.h"
#include "e2e/real_pieces.h"
#include "e2e/real_shell_fixture.h"
#include "platform/os/cp932.h"
#include "player_harness.h"
#include "scene/scene.h"
#include "scene/scene_manager.h"
#include "shell_checks.h"

namespace {

using namespace shell_checks;

const DisplayConfig& kConfig = kDD32Window;

void StartOnTheMap() {
    Progress.m_nMapX = 12;
    Progress.m_nMapY = 7;
    Progress.m_nLives = kUnlimitedLives;
    SceneMgr.m_nScene = SCENE_WORLDMAP;
}

// The temporary files of saves in user_data and its folders.
std::vector<std::string> TempsUnder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
            names.push_back(e.path().string());
    return names;
}

struct SignalCase {
    const char* name;
    std::string stage;                // "" for the title
    std::vector<std::string> script;  // runs without an end: the signal ends it
    void (*childSetUp)() = nullptr;   // the scene the run starts in
    bool slowSaves = false;           // K4_FAIL=file_write_slow, or _stuck with `second`
    int signal = SIGTERM;
    bool second = false;  // a second signal follows during the close
};

const SignalCase kSignalCases[] = {
    {"TermInTheTitle", "", {}},
    {"IntOnTheMap", "", {}, StartOnTheMap, false, SIGINT},
    {"HupInAStage", "data\\stg4\\test-play.stg4", {Key(95, 0x27, true)}, nullptr, false, SIGHUP},
    {"TermDuringASave", "", OptionsAndBack(), nullptr, true},
    {"TwiceDuringASave", "", OptionsAndBack(), nullptr, true, SIGTERM, true},
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class SignalClose : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalClose, ClosesInOrderOrAtOnceOnTheSecond) {
    const SignalCase& c = GetParam();
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    const std::string userData = project.Path("user_data");
    PlayerRun run;
    run.stage = c.stage;
    run.script = c.script;
    run.childSetUp = c.childSetUp;
    run.capture = {60};
    if (c.slowSaves) run.env = {{"K4_FAIL", c.second ? "file_write_stuck" : "file_write_slow"}};
    const pid_t child = project.Start(run);
    ASSERT_GT(child, 0);
    // The moment: frame 60 shown (start-up over, the scene under way), and for a save its
    // temporary file made (the options are saved when they are left, after frame 80).
    const std::string frame = project.dir + "/frames/frame_000060.png";
    const std::uint64_t limit = plat::RealMilliseconds() + 60000;
    bool ready = false;
    while (!ready && plat::RealMilliseconds() < limit) {
        ready = std::filesystem::exists(frame) && (!c.slowSaves || !TempsUnder(userData).empty());
        if (!ready) usleep(1000);
    }
    const std::vector<std::string> tempsAtSignal = TempsUnder(userData);
    kill(child, c.signal);
    bool closeBegun = false;
    if (c.second) {
        // Once the close has begun (two signals sent before the first is taken would be
        // one): its save of the window's place is under way, held there by file_write_stuck.
        const std::uint64_t until = plat::RealMilliseconds() + 60000;
        while (!closeBegun && plat::RealMilliseconds() < until) {
            for (const std::string& t : TempsUnder(userData))
                closeBegun |= t.find("Window.dat") != std::string::npos;
            if (!closeBegun) usleep(1000);
        }
        kill(child, SIGTERM);
    }
    const PlayerResult result = project.Collect(child);
    ASSERT_TRUE(ready) << "the run never reached the moment of the signal";
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.signal, 0) << "ended by the signal itself";
    const std::string window = PlayerProject::ReadFile(project.Path("user_data/Window.dat"));
    const std::vector<std::uint8_t> options = OptionData().SaveToBytes();
    const std::string newOptions(options.begin(), options.end());
    const std::string savedOptions = PlayerProject::ReadFile(project.Path("user_data/Option.dat"));
    if (!c.second) {
        EXPECT_EQ(result.exitCode, 0) << result.reportLog;
        ExpectOrderlyClose(result);
        EXPECT_EQ(window, PlacementBytes(kCentreX, kCentreY, 640, 480, 0));
        EXPECT_TRUE(TempsUnder(userData).empty());
        // The save under way when the signal came was completed.
        if (c.slowSaves) {
            EXPECT_FALSE(tempsAtSignal.empty());
            EXPECT_EQ(savedOptions, newOptions);
        }
    } else {
        EXPECT_TRUE(closeBegun) << "the close never began its save of the window's place";
        EXPECT_EQ(result.exitCode, 128 + SIGTERM) << result.reportLog;
        // Cut short in both saves: neither file was written, both temporary files are left.
        EXPECT_TRUE(savedOptions.empty());
        EXPECT_TRUE(window.empty());
        EXPECT_EQ(TempsUnder(userData).size(), 2u);
    }

    // What a cut save left, if the second signal came during one.
    const std::vector<std::string> leftOver = TempsUnder(userData);
    // The next start leaves no temporary file behind.
    PlayerRun next;
    next.quitAfter = 3;
    const PlayerResult again = project.Run(next);
    EXPECT_EQ(again.exitCode, 0) << again.reportLog;
    EXPECT_TRUE(TempsUnder(userData).empty());
    if (!leftOver.empty()) {
        EXPECT_NE(again.reportLog.find("left-over temporary file removed"), std::string::npos)
            << again.reportLog;
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalClose, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

// A signal at any moment of the first second of a start, from the process's first act on,
// is a close: the player is never ended by the signal's default action, its exit code is the
// close's, and the report says the signal came. When start-up had already shown the window,
// the window leaves its place. Printed: how many of the runs the signal met during start-up.
struct EarlyCase {
    const char* name;
    std::string stage;  // "" for the title
};

const EarlyCase kEarlyCases[] = {
    {"Title", ""},
    // The start-up stage load pumps messages while the load thread reads.
    {"DirectPlay", "data\\stg4\\test-play.stg4"},
};

void PrintTo(const EarlyCase& c, std::ostream* os) {
    *os << c.name;
}

class SignalEarly : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(SignalEarly, AtAnyMomentOfTheFirstSecondIsAClose) {
    const EarlyCase& c = GetParam();
    const int kDelaysUs[] = {0,     500,    2000,   5000,   10000,  20000,  35000,  50000,
                             75000, 100000, 150000, 250000, 400000, 600000, 1000000};
    int duringStart = 0;
    for (int delay : kDelaysUs) {
        SCOPED_TRACE("signal " + std::to_string(delay) + " us after the start");
        PlayerProject project;
        ASSERT_TRUE(project.Make(kConfig));
        PlayerRun run;
        run.stage = c.stage;
        const pid_t child = project.Start(run);
        ASSERT_GT(child, 0);
        usleep(static_cast<useconds_t>(delay));
        kill(child, SIGTERM);
        const PlayerResult result = project.Collect(child);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.signal, 0) << "ended by the signal's default action";
        EXPECT_EQ(result.exitCode, 0) << result.reportLog;
        EXPECT_NE(result.reportLog.find("Close : SIGTERM"), std::string::npos) << result.reportLog;
        const bool startEnded =
            result.reportLog.find("Start : ended by the close") != std::string::npos;
        duringStart += startEnded;
        // The display's lines follow the window's showing: from then on the close keeps its
        // place.
        const bool windowShown = result.reportLog.find("Mode : ") != std::string::npos;
        const std::string window = PlayerProject::ReadFile(project.Path("user_data/Window.dat"));
        if (windowShown) {
            EXPECT_EQ(window, PlacementBytes(kCentreX, kCentreY, 640, 480, 0)) << result.reportLog;
        }
        if (!startEnded) ExpectOrderlyClose(result);
    }
    std::printf("[ figures ] %s: %d of %zu signals ended the start before the game began\n", c.name,
                duringStart, std::size(kDelaysUs));
}

INSTANTIATE_TEST_SUITE_P(Starts, SignalEarly, ::testing::ValuesIn(kEarlyCases),
                         [](const ::testing::TestParamInfo<EarlyCase>& info) {
                             return std::string(info.param.name);
                         });

// Under nohup SIGHUP is ignored from the start; so is a SIGTERM ignored by whoever started the
// player: the run goes on to its last frame.
TEST(SignalIgnored, ASignalIgnoredAtStartStaysIgnored) {
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    PlayerRun run;
    run.childSetUp = [] {
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
    };
    constexpr int kLast = 1500;
    run.capture = {30, kLast - 1};
    run.quitAfter = kLast;
    const pid_t child = project.Start(run);
    ASSERT_GT(child, 0);
    const std::string frame = project.dir + "/frames/frame_000030.png";
    const std::uint64_t limit = plat::RealMilliseconds() + 60000;
    while (!std::filesystem::exists(frame) && plat::RealMilliseconds() < limit) usleep(1000);
    // Still running when the signals come, or the run proves nothing.
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run ended before the signals";
    kill(child, SIGTERM);
    kill(child, SIGHUP);
    const PlayerResult result = project.Collect(child);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.signal, 0);
    // Closed by the end of the run, not by the signals.
    EXPECT_EQ(project.Captured(kLast - 1).width, 640);
}

// Whether a process runs another program than this one and has the close signals blocked, read
// from /proc (SigBlk is a hex mask, bit N-1 for signal N); false once the process is gone.
bool OtherProgramBlocksCloseSignals(pid_t pid) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto program =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error || program == self) return false;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGTERM - 1) & 1) && (mask >> (SIGINT - 1) & 1) &&
               (mask >> (SIGHUP - 1) & 1);
    }
    return false;
}

// The command people run blocks the close signals itself before the player's shared libraries
// load (tens of milliseconds): it plays, and a signal that comes once it has blocked them, the
// loader perhaps still at work, waits for the player's watcher and is a close.
TEST(PlayerCommand, PlaysAndTakesASignalDuringTheLoadAsAClose) {
    {
        PlayerProject project;
        ASSERT_TRUE(project.Make(kConfig));
        PlayerRun run;
        run.command = K4_PLAYER_COMMAND;
        run.quitAfter = 30;
        const PlayerResult result = project.Run(run);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0) << result.reportLog;
        EXPECT_NE(result.reportLog.find("Mode : "), std::string::npos) << result.reportLog;
    }
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    PlayerRun run;
    run.command = K4_PLAYER_COMMAND;
    run.quitAfter = 600;
    const pid_t child = project.Start(run);
    ASSERT_GT(child, 0);
    const std::uint64_t limit = plat::RealMilliseconds() + 30000;
    while (!OtherProgramBlocksCloseSignals(child) && plat::RealMilliseconds() < limit) usleep(50);
    kill(child, SIGTERM);
    const PlayerResult result = project.Collect(child);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.signal, 0) << "ended by the signal's default action";
    EXPECT_EQ(result.exitCode, 0) << result.reportLog;
    EXPECT_NE(result.reportLog.find("Close : SIGTERM"), std::string::npos) << result.reportLog;
}

}  // namespace

namespace {

// With a real window (under xvfb-run from scripts/test): a SIGTERM while a box, a dialog or a
// chooser waits for a person ends it as its close box or Cancel would, and the player closes
// within 2 s of CPU time with the close's exit code; a window that showed leaves its place.
using real_pieces::kModalCases;
using real_pieces::ModalCase;
class RealSignalClose : public real_pieces::RealPiece {};

TEST_P(RealSignalClose, EndsTheOpenPieceAndClosesInOrder) {
    const ModalCase& c = GetParam();
    OpenPiece();
    if (HasFatalFailure()) return;
    const pid_t first = first_;
    const std::string replaced = Replaced();
    // It waits for a person: still there a moment later.
    usleep(200000);
    ASSERT_FALSE(Ended()) << "the piece did not wait";
    const long long cpuAtSignal = ProcessCpuMs(pid_);
    kill(pid_, SIGTERM);
    // The close's work is bounded by its processor time. Real time only catches a player
    // that waits for something that never comes: on a loaded machine the close's short sleeps
    // and waits (each thread told to end is polled by millisecond sleeps) take many times
    // their length, so that bound is the generous one of any step of the window system.
    constexpr long long kCloseCpuMs = 2000;
    const std::uint64_t signalledAt = plat::RealMilliseconds();
    WaitFor([&] { return Ended() || ProcessCpuMs(pid_) - cpuAtSignal > kCloseCpuMs; },
            real_shell::kStepMs);
    const long long cpuSpent = ProcessCpuMs(pid_) - cpuAtSignal;
    ASSERT_TRUE(Ended()) << "still running " << plat::RealMilliseconds() - signalledAt
                         << " ms after the signal, " << cpuSpent << " ms of CPU";
    const PlayerResult result = Finish();
    ASSERT_TRUE(result.ended);
    EXPECT_LE(cpuSpent, kCloseCpuMs);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog << result.errorLog;
    EXPECT_NE(result.reportLog.find("Close : SIGTERM"), std::string::npos) << result.reportLog;
    EXPECT_NE(result.boxLog.find(plat::Cp932ToUtf8(c.logged)), std::string::npos) << result.boxLog;
    // Nothing else was asked: the close that ended the piece is not taken for a failure.
    EXPECT_EQ(std::count(result.boxLog.begin(), result.boxLog.end(), '\n'), 1) << result.boxLog;
    const std::string window = PlayerProject::ReadFile(project.Path("user_data/Window.dat"));
    EXPECT_EQ(window.empty(), !c.windowFirst);
    // The question was not answered Yes: no data made, and the running copy stays.
    EXPECT_TRUE(!c.noData || !std::filesystem::exists(project.Path("data")));
    // Nor was the file replaced.
    if (c.replaceQuestion) {
        EXPECT_EQ(PlayerProject::ReadFile(replaced), "old");
    }
    if (c.runningCopy) {
        int status = 0;
        EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the running copy was ended";
        kill(first, SIGTERM);
        const PlayerResult firstResult = project.Collect(first, 60, "first.txt");
        EXPECT_EQ(firstResult.exitCode, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, RealSignalClose, ::testing::ValuesIn(kModalCases),
                         [](const ::testing::TestParamInfo<ModalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
