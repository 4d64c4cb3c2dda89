#include "platform/os/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace plat {

void* AllocateLargeBlock(std::size_t bytes) {
    if (bytes == 0 || bytes % kLargePageBytes != 0) return nullptr;
    // One page more than asked, so that an aligned block lies inside; the ends are given back.
    const std::size_t mapped = bytes + kLargePageBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const std::size_t head = aligned - start;
    const std::size_t tail = mapped - head - bytes;
    if (head != 0) munmap(raw, head);
    if (tail != 0) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    // Advice only: without large pages the block works as well, and costs more to walk.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void FreeLargeBlock(void* block, std::size_t bytes) {
    if (block) munmap(block, bytes);
}

}  // namespace plat
