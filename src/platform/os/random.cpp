/*
 * Steps a per-thread linear congruential state.
 */
#include "platform/os/random.h"

#include <cstdint>

namespace plat {
namespace {
thread_local std::uint32_t randState = 1;
}

void srand(unsigned seed) {
    randState = seed;
}

int rand() {
    // Wraps mod 2^32; from state 1 the state becomes 2745024 and rand returns 41.
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFF);
}

unsigned RandState() {
    return randState;
}

}  // namespace plat
