// What a sent request costs the two threads when they share one core, as on a small or busy
// machine: a sender sleeps at once on its request, and an owner with nothing to do sleeps at
// once on its queue, so neither burns the core the other needs to go on.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/platform_state.h"
#include "support/cpu_clock.h"
#include "support/thread_scheduling.h"

namespace {

using testsupport::PinnedToOneCore;
using testsupport::ThreadCpuTime;

plat::LRESULT Echo(plat::HWND, std::uint32_t msg, plat::WPARAM w, plat::LPARAM) {
    return msg == plat::WM_USER + 1 ? static_cast<plat::LRESULT>(w + 1) : 0;
}

TEST(SendCost, RequestsBetweenTwoThreadsOnOneCoreCostMicrosecondsOfProcessorTime) {
    plat::UseRealClock();
    plat::ResetPlatformState();
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    PinnedToOneCore pin(cpu);
    ASSERT_TRUE(pin.Pinned());
    plat::HWND window = plat::CreateWindow(Echo);
    plat::SetMainWindow(window);

    constexpr int kRequests = 2000;
    std::atomic<long long> senderCpuNs{0};
    int wrongAnswers = 0;
    std::thread sender([&] {
        PinnedToOneCore senderPin(cpu);
        const auto start = ThreadCpuTime();
        for (int i = 0; i < kRequests; ++i) {
            if (plat::SendMessage(window, plat::WM_USER + 1, static_cast<plat::WPARAM>(i), 0) !=
                i + 1)
                ++wrongAnswers;
        }
        senderCpuNs = (ThreadCpuTime() - start).count();
        plat::PostMessage(window, plat::WM_QUIT, 0, 0);
    });
    // The owner serves as the window thread does: it waits for its queue between requests.
    const auto start = ThreadCpuTime();
    plat::MSG m;
    while (plat::GetMessage(&m)) plat::DispatchMessage(&m);
    const auto ownerCpu = ThreadCpuTime() - start;
    sender.join();
    plat::DestroyWindow(window);
    plat::ResetPlatformState();

    EXPECT_EQ(wrongAnswers, 0);
    // A request and its answer take two sleeps and two wake-ups: a few microseconds of
    // processor time on each side. A side that spins before it sleeps holds the core for the
    // whole spin, as the other cannot run meanwhile: tens of microseconds a request.
    const long long limitNs = 30'000LL * kRequests * testsupport::kSanitizerSlowdown;
    EXPECT_LT(senderCpuNs.load(), limitNs)
        << "sender, ns per request " << senderCpuNs.load() / kRequests;
    EXPECT_LT(ownerCpu.count(), limitNs)
        << "owner, ns per request " << ownerCpu.count() / kRequests;
}

}  // namespace
