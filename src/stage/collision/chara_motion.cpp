#include "stage/collision/chara_motion.h"

#include "stage/actors/actor.h"
#include "stage/actors/chara_steps.h"
#include "stage/collision/air_time.h"
#include "stage/collision/block_collision.h"
#include "stage/collision/block_modes.h"
#include "stage/collision/open_box.h"

namespace {

// Whether CollideBlocksX would find that the box meets nothing, for a box whose vertical edges
// are the kept open box's: the same box, or one that moved sideways within the kept columns
// (the record then taking its new edges). False leaves the question to CollideBlocksX, which
// asks the map.
bool OpenAfterStepX(const cCharaActor& chara) {
    return chara.GiantSize() == 1 && open_box::KeptFor(chara) && open_box::SameAsKeptY(chara) &&
           (open_box::SameAsKeptX(chara) || open_box::MovedXWithinKept(chara));
}

// The vertical contact of a box not known to stay open, and what it says of the motion. Out of
// line, as is the horizontal one below: the motion of a box that stays open then keeps nothing
// of the tick in registers that a call would have to save.
[[gnu::noinline]] CharaMotion CollideAfterStepY(cCharaActor& chara, CharaMotion motion) {
    const int contact = CollideBlocksYTellingOpen(chara);
    if (contact == kCollideDeath) motion.bits |= CharaMotion::kDies;
    // A box that met nothing is the open box kept.
    if (contact == kCollideMetNothing) motion.bits |= CharaMotion::kClear;
    return motion;
}

// Gravity, the vertical step and its contact, once the horizontal contact is done. `open`:
// the box after the horizontal step is the kept open box, for this map, group and size at
// scale 1. Nothing of those changes until the vertical contact: no flow runs in between, and
// the steps leave them alone.
[[gnu::always_inline]] inline CharaMotion FinishMotion(cCharaActor& chara, CharaMotion motion,
                                                       bool through, bool open) {
    chara.ApplyGravity();
    const int stepY = StepCharaY<MapCodes::kLeavingArea>(chara);
    if (stepY == kCharaFellOut) motion.bits |= CharaMotion::kDies;
    if (stepY == kCharaFlewOut) motion.bits |= CharaMotion::kRemove;
    if (through) {
        motion.bits |= CharaMotion::kClear;
        return motion;
    }
    // The horizontal edges are still the kept ones: the vertical step moves only the others.
    // The stand block forgotten, as the contact does first, and no other found. The box is
    // then the kept one along both axes.
    if (open && (open_box::SameAsKeptY(chara) || open_box::MovedYWithinKept(chara))) {
        StayInAir(chara);
        motion.bits |= CharaMotion::kClear;
        return motion;
    }
    return CollideAfterStepY(chara, motion);
}

// The motion after a horizontal step whose box is not known to meet nothing.
[[gnu::noinline]] CharaMotion CollideAfterStepX(cCharaActor& chara, CharaMotion motion) {
    if (CollideBlocksX(chara) == kCollideDeath) motion.bits |= CharaMotion::kDies;
    return FinishMotion(chara, motion, false, false);
}

}  // namespace

CharaMotion MoveCharaThroughBlocks(cCharaActor& chara) {
    CharaMotion motion;
    // Of the steps' codes only those below count here: the others are not told apart.
    if (StepCharaX<MapCodes::kLeavingMap>(chara) == kCharaLeftMapSideways)
        motion.bits |= CharaMotion::kRemove;
    // Neither contact concerns a flyer that goes through blocks, and nothing below makes it
    // another.
    const bool through = PassesThroughBlocks(chara);
    if (!through && !OpenAfterStepX(chara)) return CollideAfterStepX(chara, motion);
    return FinishMotion(chara, motion, through, !through);
}

CharaMotion MoveCharaThroughBlocksInFull(cCharaActor& chara) {
    CharaMotion motion;
    if (chara.StepX() == kCharaLeftMapSideways) motion.bits |= CharaMotion::kRemove;
    if (CollideBlocksX(chara) == kCollideDeath) motion.bits |= CharaMotion::kDies;
    chara.ApplyGravity();
    const int stepY = chara.StepY();
    if (stepY == kCharaFellOut) motion.bits |= CharaMotion::kDies;
    if (stepY == kCharaFlewOut) motion.bits |= CharaMotion::kRemove;
    if (CollideBlocksY(chara) == kCollideDeath) motion.bits |= CharaMotion::kDies;
    return motion;
}
