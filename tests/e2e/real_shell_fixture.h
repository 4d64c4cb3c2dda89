// The fixture of the tests that run the whole player in a real window: the player in a
// process of its own on the real clock, its windows found through the X server, every wait
// polled with a generous limit, as other work may load the machine. Without a display the
// tests skip.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/x_input.h"
#include "player_harness.h"
#include "shell_checks.h"
#include "support/wait_until.h"

namespace real_shell {

using namespace shell_checks;

// xvfb-run's screen.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// The limits of the waits: a start on a loaded machine, a step of the window system.
constexpr std::uint64_t kStepMs = testsupport::kEventLimit.count();
constexpr std::uint64_t kStartMs = 2 * kStepMs;

class RealShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xinput::Available())
            GTEST_SKIP() << "no X server with XTest (scripts/test runs this under xvfb-run)";
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Starts the player in a real window on the real clock, in a process of its own.
    void Start(PlayerRun run) {
        run.ownProcess = true;
        // GTK's settings stay in memory: the test's X server has no session bus to keep them.
        // A warning or a critical of GLib ends the player by a signal: a widget used after
        // GTK destroyed it is a fault, not a line in a log.
        run.env.insert(run.env.begin(), {{"K4_HEADLESS", "0"},
                                         {"K4_CLOCK", "real"},
                                         {"GSETTINGS_BACKEND", "memory"},
                                         {"G_DEBUG", "fatal-warnings"}});
        startedAt_ = plat::RealMilliseconds();
        pid_ = project.Start(run);
        ASSERT_GT(pid_, 0);
    }

    // True once the player has ended (it is not reaped: Finish collects it).
    bool Ended() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }

    // Polls `done` until it holds (true), the time runs out or the player ends (false).
    bool WaitFor(const std::function<bool()>& done, std::uint64_t limitMs = kStepMs) const {
        const std::uint64_t end = plat::RealMilliseconds() + limitMs;
        for (;;) {
            if (done()) return true;
            if (Ended() || plat::RealMilliseconds() > end) return done();
            usleep(2000);
        }
    }

    // The player's window once it shows, with the keyboard focus (frames run only while
    // the program is active); 0 when none came.
    unsigned long GameWindow() {
        std::vector<unsigned long> windows;
        WaitFor([&] { return !(windows = xinput::WindowsOfProcess(pid_)).empty(); }, kStartMs);
        if (windows.empty()) return 0;
        xinput::Focus(windows.front());
        return windows.front();
    }

    // Another window of the player than `game` (a dialog), or 0.
    unsigned long OtherWindow(unsigned long game) const {
        for (unsigned long w : xinput::WindowsOfProcess(pid_))
            if (w != game) return w;
        return 0;
    }

    static xinput::Geometry GeometryOf(unsigned long window) {
        xinput::Geometry g;
        xinput::GetGeometry(window, &g);
        return g;
    }
    static bool HasSize(unsigned long window, int width, int height) {
        const xinput::Geometry g = GeometryOf(window);
        return g.width == width && g.height == height;
    }
    static bool StandsAt(unsigned long window, int x, int y) {
        const xinput::Geometry g = GeometryOf(window);
        return g.x == x && g.y == y && g.width == 640 && g.height == 480;
    }

    bool FrameCaptured(int n) const {
        char name[64];
        std::snprintf(name, sizeof name, "/frames/frame_%06d.png", n);
        return std::filesystem::exists(project.dir + name);
    }

    // Waits for the end (at most 30 s) and reads what the run left.
    PlayerResult Finish() {
        const PlayerResult result = project.Collect(pid_, 30);
        pid_ = -1;
        return result;
    }

    // Closes through the window manager's close box and expects the ordered end.
    PlayerResult CloseInOrder(unsigned long window) {
        xinput::RequestClose(window);
        const PlayerResult result = Finish();
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0) << result.reportLog;
        ExpectOrderlyClose(result);
        return result;
    }

    PlayerProject project;
    pid_t pid_ = -1;
    std::uint64_t startedAt_ = 0;
};

}  // namespace real_shell
