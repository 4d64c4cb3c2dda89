// The characters of a list by serial number, for the steps that name an actor by its serial
// (a sword's owner, the block character an actor rides, a message window's anchor): the first
// character in list order with the serial, as a walk over the list finds it, without the walk.
//
// The index learns the characters added since it last looked (they are at the end of the list,
// their ids larger than any it knows) and forgets the removed ones when it meets them; a serial
// is written when a character is made, before anyone asks for it, so a character that no
// longer holds the serial it was filed under is passed over. What it holds grows with the
// removals it has not met; past twice the list, it is built anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"

// The answer of a search by serial, held with the list's stamp at the time it was found: while
// the list has gained and lost nobody, no character can come before it with the same serial,
// so the answer stands as long as its character still holds the serial. Held by one who asks
// for the same serial tick after tick (a sword for its owner).
struct HeldSerial {
    std::uint64_t stamp = 0;
    cCharaActor* chara = nullptr;
};

class SerialIndex {
public:
    // The first character of the list with that serial, or null.
    cCharaActor* First(ObjectList<cCharaActor>& list, std::int32_t serial);
    // The same, answered from `held` while that answer stands, and `held` made to hold the new
    // answer otherwise.
    cCharaActor* First(ObjectList<cCharaActor>& list, std::int32_t serial, HeldSerial& held);

private:
    void Learn(ObjectList<cCharaActor>& list);
    void Rebuild(ObjectList<cCharaActor>& list);

    const ObjectList<cCharaActor>* m_list = nullptr;
    // The ids filed under each serial, ascending (list order).
    std::unordered_map<std::int32_t, std::vector<ObjectId>> m_ids;
    std::size_t m_filed = 0;
    // The largest id filed.
    ObjectId m_last = kNoObject;
};
