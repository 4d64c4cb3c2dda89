/*
 * Hit-by entries are stored as the tick at which each ends, not as countdowns, beside a
 * per-attacker table of latest ends and, on the attacker side, a cache keyed by victim generation.
 * Generations come from one counter shared by all lists. A count of live lists bounds each cache.
 * push_back and clear take a new generation, while Add instead writes the result into the
 * attacker's cache.
 */
#include "stage/actors/hit_by_list.h"

#include <algorithm>
#include <atomic>

namespace {

// Pre-incremented by NewGeneration, so each call returns a value one above the last.
std::atomic<std::uint64_t> g_generations{0};
// The lists that exist: no more generations than these are current at once.
std::atomic<std::size_t> g_lists{0};

std::uint64_t NewGeneration() {
    return ++g_generations;
}

}  // namespace

// Counting live lists here keeps Learn's cache bound in step with the lists that exist.
HitByList::HitByList() : m_nGeneration(NewGeneration()) {
    ++g_lists;
}

HitByList::HitByList(const HitByList& source)
    : m_nTick(source.m_nTick),
      m_nGeneration(NewGeneration()),
      m_slots(source.m_slots),
      m_nCleanAt(source.m_nCleanAt),
      m_lastByAttacker(source.m_lastByAttacker) {
    ++g_lists;
}

// Assignment makes no new list, so g_lists is untouched, and this list's own m_learnt is kept.
HitByList& HitByList::operator=(const HitByList& source) {
    if (&source == this) return *this;
    m_nTick = source.m_nTick;
    m_nGeneration = NewGeneration();
    m_slots = source.m_slots;
    m_nCleanAt = source.m_nCleanAt;
    m_lastByAttacker = source.m_lastByAttacker;
    return *this;
}

HitByList::~HitByList() {
    --g_lists;
}

std::uint64_t HitByList::Append(const HitByEntry& entry) {
    if (m_slots.size() >= m_nCleanAt) Clean();
    // An entry of 0 or fewer ticks still lasts one: added at tick 5 it ends at 6, so Has reads
    // true until the next Tick.
    const auto lasts = static_cast<std::uint64_t>(std::max<std::int32_t>(1, entry.nTicks));
    const Slot slot{entry.idAttacker, entry.nTicks, m_nTick, m_nTick + lasts};
    m_slots.push_back(slot);
    return m_lastByAttacker.Raise(slot.idAttacker, slot.nEndsAt);
}

void HitByList::push_back(const HitByEntry& entry) {
    Append(entry);
    // The attacker's record of this list may no longer hold.
    m_nGeneration = NewGeneration();
}

void HitByList::Add(const HitByEntry& entry, const HitByList& attacker) {
    // No new generation here: the attacker's cache receives the new end directly, so its record
    // stays current.
    attacker.Learn(m_nGeneration, Append(entry));
}

void HitByList::clear() {
    m_slots.clear();
    m_lastByAttacker.Clear();
    m_nCleanAt = kFirstClean;
    m_nGeneration = NewGeneration();
}

bool HitByList::Has(ObjectId attacker) const {
    return m_nTick < m_lastByAttacker.Find(attacker);
}

bool HitByList::HasFrom(const HitByList& attacker, ObjectId attackerId) const {
    std::uint64_t ends = attacker.m_learnt.Find(m_nGeneration);
    // A 0 from the cache counts as not learnt. The victim's table is then read, and a nonzero end
    // is cached.
    if (ends == 0) {
        ends = m_lastByAttacker.Find(attackerId);
        if (ends != 0) attacker.Learn(m_nGeneration, ends);
    }
    return m_nTick < ends;
}

void HitByList::Learn(std::uint64_t generation, std::uint64_t ends) const {
    // Past twice the lists there are, at least half of what it holds names states gone.
    if (m_learnt.Size() >= 2 * g_lists.load(std::memory_order_relaxed) + 16) m_learnt.Clear();
    m_learnt.Set(generation, ends);
}

std::size_t HitByList::size() const {
    return static_cast<std::size_t>(std::count_if(m_slots.begin(), m_slots.end(),
                                                  [this](const Slot& s) { return Running(s); }));
}

std::int32_t HitByList::TicksLeft(const Slot& slot) const {
    // An entry of 10 ticks added at tick 100 reads 7 at tick 103.
    return static_cast<std::int32_t>(std::int64_t{slot.nTicks} -
                                     static_cast<std::int64_t>(m_nTick - slot.nAddedAt));
}

void HitByList::Clean() {
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(),
                                 [this](const Slot& s) { return !Running(s); }),
                  m_slots.end());
    // What ran out reads the same as what is not there, so the table may forget it.
    m_lastByAttacker.Clear();
    for (const Slot& slot : m_slots) m_lastByAttacker.Raise(slot.idAttacker, slot.nEndsAt);
    // With 20 entries left, the next clean comes at 40. With 3 left, it comes at 8.
    m_nCleanAt = std::max(kFirstClean, 2 * m_slots.size());
}
