// Polls (with 1-ms real sleeps) until a predicate holds or the limit passes: tests of threads
// wait with it, so that a fault fails the test instead of hanging it.
#pragma once

// <thread> brings the clocks and durations; the whole of <chrono> holds a "µs" literal that
// the CP932 execution character set cannot hold.
#include <thread>

namespace testsupport {

// How long a test waits for something a quiet machine does at once (a thread's turn, a window
// shown, a message served): generous, since a loaded machine (a build beside the tests, every
// processor busy) can keep a thread waiting for seconds. A test that passes never waits it out.
inline constexpr std::chrono::milliseconds kEventLimit{60000};

template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = kEventLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
