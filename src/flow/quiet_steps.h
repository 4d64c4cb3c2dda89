// The quiet ticks of flow commands (QuietStepOf), which the flow pass takes itself instead of
// calling the command's handler: nearly every tick of a crowd's flows is one of them, so they
// are inline here, and the handlers of those commands run the same code in their own ticks.
#pragma once

#include <cstdint>

#include "data/flows/command_record.h"
#include "data/flows/move_shot_records.h"
#include "data/project/stage_record.h"
#include "flow/command_dispatch.h"
#include "flow/flow_instance.h"
#include "flow/movement_commands.h"
#include "stage/actors/actor.h"

// The tick counter of a command that acts every tenth of a second: back to 0 (acting) at
// each tenth.
inline void CountTenth(cCommandInstance& cmd) {
    if (++cmd.m_nTickCounter >= EdStageWork.speed.nSubSteps6) cmd.m_nTickCounter = 0;
}
// A sword's tick counter: not 0 after its first tick.
inline void CountSwordTick(cCommandInstance& cmd) {
    ++cmd.m_nTickCounter;
}

inline bool FixedFacing(const cActorBase& actor) {
    return actor.m_Chara.bFixedFacing != 0;
}

// The actor is drawn at its stage position again: every movement command lets go of the
// screen fix in the ticks it acts.
inline void ReleaseScreenFix(cActorBase& actor) {
    actor.m_bFixedScreenX = 0;
    actor.m_bFixedScreenY = 0;
}

// ApplyMoveVelocity's inertia part: each axis's move velocity accelerates toward (vx, vy)
// within the instance's maximum speed (movement_commands.cpp).
void AccelerateMove(cActorBase& actor, double vx, double vy, const cCommandInstance& cmd,
                    const cEdMove& move);

// ApplyMoveVelocity itself, inline for the straight move's ticks.
inline void AddMoveVelocity(cActorBase& actor, double vx, double vy, int facing,
                            const cCommandInstance& cmd, const cEdMove& move, int force) {
    if (!move.bKeepFacing && (!FixedFacing(actor) || force)) {
        if (facing == kFacingLeft)
            actor.m_bFacingRight = 0;
        else if (facing == kFacingRight)
            actor.m_bFacingRight = 1;
    }
    if (!move.bInertia) {
        actor.m_dVX += vx;
        actor.m_dVY += vy;
    } else {
        AccelerateMove(actor, vx, vy, cmd, move);
    }
    if (!move.bKeepAnime) {
        actor.m_bMovedByCommand = 1;
        // Asked every tick of a move, and nearly always the sequence it has already.
        const int seq = actor.m_bFlying ? 3 : 1;
        if (actor.m_AnimPattern.m_nSeq != seq) actor.m_AnimPattern.ChangeSeq(seq, 1);
    }
}

// The end of every tick of a straight move: the velocity goes to the actor, and the facing it
// leaves is remembered for the next tick's turn test.
inline void FinishStraightTick(cActorBase& actor, cCommandInstance& cmd, const cEdMove& move) {
    AddMoveVelocity(actor, cmd.m_dVX, cmd.m_dVY, cmd.m_nFacing, cmd, move, 0);
    cmd.m_nPrevFacing = actor.m_bFacingRight;
}

// A tick of a straight move after its first (its first tick done), whose command has a move
// record: the velocity worked out in the first tick goes on, reversed when a fixed-facing
// actor was turned since the last tick.
inline void StraightMoveOnward(cActorBase& actor, cCommandInstance& cmd) {
    const cEdMove& move = *cmd.m_pCmd->spMove;
    ReleaseScreenFix(actor);
    if (!actor.m_bFlying) cmd.m_dVY = 0;
    // Someone else turned a fixed-facing actor: the move turns with it.
    if (move.bTurnBack && FixedFacing(actor) && actor.m_bFacingRight != cmd.m_nPrevFacing) {
        cmd.m_dVX = -cmd.m_dVX;
        cmd.m_dVY = -cmd.m_dVY;
    }
    FinishStraightTick(actor, cmd, move);
}

// A quiet tick of the flow on the actor, as Update would run it, without the command context:
// the step of its current command `cmd` (as its handler would take it), the command's remaining
// time (at least 2 before: the command goes on) and the flow's tick count.
inline void TakeQuietTick(cActorBase& actor, FlowInstance& flow, cCommandInstance& cmd) {
    flow.m_bAbort = 0;
    // A crowd's moves are asked about before the counts.
    const QuietStep step = flow.m_nQuietStep;
    if (step == kQuietStraightMove) [[likely]] {
        StraightMoveOnward(actor, cmd);
    } else if (step == kQuietTenthCount) {
        CountTenth(cmd);
        // A count that came round to 0 acts in its next tick, which is not a quiet one.
        if (cmd.m_nTickCounter == 0) flow.m_nQuietStep = kNotQuiet;
    } else if (step == kQuietSwordCount) {
        CountSwordTick(cmd);
        if (cmd.m_nTickCounter == 0) flow.m_nQuietStep = kNotQuiet;
    }
    --cmd.m_nRemaining;
    flow.CountTick();
}
