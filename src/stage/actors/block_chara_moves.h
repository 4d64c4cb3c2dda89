// A count of the steps that may move a block character, or change which characters are block
// characters, outside the block characters' own turn at the start of a tick: a command run by
// a block character (its death flows, say), a change of size, a character joining or leaving
// the block characters. What keeps the block characters' places between two such steps (the
// index of block_chara_index.h) compares the count to know whether it still holds: inline, as
// it does so at every question of every actor.
#pragma once

#include <cstdint>

namespace block_chara_moves_detail {
inline std::uint64_t g_moves = 0;
}  // namespace block_chara_moves_detail

inline void NoteBlockCharaMoves() {
    ++block_chara_moves_detail::g_moves;
}

inline std::uint64_t BlockCharaMoves() {
    return block_chara_moves_detail::g_moves;
}
