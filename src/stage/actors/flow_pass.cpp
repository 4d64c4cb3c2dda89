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
#include "stage/actors/chara_flow_pass.h"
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

// cActorBase::RunFlowInstances from flow `first` on. Inline here, so that a character's pass,
// which gives it constants, is one loop with the quiet ticks in it.
[[gnu::always_inline]] inline int RunInstances(cActorBase& actor, int first, int dying,
                                               int stopOnVanish, LazyCommandContext* quiet) {
    // Flows added or removed by the commands wait for the end of the pass (FinishFlowPass),
    // so the instances keep their places while one of them runs.
    const FlowPassScope pass(actor);
    // By index; the count read again after a tick in full.
    int count = static_cast<int>(actor.m_vecFlow.Size());
    for (int i = first; i < count; ++i) {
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

// The start of a character's pass: the velocity its flows start from, the tick's flags, and
// the cues due (with `allCues` looked for even when the character has noted none).
void StartCharaFlowPass(cCharaActor& chara, bool allCues) {
    chara.StartFlowVelocity();
    chara.ResetFlowTickFlags();
    if (allCues || chara.m_bFlowCues) chara.UpdateFlowCues();
}

// A character's pass once started, from flow `first` on (the flows before it took quiet
// ticks); with quietTicks the flows' quiet ticks are taken without the command context.
// Inline, for the constants of each of its calls.
[[gnu::always_inline]] inline int RunCharaFlowsFrom(cCharaActor& chara, int first, int dying,
                                                    bool quietTicks) {
    {
        // The pass's own context, put back as it was however the pass ends; with quiet ticks
        // only once a flow needs it.
        LazyCommandContext context;
        if (!quietTicks) context.Enter(&chara);
        if (RunInstances(chara, first, dying, 1, quietTicks ? &context : nullptr)) return 1;
    }
    chara.FinishCharaFlowPass();
    return chara.m_nHp <= 0 ? 1 : 0;
}

// The rest of a quiet pass once a flow's tick at hand is not known to be quiet.
[[gnu::noinline]] int RunQuietPassFrom(cCharaActor& chara, int first) {
    return RunCharaFlowsFrom(chara, first, 0, true);
}

// A character's pass with its quiet ticks. While every flow's step is known to be quiet, the
// pass is those ticks alone: no command context, nor the mark of a pass under way, which
// only the commands' own ticks ask about. The first flow that is not hands the rest of the
// pass to the general loop.
[[gnu::noinline]] int QuietCharaFlowPass(cCharaActor& chara) {
    StartCharaFlowPass(chara, false);
    // The general loop ends the pass after a tick that finds the character vanished or out
    // of HP. A quiet tick changes neither, so only a character already so needs that loop.
    if (chara.m_bVanish || chara.m_nHp <= 0) return RunQuietPassFrom(chara, 0);
    FlowInstance* const first = chara.m_vecFlow.data();
    FlowInstance* const end = first + chara.m_vecFlow.size();
    for (FlowInstance* flow = first; flow != end; ++flow) {
        cCommandInstance* cmd =
            flow->m_nQuietStep != kNotQuiet ? flow->KnownQuietCommand() : nullptr;
        if (!cmd) return RunQuietPassFrom(chara, static_cast<int>(flow - first));
        TakeQuietTick(chara, *flow, *cmd);
    }
    // The context the pass never entered: only its fresh code-kill notice.
    if (lpGame && !lpGame->CurrentActor()) lpGame->ClearCodeKill();
    chara.FinishCharaFlowPass();
    return chara.m_nHp <= 0 ? 1 : 0;
}

}  // namespace

int cActorBase::RunFlowInstances(int dying, int stopOnVanish, LazyCommandContext* quiet) {
    return RunInstances(*this, 0, dying, stopOnVanish, quiet);
}

void cCharaActor::StartScrollSyncVelocity() {
    if (EdSystem.bCompat214) {
        m_dVX = 0;
        if (m_bFlying) m_dVY = 0;
        return;
    }
    const ScrollAxis& ax = GeomAxisX();
    const ScrollAxis& ay = GeomAxisY();
    m_dVX = ax.m_bAtLimit ? 0.0 : ax.m_dAutoSpeed;
    if (m_bFlying) m_dVY = ay.m_bAtLimit ? 0.0 : ay.m_dAutoSpeed;
}

int cCharaActor::RunFlows(int dying) {
    if (m_vecFlow.empty()) return RunPassWithoutFlows(*this);
    return RunOwnFlows(dying);
}

int cCharaActor::RunOwnFlows(int dying) {
    // The death flows run rarely, sometimes inside another actor's pass: always in full.
    if (dying) return RunFlowsInFull(dying);
    return QuietCharaFlowPass(*this);
}

// The reference for every shortcut of the pass: each tick in full, and every cue looked for.
int cCharaActor::RunFlowsInFull(int dying) {
    StartCharaFlowPass(*this, true);
    return RunCharaFlowsFrom(*this, 0, dying, false);
}
