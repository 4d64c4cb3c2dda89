// GameLoop on a real game thread: frames only while active, the end on WM_QUIT, and a failed
// frame turned into a close request. Waits are bounded.
#include "shell/game_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/globals.h"
#include "base/log.h"
#include "base/thread.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/time_units.h"
#include "platform/seams/seams.h"
#include "scene/scene_manager.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

using testsupport::WaitUntil;

std::atomic<int> closeRequests{0};

plat::LRESULT MainProc(plat::HWND, std::uint32_t msg, plat::WPARAM, plat::LPARAM) {
    if (msg == plat::WM_CLOSE) ++closeRequests;
    return 0;
}

class GameLoopTest : public ::testing::Test {
protected:
    TempDir dir;  // the error log's folder
    void SetUp() override {
        plat::SetSeams(plat::Seams{});
        plat::UseRealClock();
        closeRequests = 0;
        hWndMain = plat::CreateWindow(MainProc);
        plat::SetMainWindow(hWndMain);
        bActiveApp = 1;
        SetErrorLog(1, "Error.txt");
    }
    void TearDown() override {
        SetErrorLog(0, "");
        SceneMgr.frameFunction = nullptr;
        plat::DestroyWindow(hWndMain);
        hWndMain = nullptr;
        plat::SetSeams(plat::Seams{});
        plat::UseRealClock();
    }
    static std::string ErrorLogText() {
        std::ifstream in("Error.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Serves the close requests posted to the main window by other threads.
    void Pump() {
        plat::MSG m;
        while (plat::PeekMessage(&m, nullptr, true)) plat::DispatchMessage(&m);
    }
};

TEST_F(GameLoopTest, RunsNoFrameWhileInactiveAndStillEndsOnQuit) {
    std::atomic<int> frames{0};
    SceneMgr.frameFunction = [&] {
        ++frames;
        return 1;
    };
    bActiveApp = 0;
    cThread game;
    ASSERT_EQ(game.Create(GameLoop, nullptr), 1);
    while (!plat::PostThreadMessage(game.ThreadId(), plat::WM_THREAD_START, 0, 0)) {
    }
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(frames, 0);
    bActiveApp = 1;
    ASSERT_TRUE(WaitUntil([&] { return frames > 3; }));
    bActiveApp = 0;
    game.Exit();
    EXPECT_FALSE(game.Running());
    // Ended by WM_QUIT, not forced: only the loop's own end on WM_QUIT writes this line; a
    // forced end unwinds the thread at its next wait without it.
    EXPECT_NE(ErrorLogText().find("GameLoop WM_QUIT!"), std::string::npos) << ErrorLogText();
    Pump();
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(GameLoopTest, FailedFrameEndsTheLoopWithACloseRequest) {
    std::atomic<int> frames{0};
    SceneMgr.frameFunction = [&] { return ++frames < 3 ? 1 : 0; };
    cThread game;
    ASSERT_EQ(game.Create(GameLoop, nullptr), 1);
    game.Wait();
    EXPECT_EQ(frames, 3);
    Pump();
    EXPECT_EQ(closeRequests, 1);
}

}  // namespace
