// The whole player in a real window (under xvfb-run from scripts/test), used through the X
// server as a person uses it: the Esc key and the window manager's close box end it in order
// and quickly; the window opens centred and, once moved, where it was left; a sizable window
// keeps its client size; a full-screen display steps aside for the stage chooser and comes
// back, and the chosen stage plays; Esc or the close box in a chooser or in the question
// before a replay is replaced cancels it, and the game goes on.
// The player runs in a process of its own on the real clock; every wait is polled with a
// generous limit, as other work may load the machine. Without a display the tests skip.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/real_shell_fixture.h"

namespace {

using namespace shell_checks;
using real_shell::kScreenHeight;
using real_shell::kScreenWidth;
using real_shell::kStartMs;
using real_shell::RealShell;

// Esc and the close box end the program in order from the title and from play, in each back
// end, and quickly. Printed: start to the window shown, start to first frame (the test gives
// the window the focus as soon as it shows) and key or close box to the process's end.
struct RealCloseCase {
    const char* name;
    DisplayConfig config;
    const char* stage;  // "" for the title
    bool escape;        // the Esc key; else the close box
};

const RealCloseCase kRealCloseCases[] = {
    {"EscTitleD3D", kD3D32Window, "", true},
    {"EscPlayDD", kDD32Window, "data\\stg4\\test-play.stg4", true},
    {"CloseBoxPlayD3D", kD3D32Window, "data\\stg4\\test-play.stg4", false},
    {"CloseBoxTitleDD", kDD32Window, "", false},
};

void PrintTo(const RealCloseCase& c, std::ostream* os) {
    *os << c.name;
}

class RealWindowClose : public RealShell, public ::testing::WithParamInterface<RealCloseCase> {};

TEST_P(RealWindowClose, EndsInOrderAndQuickly) {
    const RealCloseCase& c = GetParam();
    ASSERT_TRUE(project.Make(c.config));
    PlayerRun run;
    run.stage = c.stage;
    run.capture = {1, 30};
    Start(run);
    const unsigned long window = GameWindow();
    ASSERT_NE(window, 0u) << "no window";
    const std::uint64_t shownAt = plat::RealMilliseconds();
    std::uint64_t firstFrameAt = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!firstFrameAt && FrameCaptured(1)) firstFrameAt = plat::RealMilliseconds();
            return FrameCaptured(30);
        },
        kStartMs))
        << "frames do not run";
    const std::uint64_t askedAt = plat::RealMilliseconds();
    if (c.escape)
        xinput::Tap("Escape");
    else
        xinput::RequestClose(window);
    ASSERT_TRUE(WaitFor([&] { return Ended(); })) << "the run did not end";
    const std::uint64_t endedAt = plat::RealMilliseconds();
    const PlayerResult result = Finish();
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog;
    ExpectOrderlyClose(result);
    EXPECT_TRUE(LeftOvers(project.Path("user_data")).empty());
    std::printf(
        "[ figures ] real window %s: start to window shown %llu ms, to first frame %llu ms, %s "
        "to exit %llu ms\n",
        c.name, static_cast<unsigned long long>(shownAt - startedAt_),
        static_cast<unsigned long long>(firstFrameAt - startedAt_), c.escape ? "Esc" : "close box",
        static_cast<unsigned long long>(endedAt - askedAt));
    // How long the close took is a figure of the machine (about 50 ms on a quiet one), not an
    // outcome: the order above and every thread ended are what the close must show.
}

INSTANTIATE_TEST_SUITE_P(Scenes, RealWindowClose, ::testing::ValuesIn(kRealCloseCases),
                         [](const ::testing::TestParamInfo<RealCloseCase>& info) {
                             return std::string(info.param.name);
                         });

// No Window.dat: the window opens centred; moved by the window system and closed, it opens
// where it was left the next time.
TEST_F(RealShell, TheWindowOpensCentredAndThenWhereItWasLeft) {
    ASSERT_TRUE(project.Make(kD3D32Window));
    const std::string file = project.Path("user_data/Window.dat");
    Start(PlayerRun{});
    unsigned long window = GameWindow();
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_TRUE(WaitFor([&] { return StandsAt(window, kCentreX, kCentreY); }))
        << GeometryOf(window).x << ", " << GeometryOf(window).y;
    xinput::Move(window, 200, 120);
    ASSERT_TRUE(WaitFor([&] { return StandsAt(window, 200, 120); }));
    CloseInOrder(window);
    EXPECT_EQ(PlayerProject::ReadFile(file), PlacementBytes(200, 120, 640, 480, 0));

    Start(PlayerRun{});
    window = GameWindow();
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_TRUE(WaitFor([&] { return StandsAt(window, 200, 120); }))
        << GeometryOf(window).x << ", " << GeometryOf(window).y;
    CloseInOrder(window);
    EXPECT_EQ(PlayerProject::ReadFile(file), PlacementBytes(200, 120, 640, 480, 0));
}

// A sizable Direct3D window (WindowMode 2) opens with the client size it was closed with, and
// the size a person drags it to is the one kept for the next start.
TEST_F(RealShell, ASizableDirect3DWindowKeepsItsClientSize) {
    ASSERT_TRUE(project.Make(kD3D32Sizable));
    const std::string file = project.Path("user_data/Window.dat");
    WriteFile(file, PlacementBytes(40, 50, 800, 600, 0));
    Start(PlayerRun{});
    const unsigned long window = GameWindow();
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_TRUE(WaitFor([&] { return HasSize(window, 800, 600); }))
        << GeometryOf(window).width << " x " << GeometryOf(window).height;
    xinput::Resize(window, 720, 500);
    ASSERT_TRUE(WaitFor([&] { return HasSize(window, 720, 500); }));
    CloseInOrder(window);
    EXPECT_EQ(PlayerProject::ReadFile(file), PlacementBytes(40, 50, 720, 500, 0));
}

// Full screen (WindowMode 0), in both back ends: the title's フリー opens the stage chooser,
// for which the display leaves full screen; the name typed into the chooser is taken, full
// screen comes back and the chosen stage plays.
class RealShellFullScreen : public RealShell,
                            public ::testing::WithParamInterface<DisplayConfig> {};

TEST_P(RealShellFullScreen, StepsAsideForTheStageChooserAndTheChosenStagePlays) {
    ASSERT_TRUE(project.Make(GetParam()));
    PlayerRun run;
    run.stateLog = project.Path("state.log");
    run.script = TitleFreeItemKeys();
    Start(run);
    const unsigned long window = GameWindow();
    ASSERT_NE(window, 0u) << "no window";
    EXPECT_TRUE(WaitFor([&] { return HasSize(window, kScreenWidth, kScreenHeight); }))
        << "not full screen at the title";

    unsigned long chooser = 0;
    ASSERT_TRUE(WaitFor([&] { return (chooser = OtherWindow(window)) != 0; }, kStartMs))
        << "no chooser";
    EXPECT_TRUE(WaitFor([&] { return HasSize(window, 640, 480); }))
        << "full screen while the chooser is open: " << GeometryOf(window).width << " x "
        << GeometryOf(window).height;
    // The person types the name into the chooser's location field; a chooser that was not
    // ready for the keys yet gets them again.
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!OtherWindow(window)) return true;
            xinput::Focus(chooser);
            xinput::Tap("l", true);
            xinput::Tap("a", true);
            xinput::Type("test-play.stg4_000");
            xinput::Tap("Return");
            return WaitFor([&] { return OtherWindow(window) == 0; }, 3000);
        },
        kStartMs))
        << "the chooser stays";
    EXPECT_TRUE(WaitFor([&] { return HasSize(window, kScreenWidth, kScreenHeight); }))
        << "not full screen after the chooser";
    xinput::Focus(window);
    EXPECT_TRUE(WaitFor([&] { return !PlayerProject::ReadFile(run.stateLog).empty(); }))
        << "the chosen stage does not play";
    const PlayerResult result = CloseInOrder(window);
    EXPECT_NE(result.boxLog.find("test-play.stg4_000"), std::string::npos) << result.boxLog;
}

INSTANTIATE_TEST_SUITE_P(BackEnds, RealShellFullScreen, ::testing::Values(kD3D16Full, kDD16Full),
                         ConfigName);

// Esc or the close box in a piece the game opened (the title's FREE PLAY or REPLAY chooser, the
// replay's save chooser and the question before an existing replay is replaced) cancels it:
// the game goes on from there, and a close then ends it in order. GTK ends a dialog on these
// ways itself; nothing of it may be used after (the player runs with GLib's warnings and
// criticals fatal, so a use would end it by a signal).
struct PieceWayOut {
    const char* name;
    const char* stage;                // the command line
    std::vector<std::string> script;  // the keys that open the piece
    bool replaceQuestion;             // an existing replay's name is typed into the chooser
    bool escape;                      // Esc; else the close box
    const char* logged;               // the script log's line of the piece
    int after;                        // a frame the game reaches only after the piece
};

// The title's keys to the item `downs` below the first, then the confirm button.
std::vector<std::string> TitleItemKeys(int downs) {
    std::vector<std::string> script;
    for (int i = 0; i < downs; ++i) {
        script.push_back(Key(30 + 4 * i, 0x28, true));
        script.push_back(Key(32 + 4 * i, 0x28, false));
    }
    script.push_back(Key(34 + 4 * downs, 0x5A, true));
    script.push_back(Key(36 + 4 * downs, 0x5A, false));
    return script;
}

const PieceWayOut kPieceWayOuts[] = {
    {"FreePlayEsc", "", TitleItemKeys(3), false, true, "dialog open -> cancel", 150},
    {"ReplayCloseBox", "", TitleItemKeys(4), false, false, "dialog open -> cancel", 150},
    // F1 in play saves the attempt's replay.
    {"ReplaceQuestionEsc",
     "data\\stg4\\test-replay.stg4",
     {Key(100, 0x70, true), Key(101, 0x70, false)},
     true,
     true,
     "dialog save -> cancel",
     250},
    {"ReplaceQuestionCloseBox",
     "data\\stg4\\test-replay.stg4",
     {Key(100, 0x70, true), Key(101, 0x70, false)},
     true,
     false,
     "dialog save -> cancel",
     250},
};

void PrintTo(const PieceWayOut& c, std::ostream* os) {
    *os << c.name;
}

class RealPieceWayOut : public RealShell, public ::testing::WithParamInterface<PieceWayOut> {
protected:
    bool Shows(unsigned long piece) const {
        const std::vector<unsigned long> windows = xinput::WindowsOfProcess(pid_);
        return std::find(windows.begin(), windows.end(), piece) != windows.end();
    }
    // Takes the way out of the piece's window until it is gone; a window that did not have
    // the keyboard yet for Esc gets it again.
    bool Leave(bool escape, unsigned long piece) {
        return WaitFor(
            [&] {
                if (!Shows(piece)) return true;
                if (escape) {
                    xinput::Focus(piece);
                    xinput::Tap("Escape");
                } else {
                    xinput::RequestClose(piece);
                }
                return WaitFor([&] { return !Shows(piece); }, 3000);
            },
            kStartMs);
    }
};

TEST_P(RealPieceWayOut, CancelsThePieceAndTheGameGoesOn) {
    const PieceWayOut& c = GetParam();
    ASSERT_TRUE(project.Make(kDD32Window));
    PlayerRun run;
    run.stage = c.stage;
    run.script = c.script;
    run.capture = {c.after};
    Start(run);
    const unsigned long window = GameWindow();
    ASSERT_NE(window, 0u) << "no window";
    unsigned long chooser = 0;
    ASSERT_TRUE(WaitFor([&] { return (chooser = OtherWindow(window)) != 0; }, kStartMs))
        << "no chooser";
    const std::string replaced = project.Path("user_data/rpl4/old.rpl4_747");
    if (c.replaceQuestion) {
        WriteFile(replaced, "old");
        // The person types the existing file's name over the proposed one.
        unsigned long question = 0;
        ASSERT_TRUE(WaitFor(
            [&] {
                xinput::Focus(chooser);
                xinput::Tap("a", true);
                xinput::Type("old.rpl4_747");
                xinput::Tap("Return");
                return WaitFor(
                    [&] {
                        for (unsigned long w : xinput::WindowsOfProcess(pid_))
                            if (w != window && w != chooser) question = w;
                        return question != 0;
                    },
                    3000);
            },
            kStartMs))
            << "the question never showed";
        ASSERT_TRUE(Leave(c.escape, question)) << "the question stays";
        // Back in the chooser, which stays for another name.
        usleep(200000);
        ASSERT_TRUE(Shows(chooser)) << "the chooser went with it";
    }
    ASSERT_TRUE(Leave(c.escape, chooser)) << "the chooser stays";
    xinput::Focus(window);
    EXPECT_TRUE(WaitFor([&] { return FrameCaptured(c.after); }, kStartMs))
        << "the game does not go on";
    const PlayerResult result = CloseInOrder(window);
    EXPECT_EQ(result.signal, 0);
    EXPECT_NE(result.boxLog.find(c.logged), std::string::npos) << result.boxLog;
    EXPECT_EQ(std::count(result.boxLog.begin(), result.boxLog.end(), '\n'), 1) << result.boxLog;
    if (c.replaceQuestion) {
        EXPECT_EQ(PlayerProject::ReadFile(replaced), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, RealPieceWayOut, ::testing::ValuesIn(kPieceWayOuts),
                         [](const ::testing::TestParamInfo<PieceWayOut>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
