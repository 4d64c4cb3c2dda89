/*
 * Counts noted block-character moves: each note raises the count, and readers compare reads.
 */
#include "stage/actors/block_chara_moves.h"

namespace {

// Only grows, so two equal reads mean no move was noted between them.
std::uint64_t g_moves = 0;

}  // namespace

void NoteBlockCharaMoves() {
    ++g_moves;
}

std::uint64_t BlockCharaMoves() {
    return g_moves;
}
