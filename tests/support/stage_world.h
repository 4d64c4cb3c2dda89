// The running stage's world as the actor and command tests set it up: the engine's globals at
// their program-start values, the working stage at a level and gravity, view axes of a stage
// of 40 × 25 blocks seen from its first block, an open block map of that stage, and character
// records made from a short description.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "data/palette/chara_record.h"
#include "data/project/stage_record.h"
#include "stage/actors/actor_geometry.h"
#include "stage/collision/block_map.h"
#include "stage/play/engine_globals.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"

class StageWorld {
public:
    // The stage's blocks and its map's, which has a margin of 10 blocks on every side.
    static constexpr int kStageCols = 40;
    static constexpr int kStageRows = 25;
    static constexpr int kMapCols = kStageCols + 20;
    static constexpr int kMapRows = kStageRows + 20;

    // The engine's globals reset and the working stage at `level` (b ticks per frame), with
    // its gravity as reset or `gravity`: the level's speeds are worked out from the gravity.
    static void ResetStage(int level) {
        ResetEngineGlobals();
        EdStageWork.SetGameSpeed(level);
    }
    static void ResetStage(int level, double gravity) {
        ResetEngineGlobals();
        EdStageWork.dGravity = gravity;
        EdStageWork.SetGameSpeed(level);
    }
    // Both axes at the stage's first block (map dot 320), the area and the scroll limits
    // reaching to its far blocks, the map's far edge past the margin.
    static void SetStageAxes(ScrollAxis& x, ScrollAxis& y) {
        SetAxis(x, 32 * (kStageCols + 10), 32 * kMapCols);
        SetAxis(y, 32 * (kStageRows + 10), 32 * kMapRows);
    }
    // The stage's block map with every cell empty.
    static ::testing::AssertionResult BuildOpenMap() {
        if (Stage.BlockMap.Build(kMapCols, kMapRows)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the block map was not built";
    }

    // The world's own axes, set as above and made the ones the actors' geometry reads.
    void UseOwnAxes() {
        SetStageAxes(m_axisX, m_axisY);
        SetGeometryAxes(&m_axisX, &m_axisY);
    }

    ScrollAxis m_axisX;
    ScrollAxis m_axisY;

private:
    // The view at map dot 320 (past the margin), the stage area and the scroll limits both
    // from there to `areaHigh`, the map's far edge at `extent`.
    static void SetAxis(ScrollAxis& a, int areaHigh, int extent) {
        a.m_dPos = 320;
        a.m_nMargin = 10;
        a.m_nLow = a.m_nAreaLow = 320;
        a.m_nHigh = a.m_nAreaHigh = areaHigh;
        a.m_nExtent = extent;
    }
};

// A character record in a few words: who controls it, its side and picture, how it meets
// blocks and shots, its size and its vitals; the rest as the editor leaves it.
struct CharaDesc {
    int control = 1;  // 0 a player, 1 the computer
    int player = 0;
    int side = 3;
    int graphic = 7;
    int facing = 1;
    int flyKind = 0;  // 0 walks
    int hitKind = 0;
    int giant = 1;
    int block = 0;  // 1 a block character
    int maxHp = 10;
    int maxSp = 5;
};

inline cEdChara CharaRecord(const CharaDesc& d) {
    cEdChara r;
    r.nControl = static_cast<std::int8_t>(d.control);
    r.nPlayer = static_cast<std::int8_t>(d.player);
    r.nSide = static_cast<std::int8_t>(d.side);
    r.nGraphic = static_cast<std::int16_t>(d.graphic);
    r.nFacing = static_cast<std::int8_t>(d.facing);
    r.nBlockCollision = static_cast<std::int8_t>(d.flyKind);
    r.nHitBoxKind = static_cast<std::int8_t>(d.hitKind);
    r.nGiant = static_cast<std::int8_t>(d.giant);
    r.b32Mode = static_cast<std::int8_t>(d.block);
    r.nMaxHp = d.maxHp;
    r.nMaxSp = d.maxSp;
    return r;
}

// Flows of the given triggers on an actor made from its record, each running with one command.
template <typename Actor>
void GiveRunningFlows(Actor& actor, std::initializer_list<int> triggers) {
    actor.m_Chara.vecFlow.resize(triggers.size());
    actor.m_vecFlow.resize(triggers.size());
    int i = 0;
    for (int t : triggers) {
        actor.m_Chara.vecFlow[i].nTrigger = static_cast<std::int8_t>(t);
        actor.m_vecFlow[i].m_bRunning = 1;
        actor.m_vecFlow[i].m_vecCmd.resize(1);
        ++i;
    }
    actor.RelinkFlows();
}
