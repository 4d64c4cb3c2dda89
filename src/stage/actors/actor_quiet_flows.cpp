// The quiet flow pass: most ticks of most running flows only count down a wait, go on with a
// straight move's velocity or count a shot's tenth. Such a tick reads nothing of the command
// context and moves no block character, so a pass made only of them needs neither the
// context nor its guard, nor the cues' walk, nor the block characters' notes.
#include "flow/flow_instance.h"
#include "stage/actors/actor.h"

int cActorBase::PlanQuietFlowPass(QuietFlowTick* ticks) {
    int count = 0;
    for (FlowInstance& flow : m_vecFlow) {
        if (!flow.m_bRunning) continue;
        // The general pass stops it.
        if (flow.m_vecCmd.empty()) return -1;
        if (flow.m_bPaused || flow.m_bHalted) continue;
        if (count == kQuietFlowsMax) return -1;
        QuietCommandStep step = nullptr;
        cCommandInstance* cmd = flow.QuietCommand(step);
        if (!cmd) return -1;
        ticks[count++] = {&flow, cmd, step};
    }
    if (count != 0 && (m_bVanish || m_nHp <= 0)) return -1;
    return count;
}
