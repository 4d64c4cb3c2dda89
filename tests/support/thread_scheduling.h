// Tests of what threads cost each other on a busy machine: a thread pinned to one processor,
// so that two threads really share it, and the calling thread's context switches.
#pragma once

#include <sched.h>
#include <sys/resource.h>

namespace testsupport {

// Runs the calling thread on one processor until the end of the scope.
class PinnedToOneCore {
public:
    explicit PinnedToOneCore(int cpu) {
        pinned_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned_ = pinned_ && sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~PinnedToOneCore() {
        if (pinned_) sched_setaffinity(0, sizeof before_, &before_);
    }
    PinnedToOneCore(const PinnedToOneCore&) = delete;
    PinnedToOneCore& operator=(const PinnedToOneCore&) = delete;
    bool Pinned() const { return pinned_; }

private:
    cpu_set_t before_{};
    bool pinned_ = false;
};

// How often the calling thread has left its processor so far: of its own accord (it
// blocked: each wake-up of a wait ends in one) and taken from it (another thread ran instead,
// a yield among them).
struct ContextSwitches {
    long voluntary = 0;
    long involuntary = 0;
};
inline ContextSwitches ThreadContextSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

}  // namespace testsupport
