// A list of pointers whose order nobody reads (those that home on an actor, those that target
// it): each member remembers its place in the list it joined, so that it joins and leaves at
// once however many share the list. A crowd of thousands all targeting the hero, each leaving
// as it dies, would otherwise search and shift the hero's list once per member.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/checked_vector.h"

// `slotOf(member)` is the member's remembered place: a reference to an `std::int32_t`, -1 when
// it stands in no list.
template <class T, class SlotOf>
bool IsInSlotList(const CheckedVector<T*>& list, T* member, SlotOf slotOf) {
    const std::int32_t slot = slotOf(member);
    return slot >= 0 && static_cast<std::size_t>(slot) < list.Size() && list[slot] == member;
}

template <class T, class SlotOf>
void JoinSlotList(CheckedVector<T*>& list, T* member, SlotOf slotOf) {
    if (IsInSlotList(list, member, slotOf)) return;
    list.push_back(member);
    slotOf(member) = static_cast<std::int32_t>(list.Size()) - 1;
}

// The last member takes the leaver's place, so no other member moves. A member whose place
// does not match (one put in the list by hand) is taken out wherever it stands, as often as
// it stands there, so that no pointer to it stays behind; `ownsSlot(other)` says whether
// another member's remembered place is in this list.
template <class T, class SlotOf, class OwnsSlot>
void LeaveSlotList(CheckedVector<T*>& list, T* member, SlotOf slotOf, OwnsSlot ownsSlot) {
    const bool placed = IsInSlotList(list, member, slotOf);
    const std::int32_t slot = slotOf(member);
    slotOf(member) = -1;
    if (!placed) {
        list.erase(std::remove(list.begin(), list.end(), member), list.end());
        return;
    }
    T* last = list.back();
    list[slot] = last;
    list.pop_back();
    if (last != member && last && ownsSlot(last)) slotOf(last) = slot;
}

// Gives every member its place anew, after the list was filtered in place.
template <class T, class SlotOf, class OwnsSlot>
void RenumberSlotList(CheckedVector<T*>& list, SlotOf slotOf, OwnsSlot ownsSlot) {
    for (std::size_t i = 0; i < list.Size(); ++i) {
        T* member = list[static_cast<int>(i)];
        if (member && ownsSlot(member)) slotOf(member) = static_cast<std::int32_t>(i);
    }
}
