// A walk over an array of pointers to objects scattered in memory (many thousand shots, say)
// waits for the memory once per object when it reads each only as it comes to it; asking for
// the objects some places ahead lets those waits overlap. A walk that reads only a few members
// asks for the lines that hold them alone: the rest of each object would take the memory's
// time from the objects it does read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes a prefetch brings: one cache line.
inline constexpr std::size_t kCacheLineBytes = 64;
inline constexpr std::size_t kPrefetchAhead = 12;
inline constexpr std::size_t kPrefetchBytes = 768;

// Asks for the bytes [from, to) of the object at `object` (null: nothing).
inline void PrefetchBytes(const void* object, std::size_t from, std::size_t to) {
    constexpr std::uintptr_t kLine = kCacheLineBytes;
    if (!object) return;
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    // Every line the range touches, the first one whatever its alignment.
    for (std::uintptr_t line = (at + from) & ~(kLine - 1); line < at + to; line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// Asks for the bytes [from, to) of the object `kPrefetchAhead` places after i.
template <class T>
inline void PrefetchAhead(const std::vector<T*>& objects, std::size_t i, std::size_t from,
                          std::size_t to) {
    if (i + kPrefetchAhead >= objects.size()) return;
    PrefetchBytes(objects[i + kPrefetchAhead], from, to);
}

// Asks for `kLines` lines from byte `from` of the object `kPrefetchAhead` places after i, for a
// walk whose objects all start a line there. The lines are asked for in straight code: with
// the loop of PrefetchBytes, whose count follows the range's alignment, in the shots' walk,
// the largest volley's frames took a sixth longer, and its tenth's a fifteenth (most likely as
// the loop's end is foreseen wrong at many objects of a walk whose body branches much). Always
// inlined: a function that only prefetches is one without effects to the compiler, which
// drops a call to it once it finds no loop in it.
template <std::size_t kLines, class T>
[[gnu::always_inline]] inline void PrefetchLinesAhead(const std::vector<T*>& objects,
                                                      std::size_t i, std::size_t from) {
    if (i + kPrefetchAhead >= objects.size()) return;
    const char* start = reinterpret_cast<const char*>(objects[i + kPrefetchAhead]) + from;
    // A count known here, which the compiler unrolls.
    for (std::size_t k = 0; k < kLines; ++k) __builtin_prefetch(start + k * kCacheLineBytes);
}

// Asks for the first bytes (up to kPrefetchBytes) of the object `kPrefetchAhead` places after i.
template <class T>
inline void PrefetchAhead(const std::vector<T*>& objects, std::size_t i) {
    constexpr std::size_t kBytes = sizeof(T) < kPrefetchBytes ? sizeof(T) : kPrefetchBytes;
    PrefetchAhead(objects, i, 0, kBytes);
}

// The place of a member inside its object, in bytes: with the member of any one object, the
// range a walk asks for in every object of the class.
template <class T, class M>
inline std::size_t MemberOffset(const T& object, const M& member) {
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&member) -
                                    reinterpret_cast<const char*>(&object));
}
