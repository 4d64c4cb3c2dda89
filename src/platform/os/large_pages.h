// Blocks of memory for a store of many small objects that walks over them in order: each block
// starts on a large-page boundary and asks the system for large pages, so that a walk over
// hundreds of megabytes of objects does not wait for an address translation at every few
// objects.
#pragma once

#include <cstddef>

namespace plat {

// The size and alignment of a large page.
inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// A zeroed block of `bytes` (a multiple of kLargePageBytes) starting on a large-page
// boundary, or null when the system has no memory for it.
void* AllocateLargeBlock(std::size_t bytes);
// Gives back a block of AllocateLargeBlock, of the size it was asked with.
void FreeLargeBlock(void* block, std::size_t bytes);

}  // namespace plat
