// Polls (with 1-ms real sleeps) until a predicate holds or the limit passes: tests of threads
// wait with it, so that a fault fails the test instead of hanging it.
#pragma once

// <thread> brings the clocks and durations; the whole of <chrono> holds a "µs" literal that
// the CP932 execution character set cannot hold.
#include <thread>

namespace testsupport {

template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
