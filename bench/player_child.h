// The benchmarks' player runs: the player in a child process, in a project folder, headless on
// the virtual clock, for a given number of frames, with what the run cost.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "gen/project.h"
#include "platform/os/clock.h"
#include "platform/os/host_path.h"
#include "platform/seams/seams.h"
#include "platform/window/frame.h"
#include "platform/window/presenter.h"
#include "shell/startup.h"

// The sample project with data\ already made in `dir`, and a System.ini of the display
// settings given (no vertical sync, no frame counter); false, with the reason on stderr, when
// it could not be written.
inline bool MakeSampleProject(const std::string& dir, int direct3D, int windowMode, int bpp) {
    std::string error;
    gen::ProjectOptions options;
    options.data = true;
    if (!gen::MakeProject(dir, options, &error)) {
        std::fprintf(stderr, "MakeProject: %s\n", error.c_str());
        return false;
    }
    std::ofstream ini(dir + "/System.ini", std::ios::binary);
    ini << "Direct3D=" << direct3D << "\r\nWindowMode=" << windowMode << "\r\nBpp=" << bpp
        << "\r\nVSync=0\r\nShowFps=0\r\nExit\r\n";
    return static_cast<bool>(ini);
}

struct ChildRun {
    std::string project;      // the project folder, the child's current folder
    std::string commandLine;  // the stage to play directly
    // Another build of the player to run instead of this one (a former commit's, for a before
    // and after side by side), or "" for this one. It takes the same seams.
    std::string executable;
    int frames = 0;  // K4_QUIT_AFTER
    const char* desktopBpp = "32";
    std::string stateLog;    // K4_STATE_LOG, or "" for none
    std::string frameTimes;  // K4_FRAME_TIMES, or "" for none
    std::string script;      // K4_SCRIPT (its boxes are logged to SCRIPT.log), or "" for none
    // Runs in the child right before the player starts (its seams and clock set).
    std::function<void()> setUp;
    // The CPU seconds the run may spend (0: no bound); it may take kWallFactor times as long
    // in real time, for a machine busy with other work. A run past either is ended.
    int cpuLimitSeconds = 0;
    // The one processor the run is held to, or -1 for any: runs to be compared with each other
    // are held to the same one, as the processors of a shared machine differ in speed from
    // minute to minute.
    int processor = -1;
};

struct ChildCost {
    int exitCode = -1;   // the player's exit code; -1 when it did not end by itself
    double wallMs = -1;  // -1 when the run did not end by itself
    double cpuMs = -1;   // user and system time of the child, its threads all counted
    long maxRssKb = 0;
    bool overLimit = false;  // ended for spending more than its bound
};

inline constexpr int kWallFactor = 10;

inline ChildCost RunPlayerInChild(const ChildRun& run) {
    ChildCost cost;
    const std::uint64_t start = plat::RealMilliseconds();
    const pid_t child = fork();
    if (child < 0) return cost;
    if (child == 0) {
        if (chdir(run.project.c_str()) != 0) _exit(90);
        setenv("K4_HEADLESS", "1", 1);
        setenv("K4_CLOCK", "virtual", 1);
        setenv("K4_QUIT_AFTER", std::to_string(run.frames).c_str(), 1);
        setenv("K4_DESKTOP_BPP", run.desktopBpp, 1);
        // The one-copy lock of this project's runs: a benchmark run beside another, or beside
        // a player, ends neither.
        setenv("XDG_RUNTIME_DIR", run.project.c_str(), 1);
        if (!run.stateLog.empty())
            setenv("K4_STATE_LOG", run.stateLog.c_str(), 1);
        else
            unsetenv("K4_STATE_LOG");
        if (!run.frameTimes.empty())
            setenv("K4_FRAME_TIMES", run.frameTimes.c_str(), 1);
        else
            unsetenv("K4_FRAME_TIMES");
        if (!run.script.empty())
            setenv("K4_SCRIPT", run.script.c_str(), 1);
        else
            unsetenv("K4_SCRIPT");
        const plat::Seams seams =
            plat::ParseSeams([](const char* name) -> const char* { return std::getenv(name); });
        plat::SetSeams(seams);
        plat::UseVirtualClock(seams.clockStart);
        plat::ClearPathCache();
        plat::ResetFrames();
        plat::ResetPresenter();
        if (run.cpuLimitSeconds > 0) {
            // The kernel ends the run that spends its CPU time, however busy it is.
            const rlim_t limit = static_cast<rlim_t>(run.cpuLimitSeconds);
            const rlimit cpu{limit, limit + 1};
            setrlimit(RLIMIT_CPU, &cpu);
        }
        if (run.processor >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(run.processor, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        if (run.setUp) run.setUp();
        if (!run.executable.empty()) {
            execl(run.executable.c_str(), run.executable.c_str(), run.commandLine.c_str(),
                  static_cast<char*>(nullptr));
            _exit(91);
        }
        PlayerStart player;
        player.commandLine = run.commandLine;
        _exit(RunPlayer(player));
    }
    int status = 0;
    rusage usage{};
    const std::uint64_t wallLimitMs =
        static_cast<std::uint64_t>(run.cpuLimitSeconds) * 1000 * kWallFactor;
    pid_t ended = 0;
    while ((ended = wait4(child, &status, run.cpuLimitSeconds > 0 ? WNOHANG : 0, &usage)) == 0) {
        if (plat::RealMilliseconds() - start > wallLimitMs) {
            kill(child, SIGKILL);
            ended = wait4(child, &status, 0, &usage);
            cost.overLimit = true;
            break;
        }
        usleep(10000);
    }
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        cost.overLimit = true;
    if (ended != child || !WIFEXITED(status)) return cost;
    cost.exitCode = WEXITSTATUS(status);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    cost.wallMs = static_cast<double>(plat::RealMilliseconds() - start);
    cost.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    cost.maxRssKb = usage.ru_maxrss;
    return cost;
}
