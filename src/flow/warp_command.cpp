/*
 * Moves an actor at once to a new place: by a distance in a direction, from its target's centre,
 * or to a point in blocks and dots read as relative, absolute or on screen. Every move goes
 * through helpers that change m_dX or m_dY and then call OnMovedX or OnMovedY. CmdWarp then
 * refreshes the screen rectangle, and puts back the saved position and edges if the actor has left
 * the stage or overlaps a blocking character. A screen warp ends by pinning the actor's screen
 * position.
 */
#include "flow/warp_command.h"

#include <cmath>
#include <cstdint>

#include "data/flows/command_record.h"
#include "data/flows/move_shot_records.h"
#include "data/project/system_record.h"
#include "flow/flow_instance.h"
#include "flow/movement_commands.h"
#include "stage/actors/actor.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_map.h"
#include "stage/play/actor_services.h"
#include "stage/play/stage_state.h"

namespace {

// The hero's screen rectangle follows the auto-scroll its own way; its method is not virtual.
void UpdateRect(cActorBase& actor) {
    // A hero is updated through cHeroActor's own method, because a plain call through cActorBase
    // would run the base version.
    if (auto* hero = dynamic_cast<cHeroActor*>(&actor))
        hero->UpdateScreenRect();
    else
        actor.UpdateScreenRect();
}

// Each axis change is followed by its own notification, so the diagonal moves below call both
// OnMovedX and OnMovedY.
void MoveXBy(cActorBase& actor, double dx) {
    actor.m_dX += dx;
    actor.OnMovedX();
}

void MoveYBy(cActorBase& actor, double dy) {
    actor.m_dY += dy;
    actor.OnMovedY();
}

// d dots in the direction code; diagonals d / √2 on each axis. Other codes do not move.
void MoveInDirection(cActorBase& actor, int direction, double d) {
    // For d = 32, a diagonal moves about 22.63 dots on each axis, so the straight-line distance
    // stays 32.
    const double dk = d * (1.0 / std::sqrt(2.0));
    switch (direction) {
        case kMoveDirLeft:
            MoveXBy(actor, -d);
            break;
        case kMoveDirRight:
            MoveXBy(actor, d);
            break;
        case kMoveDirUp:
            MoveYBy(actor, -d);
            break;
        case kMoveDirDown:
            MoveYBy(actor, d);
            break;
        case kMoveDirUpLeft:
            MoveXBy(actor, -dk);
            MoveYBy(actor, -dk);
            break;
        case kMoveDirDownLeft:
            MoveXBy(actor, -dk);
            MoveYBy(actor, dk);
            break;
        case kMoveDirUpRight:
            MoveXBy(actor, dk);
            MoveYBy(actor, -dk);
            break;
        case kMoveDirDownRight:
            MoveXBy(actor, dk);
            MoveYBy(actor, dk);
            break;
        default:
            break;
    }
}

// The direction of the move record as `whose` faces now; 入力方向 takes player 1's input of
// this moment. Diagonals stay, unless the system lets only flyers warp by input diagonally.
int WarpDirection(const cActorBase& whose, const cEdMove& move) {
    // With bCompat721 set, only a flying actor keeps diagonals; without it, every actor keeps
    // them.
    const int keepDiagonals = EdSystem.bCompat721 ? (whose.m_bFlying ? 1 : 0) : 1;
    return ResolveMoveDirection(whose, move.nDirection, 1, keepDiagonals);
}

void CentreOnTarget(cActorBase& actor, const cActorBase& target) {
    // Puts the actor's sprite centre on the target's. With target m_dX 100, offset 4 and sprite
    // width 32, the centre is 112; an actor of offset 2 and width 16 then gets m_dX = 112 + 2 - 8
    // = 106.
    actor.m_dX = target.m_dX - target.m_nOffsetX + (target.m_nSpriteW >> 1) + actor.m_nOffsetX -
                 (actor.m_nSpriteW >> 1);
    actor.OnMovedX();
    actor.m_dY = target.m_dY - target.m_nOffsetY + (target.m_nSpriteH >> 1) + actor.m_nOffsetY -
                 (actor.m_nSpriteH >> 1);
    actor.OnMovedY();
}

void WarpToPoint(cActorBase& actor, const cEdMove& move) {
    // The block count is widened to 64 bits before the multiply, so large block numbers do not
    // overflow int.
    double x = std::int64_t{move.nTargetXBl} * kBlockDots + move.nTargetXDot;
    double y = std::int64_t{move.nTargetYBl} * kBlockDots + move.nTargetYDot;
    // Mirroring applies only while the actor faces right, and the absolute kind below reads the
    // record's own fields instead, so it is not mirrored.
    if (actor.m_bFacingRight) {
        if (move.bMirrorX) x = -x;
        if (move.bMirrorY) y = -y;
    }
    switch (move.nCoordKind) {
        case kWarpRelative:
            MoveXBy(actor, x);
            MoveYBy(actor, y);
            break;
        case kWarpAbsolute:
            actor.SetBlockX(move.nTargetXBl);
            actor.SetBlockY(move.nTargetYBl);
            MoveXBy(actor, move.nTargetXDot);
            MoveYBy(actor, move.nTargetYDot);
            break;
        case kWarpScreen: {
            // A screen point is measured from the view's current top-left corner, shifted by the
            // actor's offset.
            const double viewX = ViewPosition(kScrollAxisX);
            const double viewY = ViewPosition(kScrollAxisY);
            actor.m_dX = actor.m_nOffsetX + viewX + x;
            actor.OnMovedX();
            actor.m_dY = actor.m_nOffsetY + viewY + y;
            actor.OnMovedY();
            break;
        }
        default:
            break;
    }
}

}  // namespace

void CmdWarp(cActorBase& actor, const cEdCommand& cmd) {
    if (!cmd.spMove) return;
    const cEdMove& move = *cmd.spMove;
    actor.m_bFixedScreenX = 0;
    actor.m_bFixedScreenY = 0;
    const double savedX = actor.m_dX;
    const double savedY = actor.m_dY;
    const double savedRight = actor.m_dRight;
    const double savedBottom = actor.m_dBottom;

    // Whole half blocks of 16 dots.
    const std::int64_t d =
        (std::int64_t{move.nDistanceInc} * actor.m_nCloneValue + move.nDistance) * kHalfBlockDots;
    // For example, nDistanceInc 1, m_nCloneValue 2 and nDistance 3 give (1 * 2 + 3) * 16 = 80
    // dots.
    switch (move.nDestMode) {
        case kWarpByDirection:
            MoveInDirection(actor, WarpDirection(actor, move), static_cast<double>(d));
            break;
        case kWarpFromTarget: {
            const cActorBase* target = actor.m_pTarget;
            // Without a target nothing moves, though the fixed-screen flags above are already
            // cleared.
            if (!target) return;
            // The direction is read from the target before the actor is centred on it.
            const int direction = WarpDirection(*target, move);
            CentreOnTarget(actor, *target);
            MoveInDirection(actor, direction, static_cast<double>(d));
            break;
        }
        case kWarpToPoint:
            WarpToPoint(actor, move);
            break;
        default:
            break;
    }

    UpdateRect(actor);
    // A destination outside the stage, or blocked by a character in Stage.CharaList, puts back all
    // four saved coordinates; an accepted warp of a non-flyer drops its vertical speed.
    if (!actor.IsInStage(0) || IsBlocked(actor, Stage.CharaList)) {
        actor.m_dX = savedX;
        actor.m_dY = savedY;
        actor.m_dRight = savedRight;
        actor.m_dBottom = savedBottom;
        actor.OnMovedY();
        actor.OnMovedX();
        UpdateRect(actor);
    } else if (!actor.m_bFlying) {
        actor.m_dVY = 0;
    }

    // The pin takes m_rcScreen as it stands after the check, so a rejected screen warp pins the
    // old place.
    if (move.nDestMode == kWarpToPoint && move.nCoordKind == kWarpScreen) {
        actor.m_bFixedScreenX = 1;
        actor.m_bFixedScreenY = 1;
        actor.m_nFixedScreenX = actor.m_rcScreen.left;
        actor.m_nFixedScreenY = actor.m_rcScreen.top;
    }
}

// The command-table entry; an instance without a record does nothing.
void CmdWarpEntry(cActorBase& actor, cCommandInstance& cmd) {
    if (cmd.m_pCmd) CmdWarp(actor, *cmd.m_pCmd);
}
