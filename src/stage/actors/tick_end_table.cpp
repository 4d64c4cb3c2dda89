/*
 * Holds each key in one place of a power-of-two array, where a place whose ends is 0 is empty.
 * PlaceFor keeps the array at most half full, so every probe loop meets an empty place and stops.
 * Keys are never removed one by one, only all at once by Clear.
 */
#include "stage/actors/tick_end_table.h"

#include <algorithm>

namespace {

// Keys are handed out one after another: a multiplicative hash spreads them over the table.
std::size_t Home(std::uint64_t key, std::size_t size) {
    // The mask needs a power-of-two size: with 8 places every key lands in 0 to 7.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

}  // namespace

std::uint64_t TickEndTable::Find(std::uint64_t key) const {
    if (m_places.empty()) return 0;
    const std::size_t mask = m_places.size() - 1;
    for (std::size_t i = Home(key, m_places.size());; i = (i + 1) & mask) {
        const Place& place = m_places[i];
        // Nothing is removed singly, so an empty place means the key is not further along.
        if (place.ends == 0) return 0;
        if (place.key == key) return place.ends;
    }
}

void TickEndTable::Prefetch(std::uint64_t key) const {
    if (!m_places.empty()) __builtin_prefetch(&m_places[Home(key, m_places.size())]);
}

TickEndTable::Place& TickEndTable::PlaceFor(std::uint64_t key) {
    // With 8 places and 3 used, 2×4 is not above 8; a fourth key gives 10, and the table grows to
    // 16.
    if (2 * (m_nUsed + 1) > m_places.size()) {
        std::vector<Place> old(std::max<std::size_t>(8, 2 * m_places.size()), Place{0, 0});
        old.swap(m_places);
        const std::size_t mask = m_places.size() - 1;
        for (const Place& place : old) {
            if (place.ends == 0) continue;
            std::size_t i = Home(place.key, m_places.size());
            while (m_places[i].ends != 0) i = (i + 1) & mask;
            m_places[i] = place;
        }
    }
    const std::size_t mask = m_places.size() - 1;
    for (std::size_t i = Home(key, m_places.size());; i = (i + 1) & mask) {
        Place& place = m_places[i];
        if (place.ends == 0) {
            place.key = key;
            ++m_nUsed;
            return place;
        }
        if (place.key == key) return place;
    }
}

std::uint64_t TickEndTable::Raise(std::uint64_t key, std::uint64_t ends) {
    Place& place = PlaceFor(key);
    // The floor of 1 keeps a claimed place from reading as empty.
    place.ends = std::max({place.ends, ends, std::uint64_t{1}});
    return place.ends;
}

void TickEndTable::Set(std::uint64_t key, std::uint64_t ends) {
    PlaceFor(key).ends = std::max(ends, std::uint64_t{1});
}

void TickEndTable::Clear() {
    m_places.clear();
    m_nUsed = 0;
}
