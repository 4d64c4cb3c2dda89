// A character's one-tick steps: the horizontal one, then (after gravity) the vertical one.
// cCharaActor::StepX and StepY are these; they are inline so that a character's motion of a
// tick through the block map (stage/collision/chara_motion.h) runs them in place, and knows
// what they changed of the box.
#pragma once

#include <bit>
#include <cstdint>

#include "stage/actors/actor.h"
#include "stage/actors/axis_move.h"

// The steps' codes that are not the move's own.
inline constexpr int kCharaLeftMapSideways = 4;  // StepX: removed
inline constexpr int kCharaFellOut = 7;          // StepY, a walker: dies
inline constexpr int kCharaFlewOut = 8;          // StepY, a flyer: removed

// Whether a velocity and the one that would take its place are both 0, of either sign: most
// characters have neither a knock-back nor a movement velocity, which their bits tell at once.
inline bool NeitherMoves(double a, double b) {
    return ((std::bit_cast<std::uint64_t>(a) | std::bit_cast<std::uint64_t>(b)) << 1) == 0;
}

// The knock-back, or else the movement velocity (slowed down), sets the velocity; the move
// and the clamp into the map follow. kCharaLeftMapSideways when the box reached a side of the
// map, else the move's code (0 for every code but that one, with MapCodes::kLeavingMap).
template <MapCodes codes = MapCodes::kAll>
inline int StepCharaX(cCharaActor& chara) {
    if (!NeitherMoves(chara.m_dKnockVX, chara.m_dMoveVX)) {
        if (chara.m_dKnockVX != 0) {
            chara.m_dVX = chara.m_dKnockVX;
        } else if (chara.m_dMoveVX != 0) {
            chara.Decelerate(chara.m_dMoveVX, chara.m_bDecelX);
            chara.m_dVX += chara.m_dMoveVX;
        }
    }
    const int r = MoveIntoMapX<codes>(chara);
    // The move has just clamped the box as OnMovedX does. That clamp only needs repeating
    // when it moved the box (3): a box wider than the stage goes back and forth between
    // the two edges.
    if (r == 3) chara.OnMovedX();
    return r == 3 ? kCharaLeftMapSideways : r;
}

// The vertical knock-back, a flyer's movement velocity, the move and the clamp. A flyer at
// the top or bottom of the map: kCharaFlewOut; a walker below the stage or the map:
// kCharaFellOut; else the move's code (0 for the codes of neither, with
// MapCodes::kLeavingArea).
template <MapCodes codes = MapCodes::kAll>
inline int StepCharaY(cCharaActor& chara) {
    if (!NeitherMoves(chara.m_dKnockVY, chara.m_dMoveVY)) {
        chara.ApplyKnockbackY();
        if (chara.m_dKnockVY == 0 && chara.m_bFlying && chara.m_dMoveVY != 0) {
            chara.Decelerate(chara.m_dMoveVY, chara.m_bDecelY);
            chara.m_dVY += chara.m_dMoveVY;
        }
    }
    const int r = MoveIntoMapY<codes>(chara);
    // As in StepX: again only when the clamp moved the box (3: to the top, 6: to the bottom).
    if (r == 3 || r == 6) chara.OnMovedY();
    if (chara.m_bFlying) {
        if (r == 3 || r == 6) return kCharaFlewOut;
    } else if (r == 5 || r == 6) {
        return kCharaFellOut;
    }
    return r;
}
