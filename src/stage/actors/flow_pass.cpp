// The flow pass of an actor, once per tick: each running flow, unless paused or halted, runs
// one tick. Nearly every tick of a crowd's flows is a quiet one (a wait, a straight move going
// on, a shot counting toward its next tenth): a character's pass takes those itself, in one
// loop, without the command context, which it sets only when a flow needs it.
#include <cstdint>

#include "data/project/system_record.h"
#include "flow/flow_instance.h"
#include "flow/quiet_steps.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/play/actor_services.h"
#include "stage/play/game_scene.h"
#include "stage/play/scroll_axis.h"

namespace {

// The tick of flow i of the actor's pass when it is not known to be quiet: passed over when it
// is not running, paused, halted, or (with `dying`) not a death flow; stopped when it has no
// commands; otherwise its tick, quiet or in full. True when it took a tick.
[[gnu::noinline]] bool TickFlow(cActorBase& actor, int i, int dying, LazyCommandContext* quiet) {
    FlowInstance& flow = actor.m_vecFlow[i];
    if (!flow.m_bRunning) return false;
    if (flow.m_vecCmd.empty()) {
        flow.Stop(actor);
        return false;
    }
    if (flow.m_bPaused || flow.m_bHalted) return false;
    if (dying && flow.m_nTrigger != kTriggerDeath) return false;
    if (cCommandInstance* cmd = quiet ? flow.FindQuietCommand() : nullptr) {
        TakeQuietTick(actor, flow, *cmd);
        return true;
    }
    if (quiet) quiet->Enter(&actor);
    // A flow of another actor run inside this pass (a death) may have left its own.
    SetCommandContext(&actor, nullptr, nullptr);
    // The flow's own commands may have moved it in the list.
    if (actor.m_vecFlow[i].Update(actor)) actor.m_vecFlow[i].Stop(actor);
    return true;
}

// cActorBase::RunFlowInstances. Inline here, so that a character's pass, which gives it
// constants, is one loop with the quiet ticks in it.
[[gnu::always_inline]] inline int RunInstances(cActorBase& actor, int dying, int stopOnVanish,
                                               LazyCommandContext* quiet) {
    // Flows added or removed by the commands wait for the end of the pass (FinishFlowPass),
    // so the instances keep their places while one of them runs.
    const FlowPassScope pass(actor);
    // By index; the count read again after a tick in full.
    int count = static_cast<int>(actor.m_vecFlow.Size());
    for (int i = 0; i < count; ++i) {
        FlowInstance& flow = actor.m_vecFlow.data()[i];
        // The trigger before the tick: the flow's own commands may move it in the list.
        const std::int32_t trigger = flow.m_nTrigger;
        // A known quiet step says that the flow runs, unpaused, with commands.
        cCommandInstance* cmd =
            quiet && !dying && flow.m_nQuietStep != kNotQuiet ? flow.KnownQuietCommand() : nullptr;
        if (cmd) {
            TakeQuietTick(actor, flow, *cmd);
        } else {
            const bool ticked = TickFlow(actor, i, dying, quiet);
            count = static_cast<int>(actor.m_vecFlow.Size());
            if (!ticked) continue;
        }
        if (stopOnVanish && actor.m_bVanish) return 1;
        if (!dying && actor.m_nHp <= 0 && trigger != kTriggerDeath) return 1;
    }
    return 0;
}

// The velocity a character's flows start from in a tick.
void StartFlowVelocity(cCharaActor& chara) {
    if (EdSystem.bCompat214) {
        chara.m_dVX = 0;
        if (chara.m_bFlying) chara.m_dVY = 0;
    } else if (chara.m_bScrollSync) {
        const ScrollAxis& ax = GeomAxisX();
        const ScrollAxis& ay = GeomAxisY();
        chara.m_dVX = ax.m_bAtLimit ? 0.0 : ax.m_dAutoSpeed;
        if (chara.m_bFlying) chara.m_dVY = ay.m_bAtLimit ? 0.0 : ay.m_dAutoSpeed;
    } else {
        chara.m_dVX = 0;
        if (chara.m_bFlying) chara.m_dVY = 0;
    }
}

// The end of a pass that ran to its end: the flow changes it left, then, when no command
// moved the character, its base animation. Every step of a base animation is locked, so the
// change is forced; it is nearly always the sequence the character has already.
void FinishCharaFlowPass(cCharaActor& chara) {
    chara.FinishFlowPass();
    if (chara.m_bMovedByCommand || chara.m_dMoveVX != 0 || chara.m_dMoveVY != 0) return;
    const int seq = chara.m_bFlying ? 2 : 0;
    if (chara.m_AnimPattern.m_nSeq != seq) chara.m_AnimPattern.ChangeSeq(seq, 1);
}

// Whether a flow has lead-in animations to cue; most have none.
bool HasCues(const cCharaActor& chara) {
    for (const FlowInstance& flow : chara.m_vecFlow)
        if (!flow.m_vecCue.empty()) return true;
    return false;
}

// The flow pass of a character; with quietTicks the flows' quiet ticks are taken without the
// command context. Inline, for the constants of each of its two calls.
[[gnu::always_inline]] inline int CharaFlowPass(cCharaActor& chara, int dying, bool quietTicks) {
    {
        // The pass's own context, put back as it was however the pass ends; with quiet ticks
        // only once a flow needs it.
        LazyCommandContext context;
        if (!quietTicks) context.Enter(&chara);
        StartFlowVelocity(chara);
        chara.ResetFlowTickFlags();
        if (HasCues(chara)) chara.UpdateFlowCues();
        if (RunInstances(chara, dying, 1, quietTicks ? &context : nullptr)) return 1;
    }
    FinishCharaFlowPass(chara);
    return chara.m_nHp <= 0 ? 1 : 0;
}

// A character's pass with its quiet ticks, apart from RunFlows so that the characters without
// flows do not pay for its frame.
[[gnu::noinline]] int QuietCharaFlowPass(cCharaActor& chara) {
    return CharaFlowPass(chara, 0, true);
}

}  // namespace

int cActorBase::RunFlowInstances(int dying, int stopOnVanish, LazyCommandContext* quiet) {
    return RunInstances(*this, dying, stopOnVanish, quiet);
}

int cCharaActor::RunFlows(int dying) {
    // Most characters of a crowd have no flows at all: their pass sets the context and puts it
    // back, leaving only the pass's fresh code-kill notice, which at the top level is none.
    if (m_vecFlow.empty()) {
        if (lpGame && !lpGame->CurrentActor()) lpGame->ClearCodeKill();
        StartFlowVelocity(*this);
        ResetFlowTickFlags();
        FinishCharaFlowPass(*this);
        return m_nHp <= 0 ? 1 : 0;
    }
    // The death flows run rarely, sometimes inside another actor's pass: always in full.
    if (dying) return RunFlowsInFull(dying);
    return QuietCharaFlowPass(*this);
}

int cCharaActor::RunFlowsInFull(int dying) {
    return CharaFlowPass(*this, dying, false);
}
