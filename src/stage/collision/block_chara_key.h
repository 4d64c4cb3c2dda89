// What every answer the block characters' index keeps (block_chara_index.h) was found for: the
// character list, its stamp (a character came or went), the count of noted moves
// (block_chara_moves.h) and the play frame's tick. While all four are as they were, no block
// character has moved but in its own turn; the boxes of both parts of the index are grown by
// the same helpers below.
#pragma once

#include <algorithm>
#include <cstdint>

#include "stage/actors/actor.h"
#include "stage/actors/block_chara_moves.h"
#include "stage/actors/game_object.h"
#include "stage/play/game_scene.h"

struct BlockCharaKey {
    const ObjectList<cCharaActor>* list = nullptr;  // none: matches nothing
    std::uint64_t stamp = 0;
    std::uint64_t moves = 0;
    std::int64_t tick = -1;

    // The play frame's tick count; -1 outside a play frame.
    static std::int64_t PlayTick() { return lpGame ? lpGame->TickTotal() : -1; }
    // Inline: every question of every actor asks it.
    bool Matches(const ObjectList<cCharaActor>& charas) const {
        return list == &charas && stamp == charas.Stamp() && moves == BlockCharaMoves() &&
               tick == PlayTick();
    }
    void Take(const ObjectList<cCharaActor>& charas) {
        list = &charas;
        stamp = charas.Stamp();
        moves = BlockCharaMoves();
        tick = PlayTick();
    }
};

namespace block_chara_boxes {

// The box grown by `by` on every side.
inline DoubleRect Grown(const DoubleRect& r, double by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// Whether a normalised box lies within another; written so that a coordinate that is not a
// number fails.
inline bool Within(const DoubleRect& inner, const DoubleRect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The box around two normalised boxes.
inline DoubleRect Hull(const DoubleRect& a, const DoubleRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace block_chara_boxes
