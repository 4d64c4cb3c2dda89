#pragma once

#include <atomic>

namespace plat {

namespace vector_loops_detail {
// 1 when the AVX2 forms run, 0 when the baseline ones do, -1 before the processor is asked.
extern std::atomic<int> avx2Choice;
int ChooseLoops();
}  // namespace vector_loops_detail

// The pixel loops are compiled twice, for the baseline instruction set and for AVX2, with the
// same integer arithmetic, so the pixels do not depend on the machine. True when the AVX2
// forms run: the processor has AVX2 and no test asked for the baseline. Inline, and the
// answer kept: every sprite asks.
[[gnu::always_inline]] inline bool UseAvx2Loops() {
    int choice = vector_loops_detail::avx2Choice.load(std::memory_order_relaxed);
    if (choice < 0) choice = vector_loops_detail::ChooseLoops();
    return choice != 0;
}

// Test seam: run the baseline form of every pixel loop even where AVX2 is there, so that
// both forms are held to the same pixels.
void UseBaselineLoops(bool baseline);

}  // namespace plat
