// The flow pass of a character as the walk over the running characters calls it: most
// characters of a crowd have no flows, and their pass is then a few stores and tests, which
// the walk takes in its own loop instead of calling the pass.
#pragma once

#include "stage/actors/actor.h"
#include "stage/play/game_scene.h"

// The pass of a character without flows. It would set the context and put it back, leaving
// only its fresh code-kill notice, which at the top level is none.
inline int RunPassWithoutFlows(cCharaActor& chara) {
    if (lpGame && !lpGame->CurrentActor()) lpGame->ClearCodeKill();
    chara.StartFlowVelocity();
    chara.ResetFlowTickFlags();
    chara.FinishCharaFlowPass();
    return chara.m_nHp <= 0 ? 1 : 0;
}

// chara.RunFlows(0).
inline int RunCharaFlows(cCharaActor& chara) {
    if (chara.m_vecFlow.empty()) return RunPassWithoutFlows(chara);
    return chara.RunOwnFlows(0);
}
