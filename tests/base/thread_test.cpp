// cThread over the platform runtime. Waits are bounded.
#include "base/thread.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/globals.h"
#include "base/log.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/race_point.h"
#include "platform/os/threads.h"
#include "platform/os/time_units.h"
#include "platform/seams/seams.h"
#include "support/cpu_clock.h"
#include "support/temp_dir.h"
#include "support/thread_scheduling.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testsupport::WaitUntil;

plat::LRESULT MainProc(plat::HWND, std::uint32_t, plat::WPARAM, plat::LPARAM) {
    return 0;
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetSeams(plat::Seams{});
        plat::UseRealClock();
        hWndMain = plat::CreateWindow(MainProc);
        plat::SetMainWindow(hWndMain);
    }
    void TearDown() override {
        plat::DestroyWindow(hWndMain);
        hWndMain = nullptr;
        plat::SetSeams(plat::Seams{});
        plat::UseRealClock();
    }
};

std::atomic<bool> bodyReturned{false};
std::atomic<int> bodyTurns{0};

// A worker body like the pause and ranking loops: it looks at its queue between frames.
unsigned QuitAwareBody(void*) {
    for (;;) {
        plat::MSG m;
        if (plat::PeekMessage(&m, nullptr, true) && m.message == plat::WM_QUIT) {
            bodyReturned = true;
            return 1;
        }
        ++bodyTurns;
        plat::Sleep(1);
    }
}

// A body that never looks at its queue but sleeps, so only the forced exit ends it.
unsigned DeafBody(void*) {
    for (;;) {
        ++bodyTurns;
        plat::Sleep(1);
    }
}

TEST_F(ThreadTest, ExitOnEmptyObjectReturnsAtOnce) {
    cThread t;
    auto t0 = Clock::now();
    t.Exit();
    t.Wait();
    EXPECT_TRUE(t.Suspend());
    EXPECT_TRUE(t.Resume());
    EXPECT_LT(Clock::now() - t0, 100ms);
    EXPECT_FALSE(t.Running());
}

TEST_F(ThreadTest, ExitResumesAThreadSuspendedTwiceAndEndsItNormally) {
    bodyReturned = false;
    bodyTurns = 0;
    cThread t;
    ASSERT_EQ(t.Create(QuitAwareBody, nullptr), 1);
    ASSERT_TRUE(WaitUntil([] { return bodyTurns > 1; }));
    EXPECT_TRUE(t.Suspend());
    EXPECT_TRUE(t.Suspend());
    t.Exit();
    EXPECT_TRUE(bodyReturned);  // it read WM_QUIT: not the forced end
    EXPECT_FALSE(t.Running());
}

TEST_F(ThreadTest, BodyIgnoringQuitIsForcedOutAfterTwoHundredPolls) {
    // On either clock the close is forced only after 200 ms of real time, however little
    // time the closer's polls take.
    TempDir dir;
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    for (bool virtualClock : {false, true}) {
        SCOPED_TRACE(virtualClock ? "virtual clock" : "real clock");
        if (virtualClock) plat::UseVirtualClock(0x00010000);
        bodyTurns = 0;
        cThread t;
        ASSERT_EQ(t.Create(DeafBody, nullptr), 1);
        ASSERT_TRUE(WaitUntil([] { return bodyTurns > 1; }));
        auto t0 = Clock::now();
        std::thread closer([&] { t.Exit(); });
        closer.join();
        auto took = Clock::now() - t0;
        EXPECT_FALSE(t.Running());
        EXPECT_GE(took, 200ms);
        plat::UseRealClock();
    }
    // Each ended at its next sleep after the terminate: neither was given up on.
    std::ifstream in("Report_Game.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("did not end"), std::string::npos) << text.str();
}

std::atomic<bool> releaseSpinner{false};

std::chrono::nanoseconds ProcessCpuTime() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Never reaches a cancellation point: a terminate cannot reach it.
unsigned SpinBody(void*) {
    while (!releaseSpinner) {
    }
    return 1;
}

TEST_F(ThreadTest, ExitGivesUpOnAThreadThatNeverWaits) {
    TempDir dir;
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    releaseSpinner = false;
    cThread t;
    ASSERT_EQ(t.Create(SpinBody, nullptr), 1);
    const std::uint32_t id = t.ThreadId();
    // Given up on once it has spun for a second of CPU time after the terminate, however
    // long a loaded machine makes that in real time (the spinner alone spends CPU here).
    const auto cpu0 = ProcessCpuTime();
    t.Exit();
    const auto spent = ProcessCpuTime() - cpu0;
    EXPECT_GE(spent, 1000ms);
    EXPECT_LT(spent, 5000ms);
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(t.ThreadId(), 0u);
    releaseSpinner = true;
    std::ifstream in("Report_Game.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("cThread::Exit : thread " + std::to_string(id) + " did not end"),
              std::string::npos)
        << text.str();
}

std::atomic<bool> frameUnwound{false};
std::atomic<std::uint64_t> frameSteps{0};

// A frame that never ends and never waits, over objects that it walks with the exit point
// of the long loops: only the forced exit ends it, at one of those.
unsigned EndlessFrameBody(void*) {
    struct Frame {
        ~Frame() { frameUnwound = true; }
    } frame;
    volatile double work = 0;
    for (std::size_t step = 0;; ++step) {
        plat::ExitPointEvery(step);
        for (int k = 0; k < 200; ++k) work = work + 1.0 / (k + 1);
        ++frameSteps;
    }
}

// A close in the middle of a long frame: the thread is stopped at the frame's next exit
// point, its locals released on the way out; it is not given up on, and the report says
// where it was stopped.
TEST_F(ThreadTest, ALongFrameEndsAtItsNextExitPointAfterTheTerminate) {
    TempDir dir;
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    frameUnwound = false;
    frameSteps = 0;
    cThread t;
    ASSERT_EQ(t.Create(EndlessFrameBody, nullptr), 1);
    const std::uint32_t id = t.ThreadId();
    ASSERT_TRUE(WaitUntil([] { return frameSteps > 1000; }));
    t.Exit();
    EXPECT_FALSE(t.Running());
    EXPECT_TRUE(frameUnwound);
    std::ifstream in("Report_Game.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "cThread::Exit : thread " + std::to_string(id) +
                              " did not take WM_QUIT in time: ended at its next cancellation "
                              "point\r\n");
}

cThread* idAsker = nullptr;
std::atomic<std::uint32_t> idAsked{0}, idOwn{0};
std::atomic<bool> idLooked{false};

unsigned AskOwnIdBody(void*) {
    idAsked = idAsker->ThreadId();
    idOwn = plat::GetCurrentThreadId();
    idLooked = true;
    return 0;
}

// The body asks for its own id while its creator is still in BeginThread, held there until
// the body has looked: the id is known from the body's first step (a close posts its WM_QUIT
// to it, a test waits for that thread), whatever the scheduler does.
TEST_F(ThreadTest, TheIdIsKnownFromTheBodysFirstStep) {
    cThread t;
    idAsker = &t;
    idAsked = 0;
    idOwn = 0;
    idLooked = false;
    plat::SetRaceHook([](plat::RacePoint point, int, const char*) {
        if (point == plat::RacePoint::kThreadBegun) (void)WaitUntil([] { return idLooked.load(); });
    });
    const int created = t.Create(AskOwnIdBody, nullptr);
    plat::SetRaceHook(nullptr);
    ASSERT_EQ(created, 1);
    ASSERT_TRUE(idLooked);
    EXPECT_NE(idOwn, 0u);
    EXPECT_EQ(idAsked, idOwn);
    EXPECT_EQ(t.ThreadId(), idOwn);
    t.Wait();
    EXPECT_EQ(t.ThreadId(), 0u);
}

TEST_F(ThreadTest, CreateRefusesWhileAThreadRuns) {
    TempDir dir;
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    bodyTurns = 0;
    cThread t;
    ASSERT_EQ(t.Create(QuitAwareBody, nullptr), 1);
    const std::uint32_t id = t.ThreadId();
    EXPECT_EQ(t.Create(QuitAwareBody, nullptr), 0);
    EXPECT_EQ(t.ThreadId(), id);
    t.Exit();
    EXPECT_FALSE(t.Running());
}

TEST_F(ThreadTest, TwoThreadsExitingOneObjectJoinOnce) {
    TempDir dir;
    SetErrorLog(1, "EC_Game.txt");
    bodyTurns = 0;
    cThread t;
    ASSERT_EQ(t.Create(QuitAwareBody, nullptr), 1);
    std::thread a([&] { t.Exit(); });
    std::thread b([&] { t.Exit(); });
    a.join();
    b.join();
    SetErrorLog(0, "");
    EXPECT_FALSE(t.Running());
    std::ifstream in("EC_Game.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // One exit ran its steps; the other found the object empty.
    EXPECT_EQ(text.str(), "Exit A\r\nExit B\r\nExit C\r\nExit D\r\nExit E\r\n");
}

std::atomic<bool> releaseBody{false};

TEST_F(ThreadTest, WaitReturnsWhenTheBodyEnds) {
    cThread t;
    ASSERT_EQ(t.Create([](void*) -> unsigned { return 3; }, nullptr), 1);
    t.Wait();
    EXPECT_FALSE(t.Running());

    // A wait for a body that runs a while (a wait thread's frames) sleeps once and is woken
    // by the body's end: a wait that polls wakes at every poll, and on a busy machine each
    // wake-up waits for a processor.
    releaseBody = false;
    ASSERT_EQ(t.Create(
                  [](void*) -> unsigned {
                      while (!releaseBody) plat::Sleep(1);
                      return 1;
                  },
                  nullptr),
              1);
    std::thread releaser([] {
        std::this_thread::sleep_for(300ms);
        releaseBody = true;
    });
    const testsupport::ContextSwitches before = testsupport::ThreadContextSwitches();
    t.Wait();
    const testsupport::ContextSwitches after = testsupport::ThreadContextSwitches();
    releaser.join();
    EXPECT_FALSE(t.Running());
    EXPECT_LE(after.voluntary - before.voluntary, 5);
}

std::atomic<bool> bodyHeld{true};

// A worker in the middle of work that blocks (a stage file being read): it neither looks at
// its queue nor reaches a cancellation point until the test lets it go on.
unsigned HeldBody(void*) {
    bodyHeld.wait(true);
    return 1;
}

// A worker that ends another (the game thread ending a stage load when a quit comes) polls for
// the end with 1-ms sleeps while the other finishes what it is doing. On the virtual clock
// those sleeps still let go of the processor: a poll that keeps it holds a processor for as
// long as the other thread takes, on a busy machine the one the other thread needs.
TEST_F(ThreadTest, AnExitFromAWorkerLetsGoOfTheProcessorOnTheVirtualClock) {
    // Shorter than the 200 ms after which the exit would terminate the thread.
    constexpr auto kWork = 150ms;
    plat::UseVirtualClock(0x00010000);
    bodyHeld = true;
    cThread t;
    ASSERT_EQ(t.Create(HeldBody, nullptr), 1);
    std::uint32_t moved = 0;
    std::int64_t realMs = 0;
    std::thread closer([&] {
        const std::uint32_t start = plat::timeGetTime();
        const auto real0 = std::chrono::steady_clock::now();
        t.Exit();
        realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - real0)
                     .count();
        moved = plat::timeGetTime() - start;
    });
    std::this_thread::sleep_for(kWork);
    bodyHeld = false;
    bodyHeld.notify_all();
    closer.join();
    EXPECT_FALSE(t.Running());
    // Each 1-ms poll moves game time by a millisecond; one that lets go of the processor also
    // lasts a millisecond of real time at least, on any machine, while a spinning one makes
    // thousands of polls in each millisecond it is given.
    EXPECT_GT(moved, 0u);
    EXPECT_LE(moved, realMs + 1) << "ms of game time moved by polls in " << realMs
                                 << " ms of real time";
}

// The start post: delivered to a thread that waits for it; given up on, not repeated for
// ever, once the thread has ended before it could be posted, or for an empty object.
TEST_F(ThreadTest, TheStartPostReachesALiveThreadAndGivesUpOnAnEndedOne) {
    static std::atomic<std::uint32_t> received{0};
    received = 0;
    cThread live;
    ASSERT_EQ(live.Create(
                  [](void*) -> unsigned {
                      plat::MSG m;
                      while (!plat::PeekMessage(&m, nullptr, true)) plat::Sleep(1);
                      received = m.message;
                      return 0;
                  },
                  nullptr),
              1);
    EXPECT_TRUE(live.PostStart(0x8000));
    live.Wait();
    EXPECT_EQ(received.load(), 0x8000u);

    // The post runs on a thread of its own so that a spin shows as a failure, not a hang;
    // the objects then stay alive for the spinning thread.
    auto* ended = new cThread;
    ASSERT_EQ(ended->Create([](void*) -> unsigned { return 0; }, nullptr), 1);
    ASSERT_TRUE(WaitUntil([&] { return ended->Ended(); }));
    static std::atomic<int> outcome{-1};
    outcome = -1;
    std::thread([ended] { outcome = ended->PostStart(0x8000) ? 1 : 0; }).detach();
    ASSERT_TRUE(WaitUntil([] { return outcome.load() >= 0; })) << "the post spins";
    EXPECT_EQ(outcome.load(), 0);
    ended->Wait();
    EXPECT_FALSE(ended->PostStart(0x8000)) << "empty object";
    delete ended;
}

TEST_F(ThreadTest, FailedCreationIsReportedAndNeverWaitedFor) {
    TempDir dir;
    const std::string log = "Report_Game.txt";
    ASSERT_EQ(OpenReportLog(log), 1);
    plat::Seams seams;
    seams.failSteps = {"thread_create"};
    plat::SetSeams(seams);
    cThread t;
    EXPECT_EQ(t.Create(QuitAwareBody, nullptr), 0);
    EXPECT_FALSE(t.Running());
    auto t0 = Clock::now();
    t.Wait();
    t.Exit();
    EXPECT_LT(Clock::now() - t0, 100ms);
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "cThread::Create Err\r\n");
}

}  // namespace
