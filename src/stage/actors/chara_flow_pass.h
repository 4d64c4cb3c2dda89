// The flow pass of a character as the walk over the running characters calls it: most
// characters of a crowd have no flows, and their pass is then a few stores and tests, which
// the walk takes in its own loop instead of calling the pass.
#pragma once

#include <cstdint>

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

// Whether the pass of the character is RunPassWithoutFlows at its plainest: no flows, no
// share of the scroll to start from, and nothing left for the pass's end (a flow removed, a
// group freed or a flow waiting to be added by the flows it had).
inline bool PassesQuietlyWithoutFlows(const cCharaActor& chara) {
    // The flags asked at once: each is nearly always 0.
    const std::int32_t flags = chara.m_bScrollSync | chara.m_bFlowDeleted | chara.m_bGroupFreed;
    return flags == 0 && chara.m_vecFlow.empty() && chara.m_listPendingFlowChange.empty();
}

// Whether a walk of `scene` (lpGame) takes the character's pass as RunQuietPassWithoutFlows.
inline bool TakesQuietPassWithoutFlows(const cGameScene& scene, const cCharaActor& chara) {
    return !scene.CurrentActor() && PassesQuietlyWithoutFlows(chara);
}

// RunCharaFlows of such a character at the top level of `scene` (lpGame, no actor's context):
// the code kill is cleared and nothing else than the character changes, so a walk knows that
// no character came or went and none was ended by code.
inline int RunQuietPassWithoutFlows(cGameScene& scene, cCharaActor& chara) {
    scene.ClearCodeKill();
    chara.m_dVX = 0;
    if (chara.m_bFlying) chara.m_dVY = 0;
    chara.ResetFlowTickFlags();
    chara.SettleBaseAnimation();
    return chara.m_nHp <= 0 ? 1 : 0;
}
