// What every answer the block characters' index keeps (block_chara_index.h) was found for: the
// character list, its stamp (a character came or went), the count of noted moves
// (block_chara_moves.h) and the play frame's tick. While all four are as they were, no block
// character has moved but in its own turn; the boxes of both parts of the index are grown by
// the same helpers below.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// The warm-up of the index, one rule for both its parts. What a part keeps for the block
// characters (the places' grid, the comparison of the leashes) costs about what a dozen walks
// over them do, and is kept for one start: a change of the key, or for the places also the
// first question of another actor after block characters asked. So the first kQuestions
// questions of a start are answered by walking the block characters as they are, and only a
// start asked more builds what it keeps: block characters that move while the hero alone asks
// start again every tick, for a question or two, where a crowd asks thousands of times. A
// start skips the warm-up when the last start of the same sort (block characters asking in
// their turn, or other actors) went past it: a crowd that asked that much asks as much again.
// A part that builds what it keeps while its warm-up lasts breaks the rule: the debug and
// sanitizer builds stop there (CheckPast).
class BlockCharaWarmUp {
public:
    static constexpr std::uint32_t kQuestions = 4;

    // A new start, of block characters asking or of other actors.
    void Start(bool blockCharas) {
        m_busy[m_blockCharas] = m_past;
        m_blockCharas = blockCharas;
        m_past = m_busy[blockCharas];
        m_count = 0;
    }
    // A question of the start that the part cannot answer by what it keeps: whether the
    // warm-up is over, and the part builds that now.
    bool Past() {
        if (m_past || ++m_count <= kQuestions) return m_past;
        m_past = true;
        return true;
    }
    // Stops the checked builds when a part builds what it keeps during the warm-up.
    void CheckPast() const {
        if constexpr (kCheckBlockCharaTurn) {
            if (!m_past) {
                std::fprintf(stderr,
                             "the block characters' index built what it keeps during "
                             "its warm-up\n");
                std::abort();
            }
        }
    }

private:
    std::uint32_t m_count = 0;
    bool m_past = false;
    bool m_blockCharas = false;
    bool m_busy[2] = {false, false};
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
