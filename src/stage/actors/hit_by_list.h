// The attackers that hit an actor recently, in the order they hit it, each with the ticks
// before it may hit again.
//
// A crowd in one pile leaves in every member an entry for each member of the other group, and
// every tick asks of every touching pair whether each is immune to the other. So nothing here
// walks the entries in a tick: the list keeps its own tick count, and an entry holds the count
// at which it runs out rather than a countdown that every tick would have to visit. An entry
// that ran out stays in place, unseen, until a later addition finds the list grown to twice
// what it held when last cleaned, and then all that ran out go in one pass that keeps the
// order. Beside the entries a table gives, by attacker, the tick count at which its last entry
// runs out, so that the question whether an attacker is among them costs the same however many
// there are.
//
// What the list shows is what a countdown by one per tick would show: an entry added with n
// ticks reads n − k after k ticks and is gone after max(1, n) ticks (an entry of 0 or less goes
// at the next tick).
//
// The walk over touching pairs takes one actor and goes over its partners, asking each partner
// whether it is immune to that actor. Asked of the partners' own tables, that question would
// read a different table for every pair, far apart in memory. So each list also keeps, as an
// attacker, what it learnt of its victims' tables: by the victim list's generation, the tick
// count at which its entry there runs out. That record stays beside the actor the walk is on.
// It is a cache: what it lacks is read from the victim's table, and it is emptied whenever it
// would hold more than twice as many victims as there are lists. A generation names one state
// of one list's table and is never given twice; a list takes a new one whenever its table
// changes other than by an attacker's own Add (a copy, clear, an entry pushed by hand), so that
// nothing recorded of an earlier state is taken for the present one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stage/actors/game_object.h"
#include "stage/actors/tick_end_table.h"

// An attacker that hit the actor recently, and the ticks before it may hit again.
struct HitByEntry {
    ObjectId idAttacker = kNoObject;
    std::int32_t nTicks = 0;
};

class HitByList {
    struct Slot {
        ObjectId idAttacker;
        std::int32_t nTicks;     // as added
        std::uint64_t nAddedAt;  // the tick count when added
        std::uint64_t nEndsAt;   // the tick count from which it is gone
    };

public:
    // The entries still running, in the order they were added; each read as it stands now.
    class const_iterator {
    public:
        const_iterator(const HitByList& list, std::size_t at) : m_list(&list), m_at(at) { Skip(); }
        HitByEntry operator*() const {
            const Slot& slot = m_list->m_slots[m_at];
            return {slot.idAttacker, m_list->TicksLeft(slot)};
        }
        // The entry read now, held by value: nothing of the list is an entry as it reads.
        struct Arrow {
            HitByEntry entry;
            const HitByEntry* operator->() const { return &entry; }
        };
        Arrow operator->() const { return {**this}; }
        const_iterator& operator++() {
            ++m_at;
            Skip();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        void Skip() {
            while (m_at < m_list->m_slots.size() && !m_list->Running(m_list->m_slots[m_at])) ++m_at;
        }
        const HitByList* m_list;
        std::size_t m_at;
    };

    HitByList();
    // A copy holds the same entries under a generation of its own, and what it learnt as an
    // attacker stays its own: its victims' tables name the actor that holds it, not the source.
    HitByList(const HitByList& source);
    HitByList& operator=(const HitByList& source);
    ~HitByList();

    // An entry whose attacker is not told.
    void push_back(const HitByEntry& entry);
    // An entry for the attacker whose list is `attacker`, which records it.
    void Add(const HitByEntry& entry, const HitByList& attacker);
    void clear();
    // One tick passes: every entry counts down by one, and those that reach 0 go.
    void Tick() { ++m_nTick; }
    bool Has(ObjectId attacker) const;
    // Start bringing what Has(attacker) and HasFrom(attacker, ...) first read into the cache;
    // they change nothing.
    void PrefetchHas(ObjectId attacker) const { m_lastByAttacker.Prefetch(attacker); }
    void PrefetchHasFrom(const HitByList& attacker) const {
        attacker.m_learnt.Prefetch(m_nGeneration);
    }
    // The same, asked through the attacker's record where it holds this list's state.
    bool HasFrom(const HitByList& attacker, ObjectId attackerId) const;

    // The entries still running. Walks them: for logs and checks, not for a tick's work.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, m_slots.size()); }

private:
    bool Running(const Slot& slot) const { return m_nTick < slot.nEndsAt; }
    std::int32_t TicksLeft(const Slot& slot) const;
    // Appends the entry; gives the tick count at which the attacker's last entry ends.
    std::uint64_t Append(const HitByEntry& entry);
    // Drops the entries that ran out, keeping the order, and builds the table again.
    void Clean();
    void Learn(std::uint64_t generation, std::uint64_t ends) const;

    std::uint64_t m_nTick = 0;
    std::uint64_t m_nGeneration;
    std::vector<Slot> m_slots;
    // Clean runs once the slots reach this many.
    std::size_t m_nCleanAt = kFirstClean;
    // By attacker, the tick count from which its last entry is gone.
    TickEndTable m_lastByAttacker;
    // As an attacker: by victim list generation, the tick count at which its entry for this
    // actor ends there.
    mutable TickEndTable m_learnt;

    static constexpr std::size_t kFirstClean = 8;
};
