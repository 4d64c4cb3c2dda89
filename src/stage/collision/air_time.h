// What the bottom side of the block collision does with nothing under an actor's feet. Inline:
// nearly every actor of a crowd is in the air after its vertical step, and a character's motion
// of a tick (chara_motion.h) ends here without the map when its box stays open.
#pragma once

#include <cstdint>

#include "data/project/stage_record.h"
#include "stage/actors/actor.h"
#include "stage/collision/block_collision.h"

// One more tick in the air (the count stops at its top instead of wrapping back to the
// ground's 0) and no stand block; a walker counts as falling from the tick the air limit is
// reached. kCollideOk.
inline int StayInAir(cActorBase& actor) {
    if (actor.m_nJumpCount < INT32_MAX) ++actor.m_nJumpCount;
    actor.m_pStandBlock = nullptr;
    // After the air limit (8 frames) a walker counts as falling: it may no longer jump. The
    // flag is raised once, on the tick the limit is reached; a player's actor carried by a
    // block character is not falling.
    if (actor.m_nJumpCount == EdStageWork.speed.nSubSteps8) {
        if (actor.m_nOperator != 0 || actor.m_bRiding == 0) actor.m_bFalling = 1;
    }
    return kCollideOk;
}
