// The attackers that hit an actor recently, in the order they hit it, each with the ticks
// before it may hit again. Beside the entries the list counts them by attacker, so that the
// question whether an attacker is among them costs the same however many there are: a crowd
// around the hero leaves an entry for every one of its members.
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>

#include "stage/actors/game_object.h"

// An attacker that hit the actor recently, and the ticks before it may hit again.
struct HitByEntry {
    ObjectId idAttacker = kNoObject;
    std::int32_t nTicks = 0;
};

class HitByList {
public:
    // An entry's attacker stays what it was; only its ticks change in place.
    using iterator = std::list<HitByEntry>::iterator;
    using const_iterator = std::list<HitByEntry>::const_iterator;

    void push_back(const HitByEntry& entry) {
        m_entries.push_back(entry);
        ++m_counts[entry.idAttacker];
    }
    iterator erase(const_iterator at) {
        const auto count = m_counts.find(at->idAttacker);
        if (count != m_counts.end() && --count->second <= 0) m_counts.erase(count);
        return m_entries.erase(at);
    }
    void clear() {
        m_entries.clear();
        m_counts.clear();
    }
    bool Has(ObjectId attacker) const { return m_counts.count(attacker) != 0; }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    std::list<HitByEntry> m_entries;
    std::unordered_map<ObjectId, std::int32_t> m_counts;
};
