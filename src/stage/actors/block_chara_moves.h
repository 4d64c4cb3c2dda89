// A count of the steps that may move a block character, or change which characters are block
// characters, outside the block characters' own turn at the start of a tick: a command run by
// a block character (its death flows, say), a change of size, a character joining or leaving
// the block characters. What keeps the block characters' places between two such steps (the
// index of block_chara_index.h) compares the count to know whether it still holds.
#pragma once

#include <cstdint>

void NoteBlockCharaMoves();
std::uint64_t BlockCharaMoves();
