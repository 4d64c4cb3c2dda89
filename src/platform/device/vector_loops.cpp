/*
 * Decides whether the AVX2 loops run, asking the processor once and caching the answer in
 * avx2Choice for UseAvx2Loops.
 */
#include "platform/device/vector_loops.h"

namespace plat {

namespace {

std::atomic<bool> baselineLoops{false};

bool ProcessorHasAvx2() {
    // The processor is asked once.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

}  // namespace

namespace vector_loops_detail {

std::atomic<int> avx2Choice{-1};

int ChooseLoops() {
    // A test's request for the baseline overrides AVX2 support.
    const int choice = ProcessorHasAvx2() && !baselineLoops.load(std::memory_order_relaxed) ? 1 : 0;
    avx2Choice.store(choice, std::memory_order_relaxed);
    return choice;
}

}  // namespace vector_loops_detail

void UseBaselineLoops(bool baseline) {
    baselineLoops.store(baseline, std::memory_order_relaxed);
    // The choice is made again at once, so the next UseAvx2Loops sees the request and not an older
    // cached answer.
    vector_loops_detail::ChooseLoops();
}

}  // namespace plat
