// A count of the steps that may move a block character, or change which characters are block
// characters, outside the block characters' own turn at the start of a tick: a command run by
// a block character (its death flows, say), a change of size, a character joining or leaving
// the block characters. What keeps the block characters' places between two such steps (the
// index of block_chara_index.h) compares the count to know whether it still holds: inline, as
// it does so at every question of every actor.
//
// Within their own turn the block characters move without a note. The index holds only
// because of the order of the tick: from a tick's start until every block character has moved,
// no other actor asks about them. BlockCharaTurn marks that stretch, and the debug and
// sanitizer builds check every question against it; the release build keeps no mark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(K4_DEBUG_CHECKS)
inline constexpr bool kCheckBlockCharaTurn = true;
#else
inline constexpr bool kCheckBlockCharaTurn = false;
#endif

namespace block_chara_moves_detail {
inline std::uint64_t g_moves = 0;
inline bool g_inTurn = false;
}  // namespace block_chara_moves_detail

inline void NoteBlockCharaMoves() {
    ++block_chara_moves_detail::g_moves;
}

inline std::uint64_t BlockCharaMoves() {
    return block_chara_moves_detail::g_moves;
}

// The stretch of a tick before the block characters have all moved: from the tick's start to
// the end of their turn (End, or the end of the scope, whichever comes first).
class BlockCharaTurn {
public:
    BlockCharaTurn() {
        if constexpr (kCheckBlockCharaTurn) block_chara_moves_detail::g_inTurn = true;
    }
    ~BlockCharaTurn() { End(); }
    BlockCharaTurn(const BlockCharaTurn&) = delete;
    BlockCharaTurn& operator=(const BlockCharaTurn&) = delete;
    void End() {
        if constexpr (kCheckBlockCharaTurn) block_chara_moves_detail::g_inTurn = false;
    }
};

// A question about the block characters, by a block character (`blockChara`) or by another
// actor: only a block character may ask while they have not all moved, as its own moves are
// followed by what it asks. Another actor's question then would be answered by places that
// are about to change. Nothing in the release build.
inline void CheckBlockCharaQuestion(bool blockChara) {
    if constexpr (kCheckBlockCharaTurn) {
        if (!blockChara && block_chara_moves_detail::g_inTurn) {
            std::fprintf(stderr,
                         "an actor asked about the block characters before they had all "
                         "moved in this tick\n");
            std::abort();
        }
    }
}
