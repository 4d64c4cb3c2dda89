// Keys with the tick count at which something about them ends: a table open-addressed by
// linear probing, so that asking for a key costs the same however many there are and reads
// one place of a compact array rather than a chain of nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TickEndTable {
public:
    // The tick count held for the key; 0 when there is none.
    std::uint64_t Find(std::uint64_t key) const;
    // Starts bringing the place where Find(key) begins into the cache; changes nothing.
    void Prefetch(std::uint64_t key) const;
    // Holds the later of the count held and `ends` (at least 1); gives the count now held.
    std::uint64_t Raise(std::uint64_t key, std::uint64_t ends);
    // Holds `ends` (at least 1) for the key, whatever was held.
    void Set(std::uint64_t key, std::uint64_t ends);
    void Clear();
    std::size_t Size() const { return m_nUsed; }

private:
    // A place that holds no key ends at 0: every count held is at least 1.
    struct Place {
        std::uint64_t key;
        std::uint64_t ends;
    };
    Place& PlaceFor(std::uint64_t key);

    std::vector<Place> m_places;  // a power of two in size, at most half full
    std::size_t m_nUsed = 0;
};
