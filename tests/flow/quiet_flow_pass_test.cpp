// The quiet flow pass of a character against the general one: on random flows and states, a
// tick through RunFlows (quiet whenever it may be) leaves the character, its flows and the
// scene's command context exactly as a tick through the general pass alone. The states
// include every reason a tick must not be quiet: a command that starts or ends, a cue due, a
// parallel command still running, a first tick of a move, a shot's tenth, a paused or halted
// flow, an actor out of HP or vanished, a flow without commands.
// Over runs of ticks, the quiet steps a flow keeps for its command's later ticks, the
// triggers a character keeps as having no flow free to start, and what it notes of its cues
// follow every change of the flows made between ticks (starts, stops, pauses, halts, new
// links, ticks in full, frames, flows added and removed); a character without flows, whose
// pass the walk takes in its own loop, ends its ticks as the general pass does too, before
// and after it gains flows, a velocity to start from, a knock-back or a hold, and so does the
// pass the walk takes itself for such a character when nothing else can follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "data/database/database.h"
#include "data/flows/command_record.h"
#include "data/flows/flow_records.h"
#include "data/flows/move_shot_records.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "flow/command_dispatch.h"
#include "flow/flow_install.h"
#include "flow/flow_instance.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/chara_flow_pass.h"
#include "stage/actors/hero_actor.h"
#include "stage/files/post_load_tables.h"
#include "stage/play/engine_globals.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"
#include "stage/projectiles/projectile.h"

namespace {

// Types with quiet ticks (wait, straight move, shot, sword, summon, loop, none), and two
// without (turn, status flags of the second kind).
constexpr int kTypes[] = {0, 1, 2, 2, 2, 11, 12, 13, 39, 9, 23};

int Pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
bool Chance(std::mt19937& rng, int percent) {
    return Pick(rng, 1, 100) <= percent;
}

cEdCommand RandomCommand(std::mt19937& rng) {
    cEdCommand cmd;
    cmd.nCmdType = static_cast<std::int8_t>(kTypes[Pick(rng, 0, std::size(kTypes) - 1)]);
    cmd.nTime = static_cast<std::int16_t>(Pick(rng, 0, 2));
    cmd.bParallel = static_cast<std::int8_t>(Chance(rng, 15) ? 1 : 0);
    if (cmd.nCmdType == 9) cmd.vecParam.push_back(Pick(rng, 0, 1));
    if (cmd.nCmdType == 23) cmd.vecParam = {Pick(rng, 0, 2), 0, Pick(rng, 0, 1)};
    if (cmd.nCmdType == 11) {
        // A volley of one shot, in the ticks where a shot acts.
        cEdShot::Create(cmd.spShot);
        cmd.spShot->nCount = 1;
        cmd.spShot->nSpeed = 10;
        cmd.bSoundOnScreen = 0;
    }
    if (cmd.nCmdType == 2 && Chance(rng, 95)) {
        cEdMove::Create(cmd.spMove);
        cEdMove& move = *cmd.spMove;
        move.nDirection = static_cast<std::int8_t>(Pick(rng, 0, 11));
        move.nSpeed = static_cast<std::int16_t>(Pick(rng, -20, 40));
        move.bTurnBack = static_cast<std::uint8_t>(Pick(rng, 0, 1));
        move.bKeepFacing = static_cast<std::uint8_t>(Chance(rng, 20));
        move.bKeepAnime = static_cast<std::uint8_t>(Chance(rng, 20));
        move.bInertia = static_cast<std::uint8_t>(Chance(rng, 25));
        move.nMaxSpeed = static_cast<std::int16_t>(Pick(rng, 1, 30));
        move.fTurnFactor = Pick(rng, 1, 4) * 0.5;
    }
    return cmd;
}

// Flows of random commands, an item command among them now and then.
CheckedVector<cEdFlow> RandomFlows(std::mt19937& rng) {
    CheckedVector<cEdFlow> flows;
    const int count = Pick(rng, 0, 3);
    for (int f = 0; f < count; ++f) {
        cEdFlow flow;
        flow.nTrigger = static_cast<std::int8_t>(Chance(rng, 10) ? 3 : 0);
        const int commands = Pick(rng, 1, 4);
        for (int c = 0; c < commands; ++c) {
            cEdCommand cmd = RandomCommand(rng);
            if (Chance(rng, 3)) {
                // An item command of its own kind, which no character command table runs.
                cmd.nCmdKind = 1;
                cmd.nCmdType = 1;
            }
            flow.vecCommand.push_back(std::move(cmd));
        }
        flows.push_back(std::move(flow));
    }
    return flows;
}

// A random state of the character and of its flows, as a tick may find them.
void RandomState(cCharaActor& a, std::mt19937& rng) {
    a.m_nHp = Chance(rng, 8) ? 0 : 10;
    a.m_bVanish = Chance(rng, 5) ? 1 : 0;
    a.m_bFacingRight = Pick(rng, 0, 1);
    a.m_Chara.bFixedFacing = static_cast<std::int8_t>(Pick(rng, 0, 1));
    a.m_bFlying = Chance(rng, 30) ? 1 : 0;
    a.m_dMoveVX = Chance(rng, 70) ? 0.0 : Pick(rng, -5, 5) * 0.25;
    a.m_dMoveVY = Chance(rng, 80) ? 0.0 : Pick(rng, -5, 5) * 0.25;
    a.m_dVY = Pick(rng, -3, 3) * 0.5;
    a.m_nHoldFrames = Pick(rng, 0, 2);
    a.m_bFixedScreenX = Pick(rng, 0, 1);
    a.m_bFixedScreenY = Pick(rng, 0, 1);
    a.m_bScrollSync = Chance(rng, 20) ? 1 : 0;
    a.m_AnimPattern.m_nSeq = Pick(rng, 0, 3);
    a.m_AnimPattern.m_nStep = Pick(rng, 0, 2);
    a.m_bGroupFreed = Chance(rng, 10) ? 1 : 0;
    if (a.m_bGroupFreed) a.m_vecGroupFreed[Pick(rng, 1, 3)] = 1;
    // Left for the pass's end by the flows of an earlier tick: a flow removed, flows to add.
    a.m_bFlowDeleted = Chance(rng, 5) ? 1 : 0;
    if (Chance(rng, 5)) a.m_listPendingFlowChange.push_back({RandomFlows(rng), -1});
    if (Chance(rng, 5)) a.m_vecFlow.push_back(FlowInstance{});  // a flow without commands
    for (FlowInstance& flow : a.m_vecFlow) {
        flow.m_bRunning = Chance(rng, 85) ? 1 : 0;
        flow.m_bPaused = Chance(rng, 8) ? 1 : 0;
        flow.m_bHalted = Chance(rng, 5) ? 1 : 0;
        flow.m_bAbort = Pick(rng, 0, 1);
        flow.m_bMessageWait = Pick(rng, 0, 1);
        flow.m_nTickCount = Pick(rng, 0, 6);
        const int last = static_cast<int>(flow.m_vecCmd.Size()) - 1;
        flow.m_nCurrent =
            Chance(rng, 4) ? Pick(rng, -1, last + 1) : Pick(rng, 0, std::max(last, 0));
        for (int i = 0; i <= last; ++i) {
            cCommandInstance& ci = flow.m_vecCmd[i];
            ci.m_bDone = i < flow.m_nCurrent ? (Chance(rng, 90) ? 1 : 0) : (Chance(rng, 6) ? 1 : 0);
            const int remaining[] = {0, 1, 2, 3, 40, 40};
            ci.m_nRemaining = remaining[Pick(rng, 0, 5)];
            ci.m_bFirstTickDone = Chance(rng, 75) ? 1 : 0;
            ci.m_nTickCounter = Pick(rng, 0, 2);
            ci.m_dVX = Pick(rng, -8, 8) * 0.125;
            ci.m_dVY = Pick(rng, -8, 8) * 0.125;
            ci.m_nFacing = Pick(rng, 0, 2);
            ci.m_nPrevFacing = Pick(rng, 0, 1);
            ci.m_dMaxSpeed = Pick(rng, 1, 4) * 0.5;
        }
        if (Chance(rng, 30)) flow.m_vecCue.push_back({Pick(rng, 0, 6), 1, 0, 30, 6, 1});
        if (Chance(rng, 10)) flow.m_listPendingArrange.push_back({1, 2, 3});
    }
    // Cues written here, as the installation writes them, are noted as it notes them.
    a.NoteFlowCues();
}

class QuietFlowPass : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineGlobals();
        EdDatabase.vecAnime.Clear();
        cEdAnime none;
        EdDatabase.vecAnime.push_back(none);
        cEdAnime lead;
        cEdAnimeFrame frame;
        frame.nPattern = 3;
        frame.nTime = 2;
        frame.bKeyFrame = 1;
        lead.vecFrame.push_back(frame);
        EdDatabase.vecAnime.push_back(lead);
        BuildAnimePatternTable(Stage.AnimePatternTable);
        scene_ = std::make_unique<cGameScene>();
        lpGame = scene_.get();
        EdStageWork.SetGameSpeed(1);
        // An automatic scroll, so that a scroll-synchronised character starts from its share.
        axisX_.m_dAutoSpeed = 0.75;
        axisY_.m_dAutoSpeed = -0.5;
        SetGeometryAxes(&axisX_, &axisY_);
    }
    void TearDown() override {
        SetGeometryAxes(nullptr, nullptr);
        scene_.reset();
        ResetEngineGlobals();
    }

    static void Prepare(cCharaActor& a, const CheckedVector<cEdFlow>& flows) {
        for (auto* groups : {&a.m_vecGroupBusy, &a.m_vecGroupFreed, &a.m_vecGroupStarted})
            groups->resize(kFlowGroupSlots, 0);
        a.m_vecVar.resize(kCharaVarCount, 0);
        a.m_nOperator = 1;
        a.m_Chara.vecFlow = flows;
        ASSERT_EQ(InstallFlows(a, a.m_Chara.vecFlow, 0, -1), static_cast<int>(flows.Size()));
    }

    // Two characters with the same flows in the same random state, one for each path.
    static void PrepareTwins(cCharaActor& q, cCharaActor& g, const CheckedVector<cEdFlow>& flows,
                             std::mt19937& rng) {
        Prepare(q, flows);
        Prepare(g, flows);
        const std::uint32_t stateSeed = rng();
        std::mt19937 forQ(stateSeed);
        std::mt19937 forG(stateSeed);
        RandomState(q, forQ);
        RandomState(g, forG);
    }

    std::unique_ptr<cGameScene> scene_;
    ScrollAxis axisX_;
    ScrollAxis axisY_;
};

void ExpectSameCommand(const cCommandInstance& q, const cCommandInstance& g) {
    EXPECT_EQ(q.m_bDone, g.m_bDone);
    EXPECT_EQ(q.m_nDuration, g.m_nDuration);
    EXPECT_EQ(q.m_nRemaining, g.m_nRemaining);
    EXPECT_EQ(q.m_nFacing, g.m_nFacing);
    EXPECT_EQ(q.m_nTickCounter, g.m_nTickCounter);
    EXPECT_EQ(q.m_bFirstTickDone, g.m_bFirstTickDone);
    EXPECT_EQ(q.m_nPrevFacing, g.m_nPrevFacing);
    EXPECT_EQ(q.m_dSpeed, g.m_dSpeed);
    EXPECT_EQ(q.m_dVX, g.m_dVX);
    EXPECT_EQ(q.m_dVY, g.m_dVY);
    EXPECT_EQ(q.m_nAngle, g.m_nAngle);
    EXPECT_EQ(q.m_dPhaseX, g.m_dPhaseX);
    EXPECT_EQ(q.m_dPhaseY, g.m_dPhaseY);
}

void ExpectSameFlow(const FlowInstance& q, const FlowInstance& g) {
    EXPECT_EQ(q.m_bRunning, g.m_bRunning);
    EXPECT_EQ(q.m_bPaused, g.m_bPaused);
    EXPECT_EQ(q.m_bHalted, g.m_bHalted);
    EXPECT_EQ(q.m_bAbort, g.m_bAbort);
    EXPECT_EQ(q.m_nCurrent, g.m_nCurrent);
    EXPECT_EQ(q.m_nTickCount, g.m_nTickCount);
    EXPECT_EQ(q.m_bMessageWait, g.m_bMessageWait);
    EXPECT_EQ(q.m_bDeleteRequest, g.m_bDeleteRequest);
    EXPECT_EQ(q.m_bStartedThisFrame, g.m_bStartedThisFrame);
    EXPECT_EQ(q.m_bTestedThisFrame, g.m_bTestedThisFrame);
    EXPECT_EQ(q.m_listPendingArrange.size(), g.m_listPendingArrange.size());
    ASSERT_EQ(q.m_vecCmd.Size(), g.m_vecCmd.Size());
    for (unsigned i = 0; i < q.m_vecCmd.Size(); ++i)
        ExpectSameCommand(q.m_vecCmd[i], g.m_vecCmd[i]);
}

void ExpectSameChara(const cCharaActor& q, const cCharaActor& g) {
    EXPECT_EQ(q.m_dVX, g.m_dVX);
    EXPECT_EQ(q.m_dVY, g.m_dVY);
    EXPECT_EQ(q.m_dKnockVX, g.m_dKnockVX);
    EXPECT_EQ(q.m_dKnockVY, g.m_dKnockVY);
    EXPECT_EQ(q.m_bKnocked, g.m_bKnocked);
    EXPECT_EQ(q.m_dMoveVX, g.m_dMoveVX);
    EXPECT_EQ(q.m_dMoveVY, g.m_dMoveVY);
    EXPECT_EQ(q.m_bDecelX, g.m_bDecelX);
    EXPECT_EQ(q.m_bDecelY, g.m_bDecelY);
    EXPECT_EQ(q.m_bGravityOff, g.m_bGravityOff);
    EXPECT_EQ(q.m_bMovedByCommand, g.m_bMovedByCommand);
    EXPECT_EQ(q.m_nHoldFrames, g.m_nHoldFrames);
    EXPECT_EQ(q.m_bFacingRight, g.m_bFacingRight);
    EXPECT_EQ(q.m_bFixedScreenX, g.m_bFixedScreenX);
    EXPECT_EQ(q.m_bFixedScreenY, g.m_bFixedScreenY);
    EXPECT_EQ(q.m_nHp, g.m_nHp);
    EXPECT_EQ(q.m_Chara.bFixedFacing, g.m_Chara.bFixedFacing);
    EXPECT_EQ(q.m_bFlying, g.m_bFlying);
    EXPECT_EQ(q.m_AnimPattern.m_nSeq, g.m_AnimPattern.m_nSeq);
    EXPECT_EQ(q.m_AnimPattern.m_nStep, g.m_AnimPattern.m_nStep);
    EXPECT_EQ(q.m_AnimPattern.m_nCount, g.m_AnimPattern.m_nCount);
    EXPECT_EQ(q.m_listAnime.size(), g.m_listAnime.size());
    EXPECT_EQ(q.m_bGroupFreed, g.m_bGroupFreed);
    EXPECT_EQ(q.m_bFlowDeleted, g.m_bFlowDeleted);
    EXPECT_EQ(q.m_listPendingFlowChange.size(), g.m_listPendingFlowChange.size());
    EXPECT_EQ(q.m_vecGroupFreed, g.m_vecGroupFreed);
    EXPECT_EQ(q.m_vecGroupBusy, g.m_vecGroupBusy);
    EXPECT_EQ(q.m_vecGroupStarted, g.m_vecGroupStarted);
    ASSERT_EQ(q.m_vecFlow.Size(), g.m_vecFlow.Size());
    for (unsigned i = 0; i < q.m_vecFlow.Size(); ++i)
        ExpectSameFlow(q.m_vecFlow[i], g.m_vecFlow[i]);
}

// Counts the flows of the character that take a tick now: quiet ones and the others.
void CountTicks(cCharaActor& a, int& quiet, int& general) {
    for (FlowInstance& flow : a.m_vecFlow) {
        if (!flow.m_bRunning || flow.m_bPaused || flow.m_bHalted || flow.m_vecCmd.empty()) continue;
        QuietStep step = kNotQuiet;
        (flow.QuietCommand(step) ? quiet : general) += 1;
    }
}

TEST_F(QuietFlowPass, RandomTicksEndAsTheGeneralPassEndsThem) {
    std::mt19937 rng(20261214);
    cHeroActor outer;
    int quiet = 0;
    int general = 0;
    for (int n = 0; n < 1000; ++n) {
        SCOPED_TRACE(n);
        const CheckedVector<cEdFlow> flows = RandomFlows(rng);
        cCharaActor q;
        cCharaActor g;
        PrepareTwins(q, g, flows, rng);
        // The pass runs at the top level, or inside another actor's pass.
        cActorBase* const context = Chance(rng, 25) ? &outer : nullptr;
        const int codeKill = Pick(rng, 0, 1);

        CountTicks(q, quiet, general);

        lpGame->SetCommandContext(context, nullptr, nullptr);
        if (codeKill)
            lpGame->NoteCodeKill();
        else
            lpGame->ClearCodeKill();
        ObjectList<cProjectile>& shots = lpGame->Projectiles();
        shots.Clear();
        // As the walk over the running characters calls the pass.
        const int rq = RunCharaFlows(q);
        const std::size_t shotsQ = shots.Size();
        shots.Clear();
        const int killQ = lpGame->CodeKill();
        const cActorBase* actorQ = lpGame->CurrentActor();
        const FlowInstance* flowQ = lpGame->CurrentFlow();
        const cCommandInstance* cmdQ = lpGame->CurrentCommand();

        lpGame->SetCommandContext(context, nullptr, nullptr);
        if (codeKill)
            lpGame->NoteCodeKill();
        else
            lpGame->ClearCodeKill();
        const int rg = g.RunFlowsInFull(0);

        EXPECT_EQ(rq, rg);
        EXPECT_EQ(shotsQ, shots.Size());
        EXPECT_EQ(killQ, lpGame->CodeKill());
        EXPECT_EQ(actorQ, lpGame->CurrentActor());
        EXPECT_EQ(flowQ, lpGame->CurrentFlow());
        EXPECT_EQ(cmdQ, lpGame->CurrentCommand());
        ExpectSameChara(q, g);
        if (HasFailure()) break;
    }
    // Both kinds of tick came up often enough to mean something.
    EXPECT_GT(quiet, 250);
    EXPECT_GT(general, 250);
}

// The walk takes the pass of a character without flows in its own loop when nothing but the
// plainest pass can follow (TakesQuietPassWithoutFlows). On random characters, mostly without
// flows, some with a share of the scroll, a flow removed, flows waiting to be added or a group
// freed, in an actor's context or at the top level, with a code kill left or none: the pass
// the walk takes ends as the general pass does, and when it is the walk's own it leaves no
// code kill, so that the walk has nothing to sweep.
TEST_F(QuietFlowPass, TheWalksOwnPassEndsAsTheGeneralPassEndsIt) {
    std::mt19937 rng(20261216);
    cHeroActor outer;
    int taken = 0;
    int flowlessNotTaken = 0;
    for (int n = 0; n < 1000 && !HasFailure(); ++n) {
        SCOPED_TRACE(n);
        const CheckedVector<cEdFlow> flows =
            Chance(rng, 70) ? CheckedVector<cEdFlow>{} : RandomFlows(rng);
        cCharaActor q;
        cCharaActor g;
        PrepareTwins(q, g, flows, rng);
        cActorBase* const context = Chance(rng, 25) ? &outer : nullptr;
        const int codeKill = Pick(rng, 0, 1);
        auto enter = [&] {
            lpGame->SetCommandContext(context, nullptr, nullptr);
            if (codeKill)
                lpGame->NoteCodeKill();
            else
                lpGame->ClearCodeKill();
        };

        enter();
        const bool quiet = TakesQuietPassWithoutFlows(*scene_, q);
        const int rq = quiet ? RunQuietPassWithoutFlows(*scene_, q) : RunCharaFlows(q);
        const int killQ = lpGame->CodeKill();
        const cActorBase* actorQ = lpGame->CurrentActor();
        if (quiet) {
            ++taken;
            EXPECT_EQ(killQ, 0);
        } else if (q.m_vecFlow.empty()) {
            ++flowlessNotTaken;
        }

        enter();
        const int rg = g.RunFlowsInFull(0);
        EXPECT_EQ(rq, rg);
        EXPECT_EQ(killQ, lpGame->CodeKill());
        EXPECT_EQ(actorQ, lpGame->CurrentActor());
        ExpectSameChara(q, g);
    }
    // Both ways came up often among the characters without flows.
    EXPECT_GT(taken, 200);
    EXPECT_GT(flowlessNotTaken, 200);
}

// Flows for runs of ticks: of the always trigger (some in a group), the death trigger, or none
// (started only by hand), with commands long enough for runs of quiet ticks.
CheckedVector<cEdFlow> RunFlowsOfTriggers(std::mt19937& rng) {
    CheckedVector<cEdFlow> flows = RandomFlows(rng);
    for (cEdFlow& flow : flows) {
        const int triggers[] = {0, 0, 0, 3, 19};
        flow.nTrigger = static_cast<std::int8_t>(triggers[Pick(rng, 0, 4)]);
        flow.nGroup = static_cast<std::int8_t>(Chance(rng, 30) ? Pick(rng, 1, 2) : 0);
        for (cEdCommand& cmd : flow.vecCommand) {
            cmd.nTime = static_cast<std::int16_t>(Pick(rng, 0, 4));
            // A lead-in animation: the installation gives the flow a cue.
            if (Chance(rng, 15)) cmd.nAnime = 1;
        }
    }
    return flows;
}

// Something that happens to the character and its flows between two ticks, on both copies
// alike; `added` are the flows a change adds.
void ChangeBetweenTicks(cCharaActor& a, int change, int index, CheckedVector<cEdFlow> added) {
    const int flows = static_cast<int>(a.m_vecFlow.Size());
    FlowInstance* flow = flows > 0 ? &a.m_vecFlow[index % flows] : nullptr;
    switch (change) {
        case 0:
            if (flow) flow->Stop(a);
            break;
        case 1:
            if (flow) {
                flow->Stop(a);
                flow->Start(a);
            }
            break;
        case 2:
            if (flow) flow->Pause();
            break;
        case 3:
            if (flow) flow->Resume(a);
            break;
        case 4:
            if (flow) flow->Halt(a);
            break;
        case 5:
            a.RelinkFlows();
            break;
        case 6:
            a.ResetFlowFrameFlags();
            break;
        case 7:
            a.m_bFacingRight = !a.m_bFacingRight;
            break;
        case 8:
            a.m_Chara.bFixedFacing = static_cast<std::int8_t>(!a.m_Chara.bFixedFacing);
            break;
        case 9:
            // Flows given by another's command, some started at once.
            InstallFlows(a, added, 1, index - 1);
            for (FlowInstance& f : a.m_vecFlow)
                if (!f.m_bRunning && index % 2 == 0) f.Start(a);
            break;
        case 10:
            // Flows that replace its own.
            InstallFlows(a, added, 0, -1);
            break;
        case 11:
            a.RemoveFlowsById(0);
            break;
        case 12:
            // A velocity to start from, or none again.
            a.m_bScrollSync = !a.m_bScrollSync;
            break;
        case 13:
            a.Knockback(index * 5 - 8, index % 2 ? 1.5 : -2.0, index > 1 ? -1.0 : 0.5);
            break;
        case 14:
            a.m_dMoveVX = index * 0.5 - 0.75;
            a.m_dMoveVY = index == 2 ? 0.25 : 0.0;
            a.m_bFlying = index == 3;
            break;
        case 15:
            a.m_nHoldFrames = index;
            a.m_AnimPattern.m_nSeq = index;
            break;
        case 16:
            a.m_nHp = index == 0 ? 0 : 10;
            a.m_bVanish = index == 1;
            break;
        default:
            break;
    }
}

TEST_F(QuietFlowPass, RunsOfTicksEndAsTheGeneralPassEndsThem) {
    std::mt19937 rng(20261215);
    const cEdSystem system = EdSystem;
    EdStageWork.SetGameSpeed(2);
    int quiet = 0;
    int general = 0;
    int known = 0;
    int flowless = 0;
    for (int n = 0; n < 300 && !HasFailure(); ++n) {
        SCOPED_TRACE(n);
        // The three ways of the per-frame test guard.
        const int guard = Pick(rng, 0, 2);
        EdSystem.bCompat525 = guard == 1 ? 1 : 0;
        EdSystem.bCompat744 = guard == 2 ? 1 : 0;
        const CheckedVector<cEdFlow> flows = RunFlowsOfTriggers(rng);
        cCharaActor q;
        cCharaActor g;
        Prepare(q, flows);
        Prepare(g, flows);
        q.m_nHp = g.m_nHp = 10;
        for (int tick = 0; tick < 80 && !HasFailure(); ++tick) {
            SCOPED_TRACE(tick);
            // A few of the ticks are taken in full on both, a few are a new frame.
            const bool inFull = Chance(rng, 5);
            if (Chance(rng, 10)) {
                q.ResetFlowFrameFlags();
                g.ResetFlowFrameFlags();
            }
            // The general trigger pass looks at every flow of the trigger, each time.
            q.TriggerFlows(kTriggerAlways);
            g.m_nFreeTriggers = ~0U;
            g.TriggerFlows(kTriggerAlways);
            for (FlowInstance& flow : q.m_vecFlow) known += flow.m_nQuietStep != kNotQuiet;
            CountTicks(q, quiet, general);
            flowless += q.m_vecFlow.empty();
            // A code kill left from before, which the pass at the top level forgets.
            const int codeKill = Pick(rng, 0, 1);
            ObjectList<cProjectile>& shots = lpGame->Projectiles();
            shots.Clear();
            lpGame->SetCommandContext(nullptr, nullptr, nullptr);
            if (codeKill) lpGame->NoteCodeKill();
            const int rq = inFull ? q.RunFlowsInFull(0) : RunCharaFlows(q);
            const std::size_t shotsQ = shots.Size();
            const int killQ = lpGame->CodeKill();
            shots.Clear();
            lpGame->SetCommandContext(nullptr, nullptr, nullptr);
            if (codeKill) lpGame->NoteCodeKill();
            const int rg = g.RunFlowsInFull(0);
            EXPECT_EQ(rq, rg);
            EXPECT_EQ(shotsQ, shots.Size());
            EXPECT_EQ(killQ, lpGame->CodeKill());
            ExpectSameChara(q, g);
            if (Chance(rng, 15)) {
                const int change = Pick(rng, 0, 16);
                const int index = Pick(rng, 0, 3);
                const CheckedVector<cEdFlow> added = RunFlowsOfTriggers(rng);
                ChangeBetweenTicks(q, change, index, added);
                ChangeBetweenTicks(g, change, index, added);
            }
        }
    }
    EdSystem = system;
    // Quiet ticks and others came up often, and most quiet ones were already known.
    EXPECT_GT(quiet, 2000);
    EXPECT_GT(general, 2000);
    EXPECT_GT(known, quiet / 2);
    EXPECT_GT(flowless, 2000);
}

// A tick that starts a command, or ends it, is never quiet, even where the same command's
// other ticks are.
TEST_F(QuietFlowPass, TheCommandsFirstAndLastTicksAreNotQuiet) {
    cEdCommand wait;
    wait.nCmdType = 1;
    wait.nTime = 1;  // 6 ticks at speed 1
    cEdFlow flow;
    flow.vecCommand.push_back(wait);
    CheckedVector<cEdFlow> flows;
    flows.push_back(flow);
    cCharaActor a;
    Prepare(a, flows);
    a.m_nHp = 10;
    a.m_vecFlow[0].Start(a);
    std::vector<bool> quiet;
    for (int tick = 0; tick < 6; ++tick) {
        QuietStep step = kNotQuiet;
        quiet.push_back(a.m_vecFlow[0].QuietCommand(step) != nullptr);
        a.RunFlows(0);
    }
    EXPECT_EQ(quiet, (std::vector<bool>{false, true, true, true, true, false}));
    EXPECT_EQ(a.m_vecFlow[0].m_bRunning, 0);
}

}  // namespace
