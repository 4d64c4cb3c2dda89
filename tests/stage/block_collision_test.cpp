// Block collision: which cell an edge of an actor's box meets, the push out of a solid block
// on each side with its contact flag, landing and the time in the air, ceilings, deadly
// blocks for the player's and the computer's actors, flyers, the order in which the sides are
// tested, the recheck after the block characters, and the hero held inside the view.
//
// The map is 40 × 30 cells of 32 dots; the tests put blocks straight into map cells, so a
// cell (c, r) covers dots c × 32 .. c × 32 + 31 across and r × 32 .. r × 32 + 31 down.
#include "stage/collision/block_collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "platform/os/trunc.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_chara_collision.h"
#include "stage/collision/block_map.h"
#include "stage/collision/block_modes.h"
#include "stage/collision/chara_motion.h"
#include "stage/collision/open_box.h"
#include "stage/play/engine_globals.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"
#include "support/map_cells.h"
#include "support/step_state.h"

namespace {

bool conditionsHold = true;
int conditionTests = 0;

bool FixedConditions(cBlock&) {
    ++conditionTests;
    return conditionsHold;
}

constexpr int kPlayer = 0;
constexpr int kComputer = 1;
// Flight kinds of the status flag: walking; flying through blocks; against them; dying on them.
constexpr int kWalk = 0;
constexpr int kFlyThrough = 1;
constexpr int kFlyHit = 2;
constexpr int kFlyDie = 3;

struct BlockAt {
    int col;
    int row;
    int type;
};

class BlockCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineGlobals();
        EdStageWork.SetGameSpeed(2);  // b = 2: the air limit is 16 ticks
        ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
        SetAxis(m_axisX, 1280);
        SetAxis(m_axisY, 960);
        SetGeometryAxes(&m_axisX, &m_axisY);
        conditionsHold = true;
        SetBlockConditionEvaluator(&FixedConditions);
    }
    void TearDown() override { ResetEngineGlobals(); }
    // The whole map is the stage and the scroll range, so the clamps of the actors' own
    // moves never interfere.
    static void SetAxis(ScrollAxis& a, int extent) {
        a.m_dPos = 320;
        a.m_nMargin = 10;
        a.m_nLow = a.m_nAreaLow = 0;
        a.m_nHigh = a.m_nAreaHigh = a.m_nExtent = extent;
    }

    static std::int32_t Index(int col, int row) { return Stage.BlockMap.CellIndex(col, row); }
    static cBlock& Cell(int col, int row) { return Stage.BlockMap.Cell(Index(col, row)); }
    static cBlock& SetBlock(int col, int row, int type) {
        return SetCellHitType(col, row, static_cast<std::int8_t>(type));
    }
    static void SetBlocks(const std::vector<BlockAt>& blocks) {
        for (const BlockAt& b : blocks) SetBlock(b.col, b.row, b.type);
    }

    // An actor whose box is w × h at scale 1, grown `giant` times; the sprite is the box.
    static void Shape(cActorBase& a, int op, int fly, int w, int h, int giant = 1) {
        a.Init(1, op, 0, 0, nullptr, 0, 0, 0, w, h, w, h, 1, fly, 0);
        a.m_Chara.nGiant = static_cast<std::int8_t>(giant);
        a.m_nBoxW = w * giant;
        a.m_nBoxH = h * giant;
    }
    static void PutAt(cActorBase& a, double x, double y) {
        a.m_dX = x;
        a.m_dY = y;
        a.m_dRight = x + a.m_nBoxW - 1;
        a.m_dBottom = y + a.m_nBoxH - 1;
    }

    ScrollAxis m_axisX;
    ScrollAxis m_axisY;
};

using SideFn = int (*)(cActorBase&);

// ---- Push out of a block ----

TEST_F(BlockCollisionTest, EachSidePushesTheBoxOutToTheBlockBoundary) {
    enum Axis { kX, kY };
    struct Case {
        const char* name;
        SideFn side;
        Axis axis;
        double x, y;
        int col, row;
        double expX, expY;
        std::int32_t cLeft, cRight, cUp, cDown, wallSide;
    };
    // Box 16 × 24. Every push moves by whole dots, so the part below one dot stays.
    const Case cases[] = {
        {"left inside a block", CollideBlockLeft, kX, 100.25, 100, 3, 3, 128.25, 100, 1, 0, 0, 0,
         0},
        {"left on a boundary moves a whole block", CollideBlockLeft, kX, 96.5, 100, 3, 3, 128.5,
         100, 1, 0, 0, 0, 0},
        {"right inside a block", CollideBlockRight, kX, 100.5, 100, 3, 3, 80.5, 100, 0, 1, 0, 0, 1},
        {"right one dot into a block moves one dot", CollideBlockRight, kX, 81.75, 100, 3, 3, 80.75,
         100, 0, 1, 0, 0, 1},
        {"top inside a block", CollideBlockUp, kY, 100, 70.75, 3, 2, 100, 96.75, 0, 0, 1, 0, -1},
        {"top on a boundary moves a whole block", CollideBlockUp, kY, 100, 64.5, 3, 2, 100, 96.5, 0,
         0, 1, 0, -1},
        {"bottom on the block's last row moves a whole block", CollideBlockDown, kY, 100, 72.5, 3,
         2, 100, 40.5, 0, 0, 0, 1, -1},
        {"bottom on the block's first row moves one dot", CollideBlockDown, kY, 100, 41.25, 3, 2,
         100, 40.25, 0, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBlock(c.col, c.row, kHitSolid);
        cCharaActor a;
        Shape(a, kComputer, kWalk, 16, 24);
        PutAt(a, c.x, c.y);
        a.m_dVX = -3;
        a.m_dVY = 2;  // moving down: the top is pushed all the same
        a.m_dMoveVX = -1;
        a.m_dMoveVY = 1;

        EXPECT_EQ(c.side(a), kCollideOk);
        EXPECT_EQ(a.m_dX, c.expX);
        EXPECT_EQ(a.m_dY, c.expY);
        EXPECT_EQ(a.m_dRight, c.expX + 15);
        EXPECT_EQ(a.m_dBottom, c.expY + 23);
        EXPECT_EQ(a.m_bContactLeft, c.cLeft);
        EXPECT_EQ(a.m_bContactRight, c.cRight);
        EXPECT_EQ(a.m_bContactUp, c.cUp);
        EXPECT_EQ(a.m_bContactDown, c.cDown);
        EXPECT_EQ(a.m_nWallSide, c.wallSide);
        // A side stops the movement velocity of its axis; the horizontal speed stays.
        EXPECT_EQ(a.m_dVX, -3);
        EXPECT_EQ(a.m_dMoveVX, c.axis == kX ? 0 : -1);
        EXPECT_EQ(a.m_dVY, c.axis == kY ? 0 : 2);
        EXPECT_EQ(a.m_dMoveVY, c.axis == kY ? 0 : 1);
        SetBlock(c.col, c.row, kHitNone);
    }
}

TEST_F(BlockCollisionTest, WalkingIntoAWallAsksForAGroundTurn) {
    // A wall on the side the actor faces asks for the turn; one behind it (pushed back into
    // it, say) does not.
    struct Case {
        int (*side)(cActorBase&);
        double x;
        int col;
        std::int32_t facingRight;
        std::int32_t turn;
    };
    const Case cases[] = {
        {CollideBlockLeft, 100.25, 3, 0, 1},
        {CollideBlockLeft, 100.25, 3, 1, 0},
        {CollideBlockRight, 100.5, 3, 1, 1},
        {CollideBlockRight, 100.5, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SetBlock(c.col, 3, kHitSolid);
        cCharaActor a;
        Shape(a, kComputer, kWalk, 16, 24);
        PutAt(a, c.x, 100);
        a.m_bFacingRight = c.facingRight;
        EXPECT_EQ(c.side(a), kCollideOk);
        EXPECT_EQ(a.m_bWallTurn, c.turn) << c.facingRight;
        SetBlock(c.col, 3, kHitNone);
    }
}

// ---- Edge samples ----

TEST_F(BlockCollisionTest, EdgeSamplesChooseTheMostSolidCell) {
    struct Case {
        const char* name;
        int giant;
        int w, h;  // at scale 1
        int x1, y1, x2, y2;
        std::vector<BlockAt> blocks;
        int expCol, expRow;  // -1: cell 0
    };
    const Case cases[] = {
        // Vertical edges in column 3.
        {"normal size: a block between the two ends is missed",
         1,
         16,
         80,
         100,
         96,
         100,
         175,
         {{3, 4, 1}},
         3,
         3},
        {"normal size: the bottom end is sampled", 1, 16, 80, 100, 96, 100, 175, {{3, 5, 1}}, 3, 5},
        {"giant 2: a third sample a scale-1 height less one further",
         2,
         16,
         40,
         100,
         96,
         100,
         175,
         {{3, 4, 1}},
         3,
         4},
        {"giant 2: the samples stop short of the bottom dot",
         2,
         16,
         40,
         100,
         113,
         100,
         192,
         {{3, 6, 1}},
         3,
         3},
        {"vertical, nothing: the top sample's cell", 1, 16, 80, 100, 96, 100, 175, {}, 3, 3},
        {"a deadly block wins over a solid one nearer the start",
         1,
         16,
         80,
         100,
         96,
         100,
         175,
         {{3, 3, 1}, {3, 5, 2}},
         3,
         5},
        {"vertical, equal types: the first sample",
         1,
         16,
         80,
         100,
         96,
         100,
         175,
         {{3, 3, 1}, {3, 5, 1}},
         3,
         3},
        {"a type beyond deadly still wins the choice",
         1,
         16,
         80,
         100,
         96,
         100,
         175,
         {{3, 3, 2}, {3, 5, 5}},
         3,
         5},
        // Horizontal edges in row 3.
        {"horizontal, nothing: the left-most sample's cell",
         1,
         40,
         16,
         120,
         100,
         159,
         100,
         {},
         3,
         3},
        {"horizontal, equal types: the sample nearer the middle of x1..x2",
         1,
         40,
         16,
         120,
         100,
         199,
         100,
         {{3, 3, 1}, {4, 3, 1}},
         4,
         3},
        {"horizontal, equal types at equal distances: the first sample",
         1,
         41,
         16,
         100,
         100,
         140,
         100,
         {{3, 3, 1}, {4, 3, 1}},
         3,
         3},
        {"giant 2: the middle sample wins among equals",
         2,
         40,
         16,
         96,
         100,
         175,
         100,
         {{3, 3, 1}, {4, 3, 1}},
         4,
         3},
        {"giant 2: equal distances go to the first sample",
         2,
         40,
         16,
         96,
         100,
         175,
         100,
         {{3, 3, 1}, {5, 3, 1}},
         3,
         3},
        {"horizontal: a deadly block wins whatever the distance",
         2,
         40,
         16,
         96,
         100,
         175,
         100,
         {{4, 3, 1}, {5, 3, 2}},
         5,
         3},
        {"neither vertical nor horizontal: cell 0",
         1,
         16,
         16,
         100,
         100,
         101,
         101,
         {{3, 3, 1}},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
        SetBlocks(c.blocks);
        cCharaActor a;
        Shape(a, kComputer, kWalk, c.w, c.h, c.giant);
        const std::int32_t expected = c.expCol < 0 ? 0 : Index(c.expCol, c.expRow);
        EXPECT_EQ(FindEdgeBlock(a, c.x1, c.y1, c.x2, c.y2), expected);
    }
}

TEST_F(BlockCollisionTest, EdgeSamplesTestTheConditionsOfTheirCells) {
    // A vertical edge from cell (3, 3), empty, to cell (3, 4), solid under a condition: the
    // far sample wins only while its condition holds, and each ask tests it once.
    cCharaActor a;
    Shape(a, kComputer, kWalk, 16, 24);
    cBlock& guarded = SetBlock(3, 4, kHitSolid);
    guarded.vecCondition.push_back(cEdCondition{});
    Stage.BlockMap.NoteCellChanged(Index(3, 4));
    for (const bool holds : {true, false}) {
        SCOPED_TRACE(holds ? "the condition holds" : "the condition fails");
        conditionsHold = holds;
        conditionTests = 0;
        EXPECT_EQ(FindEdgeBlock(a, 120, 120, 120, 143), holds ? Index(3, 4) : Index(3, 3));
        EXPECT_EQ(conditionTests, 1);
    }
}

TEST_F(BlockCollisionTest, AnEdgeAskedAgainSeesTheMapAsItNowIs) {
    // One actor asks the same edge, whose two samples fall on cells (3, 3) and (3, 4), as the
    // map changes under it: a block noted as placed, then a map built again without it.
    cCharaActor a;
    Shape(a, kComputer, kWalk, 16, 24);
    PutAt(a, 120.5, 120);
    auto edge = [&a] { return FindEdgeBlock(a, 120, 120, 120, 143); };
    EXPECT_EQ(edge(), Index(3, 3));
    EXPECT_EQ(edge(), Index(3, 3));
    SetBlock(3, 4, kHitSolid);
    EXPECT_EQ(edge(), Index(3, 4));
    ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
    EXPECT_EQ(edge(), Index(3, 3));
}

TEST_F(BlockCollisionTest, FootSamplesAreOddAndPreferTheCentre) {
    struct Case {
        const char* name;
        int giant;
        int w;  // at scale 1
        double x;
        std::vector<BlockAt> blocks;  // row 3
        int expCol;
    };
    const Case cases[] = {
        // Width 64 at 100: samples 100, 132, 163 (columns 3, 4, 5), centre 131.
        {"three samples: the middle wins among equals",
         1,
         64,
         100,
         {{3, 3, 1}, {4, 3, 1}, {5, 3, 1}},
         4},
        {"the ends only: the left one, nearer the centre", 1, 64, 100, {{3, 3, 1}, {5, 3, 1}}, 3},
        {"a deadly block wins whatever the distance", 1, 64, 100, {{4, 3, 1}, {5, 3, 2}}, 5},
        {"nothing under the feet: the middle sample's cell", 1, 64, 100, {}, 4},
        // Width 64 at 96: left + 2 steps is 160 (column 5) but the right edge is 159.
        {"the last sample is the right edge, not a step past it", 1, 64, 96, {{5, 3, 2}}, 4},
        // Giant 2, width 160 at 96: samples 96, 176, 255 (columns 3, 5, 7), centre 175.
        {"giant 2 takes three samples and passes over a column", 2, 80, 96, {{4, 3, 1}}, 5},
        // Giant 3, width 162 at 96: samples 96, 136, 176, 216, 257.
        {"giant 3 takes five samples", 3, 54, 96, {{4, 3, 1}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
        SetBlocks(c.blocks);
        cCharaActor a;
        Shape(a, kPlayer, kWalk, c.w, 24, c.giant);
        PutAt(a, c.x, 123 - (a.m_nBoxH - 1));  // bottom 123: row 3
        EXPECT_EQ(FindFootBlock(a), Index(c.expCol, 3));
    }
}

// ---- Which blocks exist for whom ----

TEST_F(BlockCollisionTest, ExemptGroupPassesAndOthersLand) {
    struct Case {
        int group;
        bool lands;
    };
    const Case cases[] = {{3, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        cBlock& floor = SetBlock(3, 4, kHitSolid);
        floor.nExemptSide = 3;
        Stage.BlockMap.NoteCellChanged(Index(3, 4));
        cCharaActor a;
        Shape(a, kComputer, kWalk, 16, 24);
        a.m_nGroup = c.group;
        PutAt(a, 100, 110);  // bottom 133: row 4
        EXPECT_EQ(CollideBlockDown(a), kCollideOk);
        EXPECT_EQ(a.m_bContactDown, c.lands ? 1 : 0);
        EXPECT_EQ(a.m_dY, c.lands ? 110 - 6 : 110);
        EXPECT_EQ(a.m_nJumpCount, c.lands ? 0 : 1);
    }
}

TEST_F(BlockCollisionTest, LatchedBlockStaysSolidAfterItsConditionsFail) {
    struct Case {
        const char* name;
        int latchOption;
        bool solidAfter;
    };
    const Case cases[] = {
        {"latch option on", 1, true},
        {"latch option off", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
        cBlock& wall = SetBlock(3, 3, kHitSolid);
        wall.vecCondition.push_back(cEdCondition{});
        wall.bCondLatch = static_cast<std::int8_t>(c.latchOption);
        Stage.BlockMap.NoteCellChanged(Index(3, 3));
        cCharaActor a;
        Shape(a, kComputer, kWalk, 16, 24);

        conditionsHold = true;
        PutAt(a, 120.5, 100);
        EXPECT_EQ(CollideBlockLeft(a), kCollideOk);
        EXPECT_EQ(a.m_dX, 128.5);

        conditionsHold = false;
        PutAt(a, 120.5, 100);
        a.m_bContactLeft = 0;
        EXPECT_EQ(CollideBlockLeft(a), kCollideOk);
        EXPECT_EQ(a.m_dX, c.solidAfter ? 128.5 : 120.5);
        EXPECT_EQ(a.m_bContactLeft, c.solidAfter ? 1 : 0);
    }
}

// ---- Landing and the air ----

TEST_F(BlockCollisionTest, LandingResetsTheJumpStateAndPicksTheStandBlock) {
    // Width 64 at 100 over columns 3..5: the bottom edge looks at columns 3 and 5 (the left
    // is nearer its middle), the feet at 3, 4 and 5 (the middle wins).
    struct Case {
        const char* name;
        int op;
        std::int32_t hitCeilingAfter;
        int standCol;
    };
    const Case cases[] = {
        {"computer: edge cell, ceiling flag cleared", kComputer, 0, 3},
        {"player: foot cell, ceiling flag kept", kPlayer, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBlocks({{3, 4, 1}, {4, 4, 1}, {5, 4, 1}});
        cCharaActor a;
        Shape(a, c.op, kWalk, 64, 24);
        PutAt(a, 100, 110.5);  // bottom 133.5: row 4, 6 dots in
        a.m_dVY = 3;
        a.m_dMoveVY = 1;
        a.m_nJumpCount = 5;
        a.m_bFalling = a.m_bJumping = a.m_bAirborne = a.m_bKnocked = a.m_bHitCeiling = 1;

        EXPECT_EQ(CollideBlockDown(a), kCollideOk);
        EXPECT_EQ(a.m_dY, 104.5);
        EXPECT_EQ(a.m_dBottom, 127.5);
        EXPECT_EQ(a.m_dVY, 0);
        EXPECT_EQ(a.m_dMoveVY, 0);
        EXPECT_EQ(a.m_bContactDown, 1);
        EXPECT_EQ(a.m_nJumpCount, 0);
        EXPECT_EQ(a.m_bFalling, 0);
        EXPECT_EQ(a.m_bJumping, 0);
        EXPECT_EQ(a.m_bAirborne, 0);
        EXPECT_EQ(a.m_bKnocked, 0);
        EXPECT_EQ(a.m_bHitCeiling, c.hitCeilingAfter);
        EXPECT_EQ(a.m_pStandBlock, &Cell(c.standCol, 4));
        EXPECT_EQ(a.m_pLastBlock, &Cell(c.standCol, 4));
    }
}

TEST_F(BlockCollisionTest, AirLimitSetsFallingOnTheTickItIsReached) {
    const int limit = EdStageWork.speed.nSubSteps8;
    ASSERT_EQ(limit, 16);
    struct Case {
        const char* name;
        int op;
        std::int32_t riding;
        std::int32_t falling;
    };
    const Case cases[] = {
        {"computer", kComputer, 0, 1},
        {"computer riding", kComputer, 1, 1},
        {"player", kPlayer, 0, 1},
        {"player carried by a block character", kPlayer, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCharaActor a;
        Shape(a, c.op, kWalk, 16, 24);
        PutAt(a, 100, 100);
        a.m_bRiding = c.riding;
        a.m_pStandBlock = &Cell(0, 0);
        for (int tick = 1; tick < limit; ++tick) ASSERT_EQ(CollideBlockDown(a), kCollideOk);
        EXPECT_EQ(a.m_nJumpCount, limit - 1);
        EXPECT_EQ(a.m_bFalling, 0);
        EXPECT_EQ(a.m_pStandBlock, nullptr);
        EXPECT_EQ(CollideBlockDown(a), kCollideOk);
        EXPECT_EQ(a.m_nJumpCount, limit);
        EXPECT_EQ(a.m_bFalling, c.falling);
        EXPECT_EQ(a.m_dY, 100);
    }
    // A very long time in the air does not wrap the count back to the ground's 0.
    cCharaActor a;
    Shape(a, kComputer, kWalk, 16, 24);
    PutAt(a, 100, 100);
    a.m_nJumpCount = INT32_MAX;
    CollideBlockDown(a);
    EXPECT_EQ(a.m_nJumpCount, INT32_MAX);
}

TEST_F(BlockCollisionTest, LandingWhileRisingOnlyWhenFlyingOrAllowed) {
    struct Case {
        const char* name;
        int op;
        int fly;
        int type;
        double vy;
        std::int32_t allowRising;
        bool lands;
    };
    const Case cases[] = {
        {"rising walker", kComputer, kWalk, kHitSolid, -1, 0, false},
        {"rising walker on a deadly floor", kComputer, kWalk, kHitDeadly, -1, 0, false},
        {"rising walker, setting on", kComputer, kWalk, kHitSolid, -1, 1, true},
        {"rising player, setting on", kPlayer, kWalk, kHitSolid, -1, 1, true},
        {"rising flyer", kComputer, kFlyHit, kHitSolid, -1, 0, true},
        {"falling walker", kComputer, kWalk, kHitSolid, 1, 0, true},
        {"still walker", kComputer, kWalk, kHitSolid, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdSystem.bCompat677 = c.allowRising;
        SetBlock(3, 4, c.type);
        cCharaActor a;
        Shape(a, c.op, c.fly, 16, 24);
        PutAt(a, 100, 110);  // bottom 133: row 4
        a.m_dVY = c.vy;
        a.m_nJumpCount = 3;
        EXPECT_EQ(CollideBlockDown(a), kCollideOk);
        EXPECT_EQ(a.m_dY, c.lands ? 104 : 110);
        EXPECT_EQ(a.m_bContactDown, c.lands ? 1 : 0);
        EXPECT_EQ(a.m_dVY, c.lands ? 0 : c.vy);
        // A refused landing is no time in the air either.
        EXPECT_EQ(a.m_nJumpCount, c.lands ? 0 : 3);
        EXPECT_EQ(a.m_pStandBlock, &Cell(3, 4));
    }
}

TEST_F(BlockCollisionTest, CeilingStopsARisingWalkerAtTheNextBoundary) {
    SetBlock(3, 2, kHitSolid);
    cCharaActor a;
    Shape(a, kComputer, kWalk, 16, 24);
    PutAt(a, 100, 80.5);  // top in row 2, bottom 103.5 in empty row 3
    a.m_dVY = -4;
    a.m_dMoveVY = -1;
    a.m_nJumpCount = 2;

    EXPECT_EQ(CollideBlocksY(a), kCollideOk);
    EXPECT_EQ(a.m_dY, 96.5);
    EXPECT_EQ(a.m_dBottom, 119.5);
    EXPECT_EQ(a.m_dVY, 0);
    EXPECT_EQ(a.m_dMoveVY, 0);
    EXPECT_EQ(a.m_bContactUp, 1);
    EXPECT_EQ(a.m_bHitCeiling, 1);
    EXPECT_EQ(a.m_bAirborne, 1);
    EXPECT_EQ(a.m_bJumping, 1);
    // Then the bottom, with nothing under it: one more tick in the air.
    EXPECT_EQ(a.m_bContactDown, 0);
    EXPECT_EQ(a.m_nJumpCount, 3);
    EXPECT_EQ(a.m_pStandBlock, nullptr);
}

// ---- Deadly blocks and flyers ----

TEST_F(BlockCollisionTest, DeadlyBlocksAndDyingFlyersOnEverySide) {
    struct Case {
        const char* name;
        int op;
        int fly;
        int type;
        int result;
        bool pushed;
    };
    const Case cases[] = {
        {"computer meets a deadly block as a wall", kComputer, kWalk, kHitDeadly, kCollideOk, true},
        {"player dies on a deadly block", kPlayer, kWalk, kHitDeadly, kCollideDeath, false},
        {"player stopped by a solid block", kPlayer, kWalk, kHitSolid, kCollideOk, true},
        {"computer flyer dying on blocks", kComputer, kFlyDie, kHitSolid, kCollideDeath, false},
        {"player flyer dying on blocks", kPlayer, kFlyDie, kHitSolid, kCollideDeath, false},
        {"computer flyer against blocks, deadly block", kComputer, kFlyHit, kHitDeadly, kCollideOk,
         true},
        {"a type beyond deadly is no contact", kComputer, kWalk, 3, kCollideOk, false},
        {"pass-through flyer, solid", kComputer, kFlyThrough, kHitSolid, kCollideOk, false},
        {"pass-through player, deadly", kPlayer, kFlyThrough, kHitDeadly, kCollideOk, false},
    };
    struct Side {
        const char* name;
        SideFn fn;
        double expX, expY;  // when pushed
    };
    // Box 16 × 24 at (100.25, 100) lies wholly in cell (3, 3).
    const Side sides[] = {
        {"left", CollideBlockLeft, 128.25, 100},
        {"right", CollideBlockRight, 80.25, 100},
        {"up", CollideBlockUp, 100.25, 128},
        {"down", CollideBlockDown, 100.25, 72},
    };
    for (const Case& c : cases) {
        for (const Side& s : sides) {
            SCOPED_TRACE(std::string(c.name) + ", " + s.name);
            SetBlock(3, 3, c.type);
            cCharaActor a;
            Shape(a, c.op, c.fly, 16, 24);
            PutAt(a, 100.25, 100);
            EXPECT_EQ(s.fn(a), c.result);
            EXPECT_EQ(a.m_dX, c.pushed ? s.expX : 100.25);
            EXPECT_EQ(a.m_dY, c.pushed ? s.expY : 100);
            EXPECT_EQ(a.m_bContactLeft + a.m_bContactRight + a.m_bContactUp + a.m_bContactDown,
                      c.pushed ? 1 : 0);
        }
    }
}

TEST_F(BlockCollisionTest, DeadlyFloorIsRememberedAsTheLastTouchedBlock) {
    // Deadly columns 3 and 4 under a box 64 wide at 100: the bottom edge picks column 3, the
    // feet column 4. The computer's actor lands on the edge cell; the player's dies, and the
    // recheck takes the cell under its feet.
    struct Case {
        const char* name;
        int op;
        SideFn fn;
        int result;
        int col;
    };
    const Case cases[] = {
        {"computer lands", kComputer, CollideBlockDown, kCollideOk, 3},
        {"player dies", kPlayer, CollideBlockDown, kCollideDeath, 3},
        {"player dies in the recheck", kPlayer, RecheckBlocksY, kCollideDeath, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBlocks({{3, 4, 2}, {4, 4, 2}});
        cCharaActor a;
        Shape(a, c.op, kWalk, 64, 24);
        PutAt(a, 100, 110);
        EXPECT_EQ(c.fn(a), c.result);
        EXPECT_EQ(a.m_pStandBlock, &Cell(c.col, 4));
        EXPECT_EQ(a.m_pLastBlock, &Cell(c.col, 4));
        EXPECT_EQ(a.m_bContactDown, c.result == kCollideOk ? 1 : 0);
    }
}

TEST_F(BlockCollisionTest, PassThroughFlyerIsLeftAlone) {
    // Solid blocks all around and under the box, a falling walker's state: nothing moves,
    // nothing is counted, the stand block is not even forgotten.
    SetBlocks({{2, 3, 1}, {3, 3, 1}, {4, 3, 1}, {3, 2, 1}, {3, 4, 1}});
    const SideFn ops[] = {CollideBlocksX,   CollideBlocksY,    RecheckBlocksX, RecheckBlocksY,
                          CollideBlockLeft, CollideBlockRight, CollideBlockUp, CollideBlockDown};
    cBlock* const sentinel = &Cell(0, 0);
    for (int op = 0; op < 8; ++op) {
        SCOPED_TRACE(op);
        cCharaActor a;
        Shape(a, kComputer, kFlyThrough, 16, 24);
        PutAt(a, 100.25, 100.5);
        a.m_dVY = 1;
        a.m_nJumpCount = 15;
        a.m_pStandBlock = sentinel;
        EXPECT_EQ(ops[op](a), kCollideOk);
        EXPECT_EQ(a.m_dX, 100.25);
        EXPECT_EQ(a.m_dY, 100.5);
        EXPECT_EQ(a.m_bContactLeft + a.m_bContactRight + a.m_bContactUp + a.m_bContactDown, 0);
        EXPECT_EQ(a.m_nJumpCount, 15);
        EXPECT_EQ(a.m_bFalling, 0);
        EXPECT_EQ(a.m_pStandBlock, sentinel);
        EXPECT_EQ(a.m_pLastBlock, nullptr);
        EXPECT_EQ(a.m_nWallSide, -1);
    }
}

// ---- Order of the sides ----

TEST_F(BlockCollisionTest, SidesAreTestedTowardTheMotionFirst) {
    // A corridor (solid columns 3 and 5 around a box 48 wide at 120.5) and a shaft (solid
    // rows 3 and 5 around a box 48 tall at 120.5): the side tested last decides where the
    // box ends, at 128.5 (pushed right or down last) or 112.5 (left or up last).
    struct Case {
        const char* name;
        SideFn fn;
        bool vertical;
        int op;
        int fly;
        double v;
        std::vector<BlockAt> blocks;
        int result;
        double expPos;
        std::int32_t firstContact, secondContact;  // left/up, right/down
    };
    const std::vector<BlockAt> corridor = {{3, 3, 1}, {5, 3, 1}};
    const std::vector<BlockAt> shaft = {{3, 3, 1}, {3, 5, 1}};
    const Case cases[] = {
        {"moving right: right then left", CollideBlocksX, false, kComputer, kWalk, 1, corridor,
         kCollideOk, 128.5, 1, 1},
        {"moving left: left then right", CollideBlocksX, false, kComputer, kWalk, -1, corridor,
         kCollideOk, 112.5, 1, 1},
        {"standing: left then right", CollideBlocksX, false, kComputer, kWalk, 0, corridor,
         kCollideOk, 112.5, 1, 1},
        {"flyer against blocks: right first whatever its motion", CollideBlocksX, false, kComputer,
         kFlyHit, -1, corridor, kCollideOk, 128.5, 1, 1},
        {"recheck: right first whatever the motion", RecheckBlocksX, false, kComputer, kWalk, -1,
         corridor, kCollideOk, 128.5, 1, 1},
        {"a deadly side ends the test",
         CollideBlocksX,
         false,
         kPlayer,
         kWalk,
         -1,
         {{3, 3, 2}, {5, 3, 1}},
         kCollideDeath,
         120.5,
         0,
         0},
        {"moving down: bottom then top", CollideBlocksY, true, kComputer, kWalk, 1, shaft,
         kCollideOk, 128.5, 1, 1},
        // The ceiling stops the rise, so the bottom then lands it.
        {"moving up: top then bottom", CollideBlocksY, true, kComputer, kWalk, -1, shaft,
         kCollideOk, 112.5, 1, 1},
        {"still: top then bottom", CollideBlocksY, true, kComputer, kWalk, 0, shaft, kCollideOk,
         112.5, 1, 1},
        {"flyer against blocks: bottom first whatever its motion", CollideBlocksY, true, kComputer,
         kFlyHit, -1, shaft, kCollideOk, 128.5, 1, 1},
        {"recheck: bottom, then top", RecheckBlocksY, true, kComputer, kWalk, 1, shaft, kCollideOk,
         128.5, 1, 1},
        {"recheck: a refused landing ends it before the top", RecheckBlocksY, true, kComputer,
         kWalk, -1, shaft, kCollideOk, 120.5, 0, 0},
        {"a deadly ceiling ends the test",
         CollideBlocksY,
         true,
         kPlayer,
         kWalk,
         -1,
         {{3, 3, 2}, {3, 5, 1}},
         kCollideDeath,
         120.5,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
        SetBlocks(c.blocks);
        cCharaActor a;
        if (c.vertical) {
            Shape(a, c.op, c.fly, 16, 48);
            PutAt(a, 100, 120.5);
            a.m_dVY = c.v;
        } else {
            Shape(a, c.op, c.fly, 48, 24);
            PutAt(a, 120.5, 100);
            a.m_dVX = c.v;
        }
        a.m_pStandBlock = &Cell(0, 0);
        EXPECT_EQ(c.fn(a), c.result);
        EXPECT_EQ(c.vertical ? a.m_dY : a.m_dX, c.expPos);
        EXPECT_EQ(c.vertical ? a.m_bContactUp : a.m_bContactLeft, c.firstContact);
        EXPECT_EQ(c.vertical ? a.m_bContactDown : a.m_bContactRight, c.secondContact);
        // Only the tick's collision forgets the stand block first; the recheck keeps it.
        if (c.fn == CollideBlocksY && c.secondContact == 0) {
            EXPECT_EQ(a.m_pStandBlock, nullptr);
        }
        if (c.fn == RecheckBlocksY && c.secondContact == 0) {
            EXPECT_EQ(a.m_pStandBlock, &Cell(0, 0));
        }
    }
}

TEST_F(BlockCollisionTest, RecheckDoesNotCountTimeInTheAir) {
    cCharaActor a;
    Shape(a, kComputer, kWalk, 16, 24);
    PutAt(a, 100, 100);
    a.m_nJumpCount = 15;
    a.m_pStandBlock = &Cell(0, 0);
    EXPECT_EQ(RecheckBlocksY(a), kCollideOk);
    EXPECT_EQ(a.m_nJumpCount, 15);
    EXPECT_EQ(a.m_bFalling, 0);
    EXPECT_EQ(a.m_pStandBlock, &Cell(0, 0));
}

// ---- Both axes against their sides ----

// What both axes and the rechecks do, told by the sides one after another as the comments of
// block_collision.h order them: the answer whatever shortcut the axes take.
int SidesX(cActorBase& a, bool recheck) {
    const bool rightFirst = recheck || (a.m_bFlying && a.m_nBlockMode == 1) || a.m_dVX > 0;
    if ((rightFirst ? CollideBlockRight : CollideBlockLeft)(a) == kCollideDeath)
        return kCollideDeath;
    return (rightFirst ? CollideBlockLeft : CollideBlockRight)(a);
}
int SidesY(cActorBase& a) {
    if (a.m_bFlying && a.m_nBlockMode == 0) return kCollideOk;
    a.m_pStandBlock = nullptr;
    const bool downFirst = (a.m_bFlying && a.m_nBlockMode == 1) || a.m_dVY > 0;
    if ((downFirst ? CollideBlockDown : CollideBlockUp)(a) == kCollideDeath) return kCollideDeath;
    return (downFirst ? CollideBlockUp : CollideBlockDown)(a);
}

enum class Axis { kX, kY, kRecheckX, kRecheckY, kBothRechecks };

// The actor's state as the block collision leaves it.
std::vector<double> CollisionState(const cActorBase& a) {
    return std::vector<double>{a.m_dX,
                               a.m_dY,
                               a.m_dRight,
                               a.m_dBottom,
                               a.m_dVX,
                               a.m_dVY,
                               a.m_dMoveVX,
                               a.m_dMoveVY,
                               double(a.m_bContactLeft),
                               double(a.m_bContactRight),
                               double(a.m_bContactUp),
                               double(a.m_bContactDown),
                               double(a.m_nWallSide),
                               double(a.m_bWallTurn),
                               double(a.m_nJumpCount),
                               double(a.m_bFalling),
                               double(a.m_bJumping),
                               double(a.m_bAirborne),
                               double(a.m_bHitCeiling),
                               double(Stage.BlockMap.IndexOf(a.m_pStandBlock)),
                               double(Stage.BlockMap.IndexOf(a.m_pLastBlock))};
}

// Runs the axis on `tested` and its sides on `sides` (two actors made alike) and expects the
// same answer and the same state of both. The recheck's bottom acts on a solid or deadly cell
// only (its other tests cover that): on such a cell the recheck is not compared. Both rechecks
// at once are compared with the one and then the other.
void ExpectAxisDoesWhatItsSidesDo(Axis axis, cActorBase& tested, cActorBase& sides) {
    int expected = kCollideOk;
    int got = kCollideOk;
    switch (axis) {
        case Axis::kBothRechecks:
            RecheckBlocks(tested);
            RecheckBlocksX(sides);
            RecheckBlocksY(sides);
            break;
        case Axis::kX:
            got = CollideBlocksX(tested);
            expected = SidesX(sides, false);
            break;
        case Axis::kY:
            got = CollideBlocksY(tested);
            expected = SidesY(sides);
            break;
        case Axis::kRecheckX:
            got = RecheckBlocksX(tested);
            expected = SidesX(sides, true);
            break;
        case Axis::kRecheckY: {
            const std::int32_t bottom = FindEdgeBlock(
                sides, plat::TruncToInt(sides.m_dX), plat::TruncToInt(sides.m_dBottom),
                plat::TruncToInt(sides.m_dRight), plat::TruncToInt(sides.m_dBottom));
            const std::int8_t type = Stage.BlockMap.HitType(bottom, sides.m_nGroup);
            if (type == kHitSolid || type == kHitDeadly) return;
            got = RecheckBlocksY(tested);
            expected = CollideBlockUp(sides);
            break;
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(CollisionState(tested), CollisionState(sides));
}

constexpr Axis kAxes[] = {Axis::kX, Axis::kY, Axis::kRecheckX, Axis::kRecheckY,
                          Axis::kBothRechecks};

TEST_F(BlockCollisionTest, BothAxesAndTheRechecksDoWhatTheirSidesDo) {
    // Random boxes among random cells (empty, solid, deadly, solid under a condition that
    // holds or fails, solid but for group 3): each axis and each recheck leaves the actor
    // exactly as its sides in order do. Nearly every box whose corners lie on empty cells is
    // answered without its sides; a box that touches anything, a grown one, or one whose size
    // at scale 1 differs from its box, is not.
    std::mt19937 rng(20261213);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const double fractions[] = {0, 0.25, 0.5, 0.999};
    for (int n = 0; n < 1500; ++n) {
        ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
        conditionsHold = pick(2) == 0;
        for (int col = 1; col < 10; ++col) {
            for (int row = 1; row < 9; ++row) {
                const int roll = pick(20);
                if (roll < 11) continue;
                cBlock& cell = SetBlock(col, row, roll < 16 ? kHitSolid : kHitDeadly);
                if (roll == 18) cell.vecCondition.push_back(cEdCondition{});
                if (roll == 19) cell.nExemptSide = 3;
                Stage.BlockMap.NoteCellChanged(Index(col, row));
            }
        }
        const int op = pick(2) == 0 ? kPlayer : kComputer;
        const int fly = pick(4);
        const int w = 1 + pick(48);
        const int h = 1 + pick(48);
        const int giant = pick(5) == 0 ? 2 : 1;
        // A box resized apart from its size at scale 1.
        const int widen = pick(6) == 0 ? pick(81) - 40 : 0;
        const int heighten = pick(6) == 0 ? pick(81) - 40 : 0;
        // A grown record whose box was not grown with it samples past its box.
        const bool ungrown = giant > 1 && pick(2) == 0;
        const double x = 40 + pick(220) + fractions[pick(4)];
        const double y = 40 + pick(180) + fractions[pick(4)];
        const double vx = pick(3) - 1;
        const double vy = pick(3) - 1;
        const int group = pick(2) == 0 ? 0 : 3;
        const int jumps = pick(2) == 0 ? 0 : 15;
        const int riding = pick(2);
        auto make = [&](cActorBase& a) {
            Shape(a, op, fly, w, h, giant);
            if (ungrown) {
                a.m_nBoxW = w;
                a.m_nBoxH = h;
            }
            a.m_nBoxW = std::max(1, a.m_nBoxW + widen);
            a.m_nBoxH = std::max(1, a.m_nBoxH + heighten);
            PutAt(a, x, y);
            a.m_dVX = vx;
            a.m_dVY = vy;
            a.m_nGroup = group;
            a.m_nJumpCount = jumps;
            a.m_bRiding = riding;
            a.m_pStandBlock = &Cell(0, 0);
        };
        for (const Axis axis : kAxes) {
            SCOPED_TRACE(::testing::Message()
                         << "case " << n << ", test " << static_cast<int>(axis) << ": box " << w
                         << "x" << h << " giant " << giant << (ungrown ? " ungrown" : "")
                         << " resized by " << widen << "," << heighten << " at " << x << "," << y
                         << " flight " << fly << " operator " << op);
            cCharaActor tested;
            cCharaActor sides;
            make(tested);
            make(sides);
            ExpectAxisDoesWhatItsSidesDo(axis, tested, sides);
        }
        if (HasFailure()) break;
    }
}

TEST_F(BlockCollisionTest, AnActorTestedAgainSeesTheMapAndItsGroupAsTheyNowAre) {
    // One actor is tested again and again while its box moves a few dots at a time, the cells
    // around it change, the map is built anew, its group changes and its size at scale 1 or
    // its giant size change under a box that stays where it is: each test still does what its
    // sides do on an actor that has never been tested, whatever the actor remembers of the
    // tests before.
    std::mt19937 rng(20261214);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    cCharaActor kept;
    double x = 100;
    double y = 100;
    int group = 0;
    // The size at scale 1 and the giant size; the box itself stays 32 x 24.
    struct Size {
        int w, h, giant;
    };
    const Size sizes[] = {{32, 24, 1}, {40, 24, 1}, {32, 30, 1}, {32, 24, 2}};
    Size size = sizes[0];
    for (int n = 0; n < 6000; ++n) {
        std::string step;
        switch (pick(10)) {
            case 0: {
                const int col = 1 + pick(8);
                const int row = 1 + pick(7);
                const int roll = pick(4);
                cBlock& cell = SetBlock(col, row,
                                        roll == 0   ? kHitNone
                                        : roll == 1 ? kHitDeadly
                                                    : kHitSolid);
                cell.nExemptSide = roll == 3 ? 3 : kNoExemptGroup;
                Stage.BlockMap.NoteCellChanged(Index(col, row));
                step = "cell " + std::to_string(col) + "," + std::to_string(row) + " set to " +
                       std::to_string(roll);
                break;
            }
            case 1: {
                // A new map of a stage with solid blocks of its own, which no note announces.
                cEdStage stage;
                stage.nWidth = 20;
                stage.nHeight = 10;
                for (int k = pick(6); k > 0; --k) {
                    cEdBlock block;
                    block.nPlaceX = static_cast<std::int16_t>(1 + pick(8) - kMapMarginBlocks);
                    block.nPlaceY = static_cast<std::int16_t>(1 + pick(7) - kMapMarginBlocks);
                    stage.vecBlock.push_back(block);
                }
                ASSERT_TRUE(Stage.BlockMap.Build(stage));
                step = "map built anew";
                break;
            }
            case 2:
                group = 3 - group;
                step = "group " + std::to_string(group);
                break;
            case 3:
                size = sizes[pick(4)];
                step = "size " + std::to_string(size.w) + "x" + std::to_string(size.h) + " giant " +
                       std::to_string(size.giant);
                break;
            default:
                x = std::clamp(x + pick(13) - 6 + 0.25 * pick(4), 40.0, 220.0);
                y = std::clamp(y + pick(13) - 6 + 0.25 * pick(4), 40.0, 180.0);
                step = "moved";
                break;
        }
        const Axis axis = kAxes[pick(5)];
        const double vx = pick(3) - 1;
        const double vy = pick(3) - 1;
        // Everything the tests read or write, as a new actor has it.
        auto make = [&](cActorBase& a) {
            Shape(a, kComputer, kWalk, size.w, size.h, size.giant);
            a.m_nBoxW = 32;
            a.m_nBoxH = 24;
            PutAt(a, x, y);
            a.m_dVX = vx;
            a.m_dVY = vy;
            a.m_dMoveVX = a.m_dMoveVY = 0;
            a.m_nGroup = group;
            a.m_bContactLeft = a.m_bContactRight = a.m_bContactUp = a.m_bContactDown = 0;
            a.m_nWallSide = -1;
            a.m_bWallTurn = 0;
            a.m_nJumpCount = 0;
            a.m_bFalling = a.m_bJumping = a.m_bAirborne = a.m_bHitCeiling = 0;
            a.m_pStandBlock = &Cell(0, 0);
            a.m_pLastBlock = nullptr;
        };
        SCOPED_TRACE(::testing::Message() << "step " << n << " (" << step << "), test "
                                          << static_cast<int>(axis) << " at " << x << "," << y);
        cCharaActor sides;
        make(kept);
        make(sides);
        ExpectAxisDoesWhatItsSidesDo(axis, kept, sides);
        if (HasFailure()) break;
    }
}

TEST_F(BlockCollisionTest, AnOpenBoxIsAskedAgainWhenWhatDecidedItChanged) {
    // A box whose corners all lie in one open cell is tested once, so that the actor keeps it
    // as open; then its size at scale 1, its giant size, its group or the map changes (the box
    // itself staying put, moving a dot within its cells, or falling a dot onto the solid row
    // below, where it lands with its head back in the open cell), and each test must do what
    // its sides do on an actor that has never been tested. The cells just past the box are solid,
    // so that samples spread by a larger size meet them; the open cell is solid for all but
    // group 3.
    struct Change {
        const char* name;
        int baseW, baseH, giant, group;
        bool mapChanged;
    };
    const Change changes[] = {
        {"nothing", 32, 24, 1, 3, false},           {"wider at scale 1", 40, 24, 1, 3, false},
        {"taller at scale 1", 32, 30, 1, 3, false}, {"grown", 32, 24, 2, 3, false},
        {"another group", 32, 24, 1, 0, false},     {"the map changed", 32, 24, 1, 3, true},
    };
    const double moves[][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (const Change& change : changes) {
        for (const auto& move : moves) {
            for (const Axis axis : kAxes) {
                SCOPED_TRACE(::testing::Message()
                             << change.name << ", moved " << move[0] << "," << move[1] << ", test "
                             << static_cast<int>(axis));
                ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
                SetBlock(2, 2, kHitSolid).nExemptSide = 3;
                SetBlocks({{3, 2, kHitSolid}, {2, 3, kHitSolid}});
                Stage.BlockMap.NoteCellChanged(Index(2, 2));
                auto make = [&](cActorBase& a, int baseW, int baseH, int giant, int group,
                                double dx, double dy) {
                    Shape(a, kComputer, kWalk, baseW, baseH, giant);
                    a.m_nBoxW = 32;
                    a.m_nBoxH = 24;
                    PutAt(a, 64 + dx, 72 + dy);
                    // Moved down: falling, so that the box lands on the row below.
                    a.m_dVY = dy;
                    a.m_nGroup = group;
                    a.m_pStandBlock = &Cell(0, 0);
                };
                cCharaActor kept;
                make(kept, 32, 24, 1, 3, 0, 0);
                // Open: nothing happens, and the actor keeps the box.
                ASSERT_EQ(CollideBlocksX(kept), kCollideOk);
                ASSERT_EQ(kept.m_dX, 64);
                if (change.mapChanged) {
                    SetBlock(2, 2, kHitDeadly).nExemptSide = kNoExemptGroup;
                    Stage.BlockMap.NoteCellChanged(Index(2, 2));
                }
                cCharaActor sides;
                make(kept, change.baseW, change.baseH, change.giant, change.group, move[0],
                     move[1]);
                make(sides, change.baseW, change.baseH, change.giant, change.group, move[0],
                     move[1]);
                ExpectAxisDoesWhatItsSidesDo(axis, kept, sides);
            }
        }
    }
}

// Everything a character's motion of a tick reads or writes, as bits: the step's state and
// what the contacts write.
std::vector<std::uint64_t> MotionState(const cCharaActor& a) {
    std::vector<std::uint64_t> state = StepState(a);
    for (const std::int32_t v :
         {a.m_bContactLeft, a.m_bContactRight, a.m_bContactUp, a.m_bContactDown, a.m_nWallSide,
          a.m_bWallTurn, a.m_nJumpCount, a.m_bFalling, a.m_bJumping, a.m_bAirborne, a.m_bHitCeiling,
          a.m_bKnocked, Stage.BlockMap.IndexOf(a.m_pStandBlock),
          Stage.BlockMap.IndexOf(a.m_pLastBlock)})
        state.push_back(static_cast<std::uint32_t>(v));
    return state;
}

TEST_F(BlockCollisionTest, ACharacterMovesThroughBlocksAsItsStepsAndContactsDo) {
    // One character moves tick after tick among random cells, so that it mostly keeps an open
    // box from the ticks before and its motion answers most contacts from it. Between ticks its
    // velocity, knock-back, movement, place, group, box, hit boxes, size at scale 1, giant size,
    // flight, the scroll limits, the edges and cells that follow its place, and the cells around it
    // change at random (each cell's change noted, or the map built anew). Each tick the character
    // must end as a twin of it ends that runs its steps and contacts one after another, starting
    // each tick without an open box: the same flags and the same state, also in the ticks whose
    // change the open box must not outlive. The turn goes on with the block characters (now
    // and then one near it, or contact flags left up) and the rechecks, which the character
    // leaves out when its motion allows, and its twin never does: the same result and state.
    EdSystem.bCompat677 = 0;
    std::mt19937 rng(20261216);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const double fractions[] = {0, 0.25, 0.5, 0.999};
    const double speeds[] = {0, 0, 0, -0.0, 0.3, -0.3, 1.75, -1.75, 12, -12, 40, -40};
    auto cellNear = [&](const cActorBase& a, int& col, int& row) {
        col = std::clamp(plat::TruncToInt(a.m_dX) / 32 + pick(5) - 2, 1, 38);
        row = std::clamp(plat::TruncToInt(a.m_dY) / 32 + pick(5) - 2, 1, 28);
    };
    auto placeAnew = [&](cCharaActor& a, double x, double y) {
        PutAt(a, x, y);
        a.OnMovedX();
        a.OnMovedY();
    };
    // A floor under most of the map, so that walkers stand and land, with a gap to fall out by.
    auto floor = [&] {
        for (int col = 1; col < 33; ++col) SetBlock(col, 20, kHitSolid);
    };
    floor();
    cCharaActor moved;
    cCharaActor stepped;
    for (cCharaActor* a : {&moved, &stepped}) {
        Shape(*a, kComputer, kWalk, 16, 24);
        a->m_BodyBox.nOffsetX = 2;
        a->m_BodyBox.nOffsetY = 3;
        a->m_BodyBox.nWidth = 12;
        a->m_BodyBox.nHeight = 20;
        a->m_ShotBox.nOffsetX = -1;
        a->m_ShotBox.nOffsetY = 1;
        a->m_ShotBox.nWidth = 18;
        a->m_ShotBox.nHeight = 22;
        a->m_dStopDecel = 0.125;
        placeAnew(*a, 200.5, 615.75);
    }
    constexpr int kTicks = 20000;
    int opened = 0;
    int clear = 0;
    int skipped = 0;
    int heldOn = 0;
    for (int n = 0; n < kTicks; ++n) {
        std::string change = "none";
        const int roll = pick(100);
        // The same change for both.
        auto apply = [&](auto&& fn) {
            fn(moved);
            fn(stepped);
        };
        if (roll < 6) {
            int col = 0;
            int row = 0;
            cellNear(moved, col, row);
            const int kind = pick(6);
            cBlock& cell = SetBlock(col, row,
                                    kind < 2   ? kHitNone
                                    : kind < 4 ? kHitSolid
                                               : kHitDeadly);
            cell.nExemptSide = kind == 3 ? 3 : kNoExemptGroup;
            cell.vecCondition.Clear();
            if (kind == 5) cell.vecCondition.push_back(cEdCondition{});
            Stage.BlockMap.NoteCellChanged(Index(col, row));
            change = "cell " + std::to_string(col) + "," + std::to_string(row) + " kind " +
                     std::to_string(kind);
        } else if (roll == 6) {
            ASSERT_TRUE(Stage.BlockMap.Build(20, 10));
            floor();
            for (int k = 0; k < 40; ++k)
                SetBlock(1 + pick(38), 1 + pick(28), pick(4) == 0 ? kHitDeadly : kHitSolid);
            change = "map built anew";
        } else if (roll == 7) {
            const int group = pick(2) == 0 ? 0 : 3;
            apply([&](cCharaActor& a) { a.m_nGroup = group; });
            change = "group " + std::to_string(group);
        } else if (roll == 8) {
            // Half the time back to the box's own size.
            const bool own = pick(2) == 0;
            const int w = own ? 16 : 12 + pick(3) * 4;
            const int h = own ? 24 : 20 + pick(3) * 4;
            const int giant = !own && pick(3) == 0 ? 2 : 1;
            apply([&](cCharaActor& a) {
                a.m_nBaseBoxW = w;
                a.m_nBaseBoxH = h;
                a.m_Chara.nGiant = static_cast<std::int8_t>(giant);
            });
            change = "size " + std::to_string(w) + "x" + std::to_string(h) + " giant " +
                     std::to_string(giant);
        } else if (roll == 9) {
            const int fly = pick(3) == 0 ? pick(4) : kWalk;
            const int op = pick(3) == 0 ? kPlayer : kComputer;
            apply([&](cCharaActor& a) {
                a.SetFlyMode(fly);
                a.m_nOperator = op;
            });
            change = "flight " + std::to_string(fly) + " operator " + std::to_string(op);
        } else if (roll == 10) {
            const double x = 40 + pick(1180) + fractions[pick(4)];
            const double y = 40 + pick(860) + fractions[pick(4)];
            apply([&](cCharaActor& a) { placeAnew(a, x, y); });
            change = "placed anew";
        } else if (roll == 11) {
            // Only the place, as a restore writes it: the cells and hit boxes stay behind.
            const double dx = pick(3) - 1;
            apply([&](cCharaActor& a) { PutAt(a, a.m_dX + dx, a.m_dY); });
            change = "box written";
        } else if (roll == 12) {
            const double kx = pick(2) == 0 ? speeds[pick(12)] : 0;
            const double ky = pick(2) == 0 ? speeds[pick(12)] : 0;
            apply([&](cCharaActor& a) {
                a.m_dKnockVX = kx;
                a.m_dKnockVY = ky;
            });
            change = "knocked";
        } else if (roll == 13) {
            const double mx = pick(2) == 0 ? speeds[pick(12)] : 0;
            const double my = pick(2) == 0 ? speeds[pick(12)] : 0;
            const int riding = pick(2);
            apply([&](cCharaActor& a) {
                a.m_dMoveVX = mx;
                a.m_dMoveVY = my;
                a.m_bRiding = riding;
            });
            change = "movement";
        } else if (roll == 14) {
            const int off = pick(5) - 2;
            const int size = 14 + pick(8);
            const bool body = pick(2) == 0;
            const bool across = pick(2) == 0;
            apply([&](cCharaActor& a) {
                HitBoxSet& box = body ? a.m_BodyBox : a.m_ShotBox;
                (across ? box.nOffsetX : box.nOffsetY) = off;
                (across ? box.nWidth : box.nHeight) = size;
            });
            change = "hit box";
        } else if (roll == 15 || roll == 18 || roll == 19) {
            // Limits around the box, so that they pass its edges now and then; or the whole map.
            const bool across = pick(2) == 0;
            ScrollAxis& axis = across ? m_axisX : m_axisY;
            const int near = plat::TruncToInt(across ? moved.m_dX : moved.m_dY);
            const int far = plat::TruncToInt(across ? moved.m_dRight : moved.m_dBottom);
            const bool whole = pick(3) == 0;
            axis.m_nLow = whole ? 0 : std::max(0, near - 8 + pick(16));
            axis.m_nAreaLow = whole ? 0 : std::max(0, axis.m_nLow - pick(16));
            axis.m_nHigh = whole ? axis.m_nExtent : std::min(axis.m_nExtent, far - 8 + pick(16));
            axis.m_nAreaHigh =
                whole ? axis.m_nExtent : std::min(axis.m_nExtent, axis.m_nHigh + pick(16));
            change = "scroll limits";
        } else if (roll == 16) {
            // Half the time back to its own size.
            const bool own = pick(2) == 0;
            const int w = own ? 16 : 15 + pick(3);
            const int h = own ? 24 : 23 + pick(3);
            apply([&](cCharaActor& a) {
                a.m_nBoxW = w;
                a.m_nBoxH = h;
            });
            change = "box size";
        } else if (roll == 17) {
            // What follows the position written by someone else: the step puts it right.
            const double v = pick(900);
            const int cell = pick(30);
            apply([&](cCharaActor& a) {
                a.m_dRight = a.m_dBottom = v;
                a.m_nCellLeft = a.m_nCellBottom = cell;
                a.m_BodyBox.dTop = a.m_ShotBox.dLeft = v;
            });
            change = "followers written";
        } else if (roll == 20) {
            // A block character comes near the character (it may cover it), or the one there
            // goes: while there is one, the block characters' call is never skipped.
            if (NoBlockCharas(Stage.CharaList)) {
                const double l = moved.m_dX - 48 + pick(96);
                const double t = moved.m_dY - 48 + pick(96);
                const int w = 16 + pick(3) * 16;
                cCharaActor& c = Stage.CharaList.Add();
                c.Init(7, kComputer, 1, 1, nullptr, 0, 0, 0, w, 32, 32, 32, 0, kWalk, 0);
                c.m_Chara.b32Mode = 1;
                NoteBlockCharaFlag(Stage.CharaList, c);
                c.m_bPresent = 1;
                PutAt(c, l, t);
                c.m_rcSaved = DoubleRect{l, t, c.m_dRight, c.m_dBottom};
                change = "block character";
            } else {
                Stage.CharaList.Clear();
                change = "no block character";
            }
        } else if (roll < 30) {
            const double vx = speeds[pick(12)];
            const double vy = pick(4) == 0 ? speeds[pick(12)] : 0;
            apply([&](cCharaActor& a) {
                a.m_dVX = vx;
                a.m_dVY = vy;
            });
            change = "velocity";
        }
        // As every tick starts; now and then with flags left up, which the block characters'
        // call reads: a pair of them crushes the character.
        apply([](cCharaActor& a) { a.ClearContacts(); });
        if (pick(20) == 0) {
            const int flags = 1 + pick(15);
            apply([&](cCharaActor& a) {
                a.m_bContactLeft = flags & 1;
                a.m_bContactRight = (flags >> 1) & 1;
                a.m_bContactUp = (flags >> 2) & 1;
                a.m_bContactDown = (flags >> 3) & 1;
            });
        }
        // The twin starts without an open box: its contacts ask the map.
        stepped.m_Kept.openCells = ActorKeptAnswers::OpenCells{};
        // The box the tick starts from is the open one the character keeps.
        if (moved.GiantSize() == 1 && open_box::KeptFor(moved) && open_box::SameAsKeptX(moved) &&
            open_box::SameAsKeptY(moved))
            ++opened;
        SCOPED_TRACE(::testing::Message()
                     << "tick " << n << " after " << change << ", at " << moved.m_dX << ","
                     << moved.m_dY << " v " << moved.m_dVX << "," << moved.m_dVY);
        const CharaMotion got = MoveCharaThroughBlocks(moved);
        const CharaMotion expected = MoveCharaThroughBlocksInFull(stepped);
        EXPECT_EQ(got.Remove(), expected.Remove());
        EXPECT_EQ(got.Dies(), expected.Dies());
        EXPECT_EQ(MotionState(moved), MotionState(stepped));
        if (HasFailure()) break;
        // A box the motion calls clear is the open box kept, which the rechecks answer as
        // meeting nothing without the map, or goes through blocks.
        if (got.Clear()) {
            ++clear;
            EXPECT_TRUE(PassesThroughBlocks(moved) ||
                        (moved.GiantSize() == 1 && open_box::KeptFor(moved) &&
                         open_box::SameAsKeptX(moved) && open_box::SameAsKeptY(moved)));
        }
        // The turn goes on with the block characters and the rechecks: the character leaves
        // both out for a clear box that they leave alone, its twin always runs them, the
        // general way, which asks no such question.
        if (got.Clear()) ++(BlockCharasLeaveAlone(moved, Stage.CharaList) ? skipped : heldOn);
        const int turn = CollideBlockCharasThenRecheck(moved, Stage.CharaList, got.Clear());
        const int expectedTurn = CollideBlockCharasInFull(stepped, Stage.CharaList);
        RecheckBlocks(stepped);
        EXPECT_EQ(turn, expectedTurn);
        EXPECT_EQ(MotionState(moved), MotionState(stepped));
        EXPECT_EQ(moved.m_bRiding, stepped.m_bRiding);
        if (HasFailure()) break;
        // Gone or dead: on again from a new place, standing still.
        if (got.Remove() || got.Dies()) {
            const double x = 40 + pick(1180) + fractions[pick(4)];
            // Half of them stand on the floor.
            const double y = pick(2) == 0 ? 616 - fractions[pick(4)] : 40 + pick(600);
            apply([&](cCharaActor& a) {
                a.m_dVX = a.m_dVY = a.m_dKnockVX = a.m_dKnockVY = 0;
                placeAnew(a, x, y);
            });
        }
    }
    // A good part of the ticks start from the open box kept in the tick before.
    EXPECT_GT(opened, 3000);
    // And a good part end clear, and some not.
    EXPECT_GT(clear, 1000);
    EXPECT_LT(clear, kTicks - 1000);
    // Of the clear ones, many skip the block characters' call, and many may not (a ride, a
    // flag, a block character).
    EXPECT_GT(skipped, 500);
    EXPECT_GT(heldOn, 500);
}

// ---- The hero and the view ----

class ScreenClampTest : public BlockCollisionTest {
protected:
    // Box 16 × 24 at (8, 4) in a 32 × 32 sprite; the view at (400, 300).
    void MakeHero(cHeroActor& hero, int fly, std::int32_t autoX, std::int32_t autoY) {
        hero.Init(1, kPlayer, 0, 0, nullptr, 0, 8, 4, 16, 24, 32, 32, 1, fly, 0);
        m_axisX.m_dPos = 400;
        m_axisY.m_dPos = 300;
        m_axisX.m_bAuto = autoX;
        m_axisY.m_bAuto = autoY;
    }
};

TEST_F(ScreenClampTest, HorizontalClampWhileAutoScrollingOrFlying) {
    struct Case {
        const char* name;
        int fly;
        std::int32_t autoX;
        double x;
        double expX;
        std::int32_t left, right;
    };
    const Case cases[] = {
        {"walking, camera follows: no clamp", kWalk, 0, 395.5, 395.5, 0, 0},
        {"auto-scroll: left of the view", kWalk, 1, 395.5, 400, 1, 0},
        {"auto-scroll: box right at 639 on screen", kWalk, 1, 1024, 1023, 0, 1},
        {"auto-scroll: box right at 638 stays", kWalk, 1, 1023, 1023, 0, 0},
        {"flying: left of the view", kFlyHit, 0, 395.5, 400, 1, 0},
        {"pass-through flyer: no clamp", kFlyThrough, 1, 395.5, 395.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeroActor hero;
        MakeHero(hero, c.fly, c.autoX, 0);
        PutAt(hero, c.x, 400);
        ClampToScreenX(hero);
        EXPECT_EQ(hero.m_dX, c.expX);
        EXPECT_EQ(hero.m_dRight, c.expX + 15);
        EXPECT_EQ(hero.m_bContactLeft, c.left);
        EXPECT_EQ(hero.m_bContactRight, c.right);
    }
}

TEST_F(ScreenClampTest, VerticalClampPushesAWalkingHeroOutAtTheBottom) {
    struct Case {
        const char* name;
        int fly;
        std::int32_t autoY;
        double y;
        int result;
        double expY;
        std::int32_t up, down;
    };
    // The box's bottom on screen is y + 23 − 300.
    const Case cases[] = {
        {"walking, auto-scroll: bottom at 479", kWalk, 1, 756, kCollideDeath, 755, 0, 1},
        {"flying, auto-scroll: held at the bottom", kFlyHit, 1, 756, kCollideOk, 755, 0, 1},
        {"flying, no auto-scroll: held at the bottom", kFlyHit, 0, 756, kCollideOk, 755, 0, 1},
        {"walking, auto-scroll: bottom at 478 stays", kWalk, 1, 755, kCollideOk, 755, 0, 0},
        {"walking, auto-scroll: above the view", kWalk, 1, 299.5, kCollideOk, 300, 1, 0},
        {"walking, camera follows: no clamp", kWalk, 0, 756, kCollideOk, 756, 0, 0},
        {"pass-through flyer: no clamp", kFlyThrough, 1, 756, kCollideOk, 756, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeroActor hero;
        MakeHero(hero, c.fly, 0, c.autoY);
        PutAt(hero, 500, c.y);
        EXPECT_EQ(ClampToScreenY(hero), c.result);
        EXPECT_EQ(hero.m_dY, c.expY);
        EXPECT_EQ(hero.m_dBottom, c.expY + 23);
        EXPECT_EQ(hero.m_bContactUp, c.up);
        EXPECT_EQ(hero.m_bContactDown, c.down);
    }
}

TEST_F(ScreenClampTest, TopClampCarriesTheBottomCellsAndHitBoxesAlong) {
    // Above the view by 20 dots: the box spans rows 8..9 before and 9..10 once it stands at
    // the view's top (300); a walking hero under the auto-scroll and a flying one alike.
    for (int fly : {kWalk, kFlyHit}) {
        SCOPED_TRACE(fly);
        cHeroActor hero;
        MakeHero(hero, fly, 0, fly == kWalk ? 1 : 0);
        hero.m_BodyBox.nOffsetY = 2;
        PutAt(hero, 500, 280);
        hero.ClampY(0);  // the cells of the starting place, the view left where it is
        ASSERT_EQ(hero.m_nCellTop, 8);
        ASSERT_EQ(hero.m_nCellBottom, 9);
        EXPECT_EQ(ClampToScreenY(hero), kCollideOk);
        EXPECT_EQ(hero.m_dY, 300);
        EXPECT_EQ(hero.m_dBottom, 323);
        EXPECT_EQ(hero.m_nCellTop, 9);
        EXPECT_EQ(hero.m_nCellBottom, 10);
        EXPECT_EQ(hero.m_BodyBox.dTop, 302);
        EXPECT_EQ(hero.m_bContactUp, 1);
    }
}

}  // namespace
