// The one harness of the end-to-end runs: the generator's sample project in a fresh folder,
// a System.ini for the display configuration under test, and the player started in a child
// process through the start-up function with the error log on and the seams of the platform
// layer (headless, the virtual clock, a script, a frame to quit after, captured frames); a run
// with a real window starts it in a fresh image of this program instead.
// The parent only waits (bounded) and reads what the run left: its exit code, the logs,
// the boxes it showed and the captured frames.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gen/project.h"
#include "platform/device/image_decoder.h"
#include "platform/os/clock.h"
#include "platform/os/close_signals.h"
#include "platform/seams/seams.h"
#include "platform/window/frame.h"
#include "platform/window/presenter.h"
#include "shell/shell_globals.h"
#include "shell/startup.h"
#include "support/display_config_params.h"

// Not one of the six: the resizable Direct3D window System.ini also offers (WindowMode=2).
inline constexpr DisplayConfig kD3D32Sizable{"D3D32Sizable", "D3D32Sizable", 1, 2, 32};

struct PlayerRun {
    std::string stage;                // the command line: the stage file to play, or ""
    int showCmd = 1;                  // 5: launched by the editor
    std::vector<std::string> script;  // K4_SCRIPT lines
    int quitAfter = 0;                // K4_QUIT_AFTER
    std::vector<int> capture;         // K4_CAPTURE frames
    int showFps = 0;
    std::string stateLog;  // K4_STATE_LOG: a host path, or "" for none
    int loseDevice = 0;    // K4_LOSE_DEVICE: the frame the display is lost at, 0 never
    std::string audioOut;  // K4_AUDIO_OUT: a host path, or "" for none
    // Run in the child right before the player starts (its globals reset, its seams and
    // clock set): a run that begins in a given scene or with a given progress sets them here.
    std::function<void()> childSetUp;
    // Further environment of the child (K4_FAIL, K4_EDITOR_SOCKET, ...), set last.
    std::vector<std::pair<std::string, std::string>> env;
    // The player in a process image of its own (this program executed again), as the runs
    // with a real window need; `childSetUp` does not run there, and the clock is the seams'.
    bool ownProcess = false;
    // The player's command (a program path) executed in the child instead, with no signal
    // blocked: the command must block the close signals itself.
    std::string command;
    // Where the command's stderr goes (a host path), or "" to keep the test's.
    std::string stderrPath;
    // Variables the child must not inherit (a session bus's address, a settings back end).
    std::vector<std::string> unsetEnv;
};

// The environment variable that gives an own-process run its command line.
inline constexpr const char* kOwnProcessCommandLine = "K4_E2E_COMMAND_LINE";

struct PlayerResult {
    bool ended = false;  // within the limits of WaitForChild
    int exitCode = -1;
    int signal = 0;         // the signal that ended the process, 0 for none
    std::string errorLog;   // EC_Game.txt
    std::string reportLog;  // Report_Game.txt
    std::string boxLog;     // the boxes shown (K4_SCRIPT's log)
    long peakKiB = 0;       // the child's largest resident size
    long long cpuMs = -1;   // the CPU time the child spent, all its threads (-1 when killed)
};

// How a child process ended.
struct ChildEnd {
    bool ended = false;  // within the limits of WaitForChild
    int exitCode = -1;
    int signal = 0;        // the signal that ended the process, 0 for none
    long peakKiB = 0;      // the child's largest resident size
    long long cpuMs = -1;  // the CPU time it spent, all its threads (-1 when killed)
};

// The CPU time a process has spent so far (all its threads), in milliseconds; -1 when it
// cannot be read.
inline long long ProcessCpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces: fields are counted after it, from the
    // third (the state) on; user and system time are the 14th and 15th.
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::atoll(field.c_str());
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

// How many times its CPU limit a child may wait in real time without spending it.
inline constexpr int kStuckFactor = 5;

// How often WaitForChild looks at a running child's CPU time.
inline constexpr int kChildCheckMs = 100;

// Waits up to ms of real time for the child to end: woken by its end (through a pidfd), so
// that the wait adds nothing to a run however busy the machine is.
inline void AwaitChildEnd(int pidfd, int ms) {
    if (pidfd < 0) {
        usleep(5000);  // a kernel without pidfds: a short poll instead
        return;
    }
    pollfd end{pidfd, POLLIN, 0};
    ::poll(&end, 1, ms);
}

// Waits for the child, then reaps it; kills it first when it has spent `seconds` of CPU time
// (a run that spins), or after `seconds` x kStuckFactor of real time (one that is stuck and
// spends nothing). CPU time rather than real time for the limit: on a loaded machine a run
// waits for the processors far longer than it uses them.
inline ChildEnd WaitForChild(pid_t child, int seconds) {
    ChildEnd end;
    const std::uint64_t start = plat::RealMilliseconds();
    const std::uint64_t limitMs = static_cast<std::uint64_t>(seconds) * 1000;
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    int status = 0;
    std::uint64_t checked = start;
    while (plat::RealMilliseconds() - start < limitMs * kStuckFactor) {
        rusage usage{};
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            end.ended = true;
            end.peakKiB = usage.ru_maxrss;
            end.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
            break;
        }
        const std::uint64_t now = plat::RealMilliseconds();
        if (now == start || now - checked >= static_cast<std::uint64_t>(kChildCheckMs)) {
            checked = now;
            if (ProcessCpuMs(child) >= static_cast<long long>(limitMs)) break;
        }
        AwaitChildEnd(pidfd, kChildCheckMs);
    }
    if (pidfd >= 0) close(pidfd);
    if (!end.ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    if (end.ended && WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (end.ended && WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

// A captured frame as A8R8G8B8 colours.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The pixels of the block-sized cell whose top-left corner is (x, y).
    std::vector<std::uint32_t> Cell(int x, int y) const {
        std::vector<std::uint32_t> out;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) out.push_back(At(x + i, y + j));
        return out;
    }
};

class PlayerProject {
public:
    PlayerProject() {
        char pattern[] = "/tmp/k4-e2e-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made) dir = made;
    }
    ~PlayerProject() {
        std::error_code ec;
        if (!dir.empty() && std::getenv("K4_KEEP_E2E") == nullptr)
            std::filesystem::remove_all(dir, ec);
    }
    PlayerProject(const PlayerProject&) = delete;
    PlayerProject& operator=(const PlayerProject&) = delete;

    // The sample project with data\ already made, and System.ini for the configuration.
    // `moreIni` holds further "Key=value\r\n" lines before the end line.
    ::testing::AssertionResult Make(const DisplayConfig& config, int showFps = 0,
                                    const std::string& moreIni = "") {
        if (dir.empty()) return ::testing::AssertionFailure() << "no temporary folder";
        std::string error;
        gen::ProjectOptions options;
        options.data = true;
        options.textMenu = textMenu;
        if (!gen::MakeProject(dir + "/project", options, &error))
            return ::testing::AssertionFailure() << "MakeProject: " << error;
        root = dir + "/project";
        // A window takes the desktop's depth: a 16-bit window needs a 16-bit desktop.
        desktopBpp = config.windowMode && config.bpp == 16 ? 16 : 32;
        std::ofstream ini(root + "/System.ini", std::ios::binary);
        ini << "Direct3D=" << config.direct3D << "\r\nWindowMode=" << config.windowMode
            << "\r\nBpp=" << config.bpp << "\r\nVSync=0\r\nShowFps=" << showFps << "\r\n"
            << moreIni << "Exit\r\n";
        return ini ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "System.ini not written";
    }

    // A host path inside the project.
    std::string Path(const std::string& relative) const { return root + "/" + relative; }

    // Runs the player in a child process, within the limits of WaitForChild.
    PlayerResult Run(const PlayerRun& run, int seconds = 60) const {
        return Collect(Start(run), seconds);
    }

    // Starts the player in a child process and returns at once (-1 when it could not).
    // `scriptName` tells apart the scripts of players that run at the same time.
    pid_t Start(const PlayerRun& run, const std::string& scriptName = "script.txt") const {
        const std::string scriptPath = dir + "/" + scriptName;
        lastScript = scriptPath;
        {
            std::ofstream script(scriptPath, std::ios::binary);
            for (const std::string& line : run.script) script << line << "\n";
        }
        const std::string captureDir = dir + "/frames";
        std::filesystem::create_directories(captureDir);
        std::string capture;
        for (int frame : run.capture)
            capture += (capture.empty() ? "" : ",") + std::to_string(frame);

        // The child starts with the close signals blocked, as the player's command starts the
        // player: a signal sent at any moment of the start then waits for the player's
        // watcher (an executed image inherits the mask).
        sigset_t closeSignals, before;
        sigemptyset(&closeSignals);
        for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&closeSignals, s);
        pthread_sigmask(SIG_BLOCK, &closeSignals, &before);
        const pid_t child = fork();
        if (child != 0) pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (child < 0) return -1;
        if (child == 0) {
            plat::BlockCloseSignals();
            // The child: the player in the project folder, never back into the test runner.
            if (chdir(root.c_str()) != 0) _exit(90);
            SetChildEnvironment(run, scriptPath, capture.empty() ? "" : capture + ":" + captureDir);
            if (!run.command.empty()) {
                sigset_t none;
                sigemptyset(&none);
                pthread_sigmask(SIG_SETMASK, &none, nullptr);
                if (!run.stderrPath.empty()) {
                    const int err =
                        open(run.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                    if (err >= 0) dup2(err, STDERR_FILENO);
                }
                const std::string name = std::filesystem::path(run.command).filename().string();
                if (!run.stage.empty())
                    execl(run.command.c_str(), name.c_str(), run.stage.c_str(),
                          static_cast<char*>(nullptr));
                else
                    execl(run.command.c_str(), name.c_str(), static_cast<char*>(nullptr));
                _exit(92);
            }
            if (run.ownProcess) {
                // A fresh image of this test program runs the player alone: nothing of the
                // window system this process may have opened is shared with it.
                setenv(kOwnProcessCommandLine, run.stage.c_str(), 1);
                // The test framework's lines of the new image are not this test's.
                const int quiet = open("/dev/null", O_WRONLY);
                if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
                execl("/proc/self/exe", "test_e2e", "--gtest_also_run_disabled_tests",
                      "--gtest_filter=DISABLED_PlayerProcess.Run", static_cast<char*>(nullptr));
                _exit(91);
            }
            const plat::Seams seams =
                plat::ParseSeams([](const char* name) -> const char* { return std::getenv(name); });
            // What an earlier test of this process may have left: a fresh start.
            ResetShellGlobals();
            plat::SetSeams(seams);
            // The clock the seams ask for: this process may have chosen another before.
            if (seams.virtualClock)
                plat::UseVirtualClock(seams.clockStart);
            else
                plat::UseRealClock();
            if (run.childSetUp) run.childSetUp();
            PlayerStart start;
            start.commandLine = run.stage;
            start.showCmd = run.showCmd;
            start.errorLog = true;
            _exit(RunPlayer(start));
        }
        return child;
    }

    // The child's seams: headless on the virtual clock unless the run's own environment,
    // set last, says otherwise.
    void SetChildEnvironment(const PlayerRun& run, const std::string& scriptPath,
                             const std::string& capture) const {
        setenv("K4_HEADLESS", "1", 1);
        setenv("K4_CLOCK", "virtual", 1);
        setenv("K4_SCRIPT", scriptPath.c_str(), 1);
        if (desktopBpp == 16) setenv("K4_DESKTOP_BPP", "16", 1);
        if (run.quitAfter > 0) setenv("K4_QUIT_AFTER", std::to_string(run.quitAfter).c_str(), 1);
        if (!capture.empty()) setenv("K4_CAPTURE", capture.c_str(), 1);
        setenv("K4_SHOWCMD", std::to_string(run.showCmd).c_str(), 1);
        if (!run.stateLog.empty()) setenv("K4_STATE_LOG", run.stateLog.c_str(), 1);
        if (run.loseDevice > 0) setenv("K4_LOSE_DEVICE", std::to_string(run.loseDevice).c_str(), 1);
        if (!run.audioOut.empty()) setenv("K4_AUDIO_OUT", run.audioOut.c_str(), 1);
        // The one-copy lock of this project's runs: never one of another test's.
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        for (const auto& [name, value] : run.env) setenv(name.c_str(), value.c_str(), 1);
        for (const std::string& name : run.unsetEnv) unsetenv(name.c_str());
    }

    // Waits (within the limits of WaitForChild, then kills it) for a child of Start and reads
    // what its run left.
    PlayerResult Collect(pid_t child, int seconds = 60, const std::string& scriptName = "") const {
        PlayerResult result;
        if (child < 0) return result;
        const std::string scriptPath = scriptName.empty() ? lastScript : dir + "/" + scriptName;
        const ChildEnd end = WaitForChild(child, seconds);
        result.ended = end.ended;
        result.exitCode = end.exitCode;
        result.signal = end.signal;
        result.peakKiB = end.peakKiB;
        result.cpuMs = end.cpuMs;
        result.errorLog = ReadFile(Path("EC_Game.txt"));
        result.reportLog = ReadFile(Path("Report_Game.txt"));
        result.boxLog = ReadFile(scriptPath + ".log");
        // Every run must end its game thread before it releases what the thread draws with.
        EXPECT_EQ(result.reportLog.find("did not end"), std::string::npos) << result.reportLog;
        return result;
    }

    // The frame captured as frame N by the last run; empty when there is none.
    Frame Captured(int n) const {
        Frame frame;
        char name[64];
        std::snprintf(name, sizeof name, "/frames/frame_%06d.png", n);
        const std::string bytes = ReadFile(dir + name);
        plat::DecodedImage image;
        std::string why;
        if (bytes.empty() || !plat::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size(), image, &why))
            return frame;
        frame.width = image.width;
        frame.height = image.height;
        frame.pixels = std::move(image.argb);  // a frame is 1.2 MB: no copy
        return frame;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir;
    std::string root;
    mutable std::string lastScript;  // the script of the last Start
    int desktopBpp = 32;  // the headless desktop's depth, set by Make for the configuration
    // Set before Make: the title menu drawn as text.
    bool textMenu = false;
};
