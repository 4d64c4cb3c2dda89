// The virtual clock on a busy machine: the sleeps of a thread that paces itself move time
// without giving the processor away, and a thread that waits for another is woken by the
// event it waits for, never by polls. Each poll or yield is a turn at the scheduler, which on
// a loaded machine costs a time slice: a run on the virtual clock would then take as long as
// the load makes it. A thread that does poll for another's work lets go of the processor
// while it waits, so that the other thread has it.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/platform_state.h"
#include "platform/os/threads.h"
#include "support/cpu_clock.h"
#include "support/thread_scheduling.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

using testsupport::ContextSwitches;
using testsupport::PinnedToOneCore;
using testsupport::ThreadContextSwitches;

class ClockHandOff : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetPlatformState();
        plat::UseVirtualClock(0x00010000);
    }
    void TearDown() override {
        plat::UseRealClock();
        plat::ResetPlatformState();
    }
};

// A hundred frames' pacing on a processor that another thread wants all of: every sleep of
// the virtual clock returns at once, and none hands the processor to the other thread. A
// sleep that yields would give it away a thousand times, each for a time slice. The pacing
// reads the clock between its sleeps, as the frame limiter does.
TEST_F(ClockHandOff, SleepsMoveTimeWithoutGivingTheProcessorAway) {
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    PinnedToOneCore pin(cpu);
    ASSERT_TRUE(pin.Pinned());
    std::atomic<bool> spin{true};
    std::atomic<bool> spinning{false};
    std::thread other([&] {
        PinnedToOneCore otherPin(cpu);
        spinning = true;
        while (spin) {
        }
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return spinning.load(); }));

    constexpr int kSleeps = 1000;
    const ContextSwitches before = ThreadContextSwitches();
    const std::uint32_t start = plat::timeGetTime();
    int sleeps = 0;
    while (!plat::TimeReached(plat::timeGetTime(), start + kSleeps)) {
        plat::Sleep(1);
        ++sleeps;
    }
    const ContextSwitches after = ThreadContextSwitches();
    spin = false;
    other.join();

    EXPECT_EQ(sleeps, kSleeps);
    // The scheduler may still take the processor for the other thread when a slice ends
    // (the thousand sleeps take well under one): a few times at most.
    EXPECT_LT(after.involuntary - before.involuntary, 20);
    EXPECT_LT(after.voluntary - before.voluntary, 20);
}

// A thread that polls for another's work (a completion flag set by the window thread, a
// thread's end) with 1-ms sleeps, without reading the clock between them, while that work
// takes 300 ms of real time. Its sleeps move game time as every sleep does, one millisecond
// each, but they let go of the processor meanwhile: a poll that keeps it holds the processor
// the other thread needs for as long as the work takes.
TEST_F(ClockHandOff, APollForAnotherThreadsWorkLetsGoOfTheProcessor) {
    constexpr auto kWork = 300ms;
    std::atomic<int> done{0};
    std::thread other([&] {
        std::this_thread::sleep_for(kWork);
        done = 1;
    });
    const std::uint32_t start = plat::timeGetTime();
    const auto real0 = std::chrono::steady_clock::now();
    std::uint32_t polls = 0;
    while (done == 0) {
        plat::Sleep(1);
        ++polls;
    }
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - real0)
                            .count();
    const std::uint32_t moved = plat::timeGetTime() - start;
    other.join();

    EXPECT_EQ(moved, polls);
    // Each poll that lets go of the processor lasts a millisecond of real time at least, on any
    // machine; a spinning one makes thousands of polls in a millisecond it is given.
    EXPECT_LE(polls, realMs + 1) << "polls in " << realMs << " ms of real time";
}

std::atomic<bool> released{false};

// Stands for a worker busy with its frames: it runs until the test lets it end. It moves no
// game time meanwhile, so that the test sees what the window thread's sleep does to it.
unsigned RunUntilReleased(void*) {
    released.wait(false);
    return 3;
}

// Lets the worker end after `ms` of real time.
std::thread ReleaseAfter(std::chrono::milliseconds ms) {
    return std::thread([ms] {
        std::this_thread::sleep_for(ms);
        released = true;
        released.notify_all();
    });
}

// A thread that waits for another's end (a game thread waiting for a wait thread) sleeps once
// and wakes once, however long the other runs; a wait in slices wakes at each.
TEST_F(ClockHandOff, AWaitForAThreadIsWokenByItsEnd) {
    for (const std::uint32_t limit : {plat::INFINITE, 600000u}) {
        released = false;
        plat::HANDLE worker = plat::BeginThread(RunUntilReleased, nullptr, nullptr);
        ASSERT_TRUE(worker);
        // The worker's running time: long enough for a wait in slices of any length up to
        // 10 ms to wake in many of them.
        std::thread releaser = ReleaseAfter(300ms);
        const ContextSwitches before = ThreadContextSwitches();
        const std::uint32_t result = plat::WaitForSingleObject(worker, limit);
        const ContextSwitches after = ThreadContextSwitches();
        releaser.join();
        EXPECT_EQ(result, plat::WAIT_OBJECT_0) << limit;
        // One sleep, and the wake-ups a lock taken on the way may add.
        EXPECT_LE(after.voluntary - before.voluntary, 5) << limit;
        plat::CloseHandle(worker);
    }
}

plat::LRESULT NoProc(plat::HWND, std::uint32_t, plat::WPARAM, plat::LPARAM) {
    return 0;
}

// The window thread's sleep while a worker runs takes real time and leaves game time alone;
// it is a poll for the workers' doing, and it ends as soon as a worker ends rather than after
// its full length.
TEST_F(ClockHandOff, TheWindowThreadsSleepEndsWhenAWorkerEnds) {
    plat::HWND window = plat::CreateWindow(NoProc);
    plat::SetMainWindow(window);
    released = false;
    plat::HANDLE worker = plat::BeginThread(RunUntilReleased, nullptr, nullptr);
    ASSERT_TRUE(worker);
    std::thread releaser = ReleaseAfter(100ms);
    const std::uint32_t gameTime = plat::timeGetTime();
    const std::uint64_t start = plat::RealMilliseconds();
    // Only the worker's end can end it before its time.
    plat::Sleep(static_cast<std::uint32_t>(testsupport::kEventLimit.count()));
    const std::uint64_t slept = plat::RealMilliseconds() - start;
    releaser.join();
    EXPECT_EQ(plat::WaitForSingleObject(worker, 0), plat::WAIT_OBJECT_0);
    EXPECT_LT(slept, std::uint64_t{testsupport::kEventLimit.count()});
    // The sleep moved no game time: time there belongs to the worker threads while any runs.
    EXPECT_EQ(plat::timeGetTime(), gameTime);
    plat::CloseHandle(worker);
    plat::DestroyWindow(window);
}

}  // namespace
