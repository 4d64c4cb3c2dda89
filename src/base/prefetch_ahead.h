// A walk over an array of pointers to objects scattered in memory (many thousand shots, say)
// waits for the memory once per object when it reads each only as it comes to it; asking for
// the objects some places ahead lets those waits overlap.
#pragma once

#include <cstddef>
#include <vector>

// Asks for the first bytes (up to kPrefetchBytes) of the object `kPrefetchAhead` places after i.
inline constexpr std::size_t kPrefetchAhead = 12;
inline constexpr std::size_t kPrefetchBytes = 768;

template <class T>
inline void PrefetchAhead(const std::vector<T*>& objects, std::size_t i) {
    constexpr std::size_t kLine = 64;
    constexpr std::size_t kBytes = sizeof(T) < kPrefetchBytes ? sizeof(T) : kPrefetchBytes;
    if (i + kPrefetchAhead >= objects.size() || !objects[i + kPrefetchAhead]) return;
    const char* at = reinterpret_cast<const char*>(objects[i + kPrefetchAhead]);
    for (std::size_t b = 0; b < kBytes; b += kLine) __builtin_prefetch(at + b);
}
