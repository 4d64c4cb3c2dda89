// How an actor meets the blocks of the map, by its flight and block mode.
#pragma once

#include "stage/actors/actor.h"

// A flyer with block mode 0 goes through blocks: nothing of the block collision concerns it.
inline bool PassesThroughBlocks(const cActorBase& actor) {
    return actor.m_bFlying != 0 && actor.m_nBlockMode == 0;
}

// A flyer with block mode 2 dies where another actor would be stopped.
inline bool DiesOnBlocks(const cActorBase& actor) {
    return actor.m_bFlying != 0 && actor.m_nBlockMode == 2;
}

// A flyer with block mode 1 tests its sides in a fixed order, whatever its motion.
inline bool HitsBlocksFlying(const cActorBase& actor) {
    return actor.m_bFlying != 0 && actor.m_nBlockMode == 1;
}
