// The display lost: the X server the player's windows are on ends while the forest plays with
// its tune, or while a box of the start (on GTK's connection) waits for a person. The player
// closes as a close does (the threads end in order before anything is released), ends by an
// exit with a failure code rather than by a signal, says in its report that the display was
// lost, and the saves that were written stay whole. The test runs an X server of its own
// (Xvfb), so it needs no display around it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/player/option_record.h"
#include "e2e/x_input.h"
#include "gen/sample_sounds.h"
#include "player_harness.h"
#include "shell_checks.h"
#include "stage_tune.h"

namespace {

using namespace shell_checks;

// An X server of the test's own: Xvfb on a display number it picks itself.
class OwnXServer {
public:
    OwnXServer() = default;
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;
    ~OwnXServer() { End(); }

    // False, with the reason in *why, when no server came up within 30 s.
    bool Start(std::string* why) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            *why = "no pipe";
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // The server writes its display's number to this descriptor once it listens.
            const int out = dup(fds[1]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", std::to_string(out).c_str(), "-screen", "0",
                   "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        const std::uint64_t limit = plat::RealMilliseconds() + 30000;
        while (plat::RealMilliseconds() < limit && number.find('\n') == std::string::npos) {
            if (poll(&ready, 1, 100) <= 0) continue;
            char buffer[16];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (pid_ < 0 || number.find('\n') == std::string::npos) {
            *why = "Xvfb did not start (is it installed? scripts/deps installs it)";
            return false;
        }
        name_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    const std::string& Name() const { return name_; }

    // The server ends at once, as one that crashes or is killed does.
    void End() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        // What a killed server leaves for the next one to find.
        if (!name_.empty()) {
            const std::string number = name_.substr(1);
            std::error_code ec;
            std::filesystem::remove("/tmp/.X" + number + "-lock", ec);
            std::filesystem::remove("/tmp/.X11-unix/X" + number, ec);
        }
    }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Waits (at most 60 s) until the player shows `count` windows on the server, and gives the
// first, its main window, the keyboard focus (frames run only while the program is active);
// false when they did not show. The test's connection is closed again, so that the server's
// end takes only the player's.
bool AwaitPlayerWindows(const std::string& display, pid_t player, std::size_t count) {
    xinput::UseDisplay(display);
    std::vector<unsigned long> windows;
    const std::uint64_t limit = plat::RealMilliseconds() + 60000;
    while ((windows = xinput::WindowsOfProcess(player)).size() < count &&
           plat::RealMilliseconds() < limit)
        usleep(10000);
    if (!windows.empty()) xinput::Focus(windows.front());
    xinput::UseDisplay("");
    return windows.size() >= count;
}

struct LossCase {
    const char* name;
    // The command people run (its exit status is what they see), or the player in a process
    // of its own with the error log on, which shows the order of the close.
    bool command;
    // The forest's file is damaged: start-up's box that says so is open when the display goes.
    bool inTheStartBox = false;
};

const LossCase kLossCases[] = {
    {"PlayerCommand", true},
    {"WithTheErrorLog", false},
    {"InTheStartBox", true, true},
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

// True once the process has ended (it is not reaped).
bool Ended(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

class DisplayLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(DisplayLoss, EndsAsACloseWithAFailure) {
    const LossCase& c = GetParam();
    OwnXServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    PlayerProject project;
    ASSERT_TRUE(project.Make(kDD32Window));
    // The forest plays the title's MIDI tune: the music runs on threads of its own.
    ASSERT_TRUE(GiveStageATune(project, "data/stg4/forest-1.stg4_001", gen::kTitleMusic));
    if (c.inTheStartBox) WriteFile(project.Path("data/stg4/forest-1.stg4_001"), "damaged");
    // A save written before: the options, with a volume of their own.
    OptionData options;
    options.nSeVolume = 3;
    const std::vector<std::uint8_t> optionBytes = options.SaveToBytes();
    const std::string optionsSaved(optionBytes.begin(), optionBytes.end());
    WriteFile(project.Path("user_data/Option.dat"), optionsSaved);

    // Four seconds of the stage: the frame captured then says it was reached.
    constexpr int kLossFrame = 240;
    PlayerRun run;
    run.stage = "data\\stg4\\forest-1.stg4";
    run.capture = {kLossFrame};
    run.env = {{"K4_HEADLESS", "0"},
               {"K4_CLOCK", "real"},
               {"DISPLAY", server.Name()},
               {"GSETTINGS_BACKEND", "memory"}};
    const std::string stderrPath = project.dir + "/stderr.txt";
    if (c.command) {
        run.command = K4_PLAYER_COMMAND;
        run.stderrPath = stderrPath;
    } else {
        run.ownProcess = true;
    }
    const pid_t child = project.Start(run);
    ASSERT_GT(child, 0);
    // The moment: the box shown beside the main window, or the stage's frame presented.
    const bool shown = AwaitPlayerWindows(server.Name(), child, c.inTheStartBox ? 2 : 1);
    const std::string frame = project.dir + "/frames/frame_000240.png";
    const std::uint64_t limit = plat::RealMilliseconds() + 60000;
    while (shown && !c.inTheStartBox && !Ended(child) && !std::filesystem::exists(frame) &&
           plat::RealMilliseconds() < limit)
        usleep(10000);
    const bool reached = c.inTheStartBox || std::filesystem::exists(frame);
    const bool running = !Ended(child);
    server.End();
    const PlayerResult result = project.Collect(child, 30);
    const std::string stderrText = PlayerProject::ReadFile(stderrPath);
    ASSERT_TRUE(shown) << "the player's windows never showed\n" << result.reportLog;
    ASSERT_TRUE(reached) << "the stage never reached frame " << kLossFrame << "\n"
                         << result.reportLog;
    ASSERT_TRUE(running) << "the player had ended before its display was lost";
    ASSERT_TRUE(result.ended);

    EXPECT_EQ(result.signal, 0) << "ended by a signal\n" << result.reportLog << stderrText;
    EXPECT_EQ(result.exitCode, 1) << result.reportLog << stderrText;
    EXPECT_NE(result.reportLog.find(
                  "Display : the connection to the display was lost: the program closes"),
              std::string::npos)
        << result.reportLog << stderrText;
    // The saves: the one written before is as it was, the window's place is written whole,
    // and no save was left half made.
    EXPECT_EQ(PlayerProject::ReadFile(project.Path("user_data/Option.dat")), optionsSaved);
    const std::string window = PlayerProject::ReadFile(project.Path("user_data/Window.dat"));
    EXPECT_EQ(window.size(), PlacementBytes(0, 0, 640, 480, 0).size());
    EXPECT_EQ(window.substr(0, 8), PlacementBytes(0, 0, 640, 480, 0).substr(0, 8));
    for (const auto& e : std::filesystem::recursive_directory_iterator(project.Path("user_data")))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    if (!c.command) {
        // The tune was playing, and the close ran in its order before the release.
        const std::size_t tune =
            result.errorLog.find("PlayBGM 4 " + std::to_string(gen::kTitleMusic));
        EXPECT_NE(tune, std::string::npos) << result.errorLog;
        ExpectOrderlyClose(result);
    }

    // The next start finds the game as a close leaves it: it plays and closes.
    PlayerRun next;
    next.quitAfter = 3;
    const PlayerResult again = project.Run(next);
    EXPECT_EQ(again.exitCode, 0) << again.reportLog;
}

INSTANTIATE_TEST_SUITE_P(Runs, DisplayLoss, ::testing::ValuesIn(kLossCases),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
