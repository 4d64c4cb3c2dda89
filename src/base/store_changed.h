// A store that leaves memory alone when it already holds the value. A walk over hundreds of
// thousands of objects that rewrites members with what they already hold makes every line it
// touches dirty, and each dirty line costs a second trip to memory when the cache lets it go;
// a line that was only read costs none. A double is compared by its bits, so that a store of
// −0 over +0 (or of one NaN over another) still happens, and the member ends exactly as the
// plain store would leave it.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

template <class T>
inline void StoreChanged(T& member, T value) {
    static_assert(std::is_integral_v<T> || std::is_same_v<T, double>);
    if constexpr (std::is_same_v<T, double>) {
        if (std::bit_cast<std::uint64_t>(member) != std::bit_cast<std::uint64_t>(value))
            member = value;
    } else {
        if (member != value) member = value;
    }
}
