#include "platform/os/clock.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/os/runtime_internal.h"
#include "platform/os/threads.h"
#include "platform/os/time_units.h"
#include "platform/seams/seams.h"

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The real clock's origin: the first time anything reads the clock.
SteadyClock::time_point ProcessStart() {
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}

std::atomic<bool> virtualClock{false};
// Virtual time in microseconds, so the performance counter moves with it.
std::atomic<std::uint64_t> virtualMicros{0};
std::once_flag clockChosen;
std::atomic<void (*)()> clockMovedHook{nullptr};
// Whether the calling thread has read the clock since its last sleep: a thread that sleeps
// again without having looked at the time is not waiting for time to pass.
thread_local bool clockReadSinceSleep = true;

void ClockMoved() {
    if (auto hook = clockMovedHook.load()) hook();
}

std::uint64_t RealMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() -
                                                                 ProcessStart())
        .count();
}

void ChooseClockFromSeams() {
    std::call_once(clockChosen, [] {
        const Seams& seams = GetSeams();
        if (seams.virtualClock) {
            virtualMicros = std::uint64_t{seams.clockStart} * 1000;
            virtualClock = true;
        }
    });
}

std::uint64_t NowMicros() {
    ChooseClockFromSeams();
    clockReadSinceSleep = true;
    return virtualClock ? virtualMicros.load() : RealMicros();
}

}  // namespace

std::uint32_t timeGetTime() {
    // The real clock counts from the first reading; callers only ever compare differences.
    return static_cast<std::uint32_t>(NowMicros() / 1000);
}

void Sleep(std::uint32_t ms) {
    CancellationPoint();
    ChooseClockFromSeams();
    if (virtualClock) {
        // Game time belongs to the worker threads while any runs: the window thread's idle
        // turns then leave it alone, or the game thread's pacing would depend on scheduling.
        // What the window thread polls for then is the workers' doing, and a worker ending is
        // what it waits for (a close, a load): that wakes it, else the sleep's length of real
        // time. With no worker (start-up, shut-down) the window thread's sleeps move time, so
        // its own timed waits still end.
        // A sleep that moves time returns at once, without giving the processor away: a
        // thread that paces itself (it reads the clock between its sleeps) waits for nothing
        // but the time its own sleeps make pass, and on a busy machine every turn at the
        // scheduler would cost it a time slice.
        // A thread that sleeps again without having read the clock is not waiting for time:
        // it polls for another thread's work (a completion flag, a thread's end). Its sleep
        // moves time all the same, then lets go of the processor for its length of real time,
        // as on the real clock, or the poll would hold the processor the other thread needs.
        if (IsWindowThread() && detail::LiveRuntimeThreads() > 0) {
            detail::SleepUntilAThreadEnds(ms);
        } else {
            virtualMicros += std::uint64_t{ms} * 1000;
            if (!clockReadSinceSleep) detail::SleepInterruptible(ms);
        }
    } else {
        detail::SleepInterruptible(ms);
    }
    ClockMoved();
    // After the hook: what it reads of the clock is not the caller's doing.
    clockReadSinceSleep = false;
    CancellationPoint();
}

std::int64_t QueryPerformanceCounter() {
    return static_cast<std::int64_t>(NowMicros());
}

std::int64_t QueryPerformanceFrequency() {
    return 1000000;
}

std::uint64_t RealMilliseconds() {
    return RealMicros() / 1000;
}

void RealSleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool IsVirtualClock() {
    ChooseClockFromSeams();
    return virtualClock;
}

void UseRealClock() {
    ChooseClockFromSeams();
    virtualClock = false;
}

void UseVirtualClock(std::uint32_t startMs) {
    ChooseClockFromSeams();
    virtualMicros = std::uint64_t{startMs} * 1000;
    virtualClock = true;
}

void StepVirtualClock(std::uint32_t ms) {
    virtualMicros += std::uint64_t{ms} * 1000;
    ClockMoved();
}

void SetClockMovedHook(void (*hook)()) {
    clockMovedHook = hook;
}

}  // namespace plat
