// Projectiles: how a shot starts (facing, box, range, time, acceleration, scroll), how it
// ends (range, time, blocks, the area), how a sword follows its owner, how shots home, and
// that no pointer between a projectile and an actor outlives either of them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "stage/play/stage_state.h"
#include "stage/projectile_world.h"
#include "stage/projectiles/homing.h"
#include "support/map_cells.h"

namespace {

using ProjectileTest = ProjectileWorld;

// Updates until the projectile asks to be removed; the number of updates it took (limit + 1
// when it never asked).
int TicksUntilRemoved(cProjectile& p, int limit) {
    for (int t = 1; t <= limit; ++t)
        if (p.Update()) return t;
    return limit + 1;
}

// --- Start ---

TEST_F(ProjectileTest, FacingComesFromTheSpawnVelocityOrTheFirer) {
    struct Case {
        const char* name;
        double vx;
        int firerFacing;
        int facing;
    };
    const Case cases[] = {
        {"flying right", 2, 0, 1},
        {"flying left", -2, 1, 0},
        {"straight up, firer right", 0, 1, 1},
        {"straight up, firer left", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCharaActor& f = Chara(5, 1, 640, 640, c.firerFacing);
        const cProjectile& p = Fire(f, Record(), Spawn(640, 640, c.vx, c.vx == 0 ? -2 : 0));
        EXPECT_EQ(p.m_bFacingRight, c.facing);
        EXPECT_EQ(p.m_bIsShot, 1);
        EXPECT_EQ(p.m_nOwnerSerial, 5);
        game->Projectiles().Clear();
        ClearCharas();
    }
}

TEST_F(ProjectileTest, ShotBoxIsCentredInTheCellWithTheOperatorsSize) {
    EdStageWork.nHeroShotRangeW = 10;
    EdStageWork.nHeroShotRangeH = 6;
    EdStageWork.nCharaShotRangeW = 20;
    EdStageWork.nCharaShotRangeH = 13;
    cCharaActor& f = Chara(5, 1, 640, 640);
    const cProjectile& hers = Fire(Stage.Player[0], Record(), Spawn(700, 650, 1, 0));
    const cProjectile& its = Fire(f, Record(), Spawn(700, 650, 1, 0));
    // 8 − size / 2 on each axis, for the player's and the computer's shots.
    EXPECT_EQ(hers.m_HitBox.nOffsetX, 3);
    EXPECT_EQ(hers.m_HitBox.nOffsetY, 5);
    EXPECT_EQ(its.m_HitBox.nOffsetX, -2);
    EXPECT_EQ(its.m_HitBox.nOffsetY, 2);
    EXPECT_EQ(its.m_HitBox.dLeft, 698);
    EXPECT_EQ(its.m_HitBox.dRight, 717);
    EXPECT_EQ(its.m_HitBox.dTop, 652);
    EXPECT_EQ(its.m_HitBox.dBottom, 664);
    EXPECT_EQ(hers.m_nBoxW, 16);
    EXPECT_EQ(hers.m_nGroup, 0);
    EXPECT_EQ(its.m_nGroup, 1);
}

TEST_F(ProjectileTest, RangeZeroStopsTheShotAndEndsItAfterOneFrame) {
    // A 16-dot shot of range 0 at 3 dots per tick: nothing to cover, so it stands for the b
    // ticks of one frame and goes in the update after; with the stop flag it stays, stopped.
    cEdShot record = Record();
    record.bRangeLimit = 1;
    record.nHomingKind = kHomingAimHero;
    for (int stop = 0; stop <= 1; ++stop) {
        SCOPED_TRACE(stop ? "stop flag" : "no stop flag");
        record.bStopAtRange = static_cast<std::int8_t>(stop);
        cProjectile& p = Fire(Stage.Player[0], record, Spawn(640, 640, 3.0 * kB, 0, 0));
        EXPECT_EQ(p.m_dOwnVX, 0.0);
        EXPECT_EQ(p.m_dOwnVY, 0.0);
        EXPECT_EQ(p.m_nRangeTicks, kB);
        if (!stop) {
            EXPECT_EQ(TicksUntilRemoved(p, 50), kB + 1);
        } else {
            EXPECT_EQ(TicksUntilRemoved(p, 50), 51);
            EXPECT_EQ(p.m_Shot.nHomingKind, kHomingStraight);
            EXPECT_EQ(p.m_dVX, 0.0);
        }
        game->Projectiles().Clear();
    }
}

TEST_F(ProjectileTest, RangeAndTimeBecomeTicks) {
    struct Case {
        const char* name;
        bool range;
        bool time;
        int ticks;  // updates until removal
    };
    // Range 10 hbl at 1 dot per tick: 160 − 16 dots = 144 ticks, then one more update.
    // Time 3 tenths: 3 × 6 × b = 180 ticks, then one more update.
    const Case cases[] = {
        {"range", true, false, 145},
        {"time", false, true, 181},
        {"both: the range first", true, true, 145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cEdShot record = Record();
        record.bRangeLimit = c.range;
        record.bLifeLimit = c.time;
        cProjectile& p = Fire(Stage.Player[0], record, Spawn(640, 640, 1.0 * kB, 0, 10, 3));
        EXPECT_EQ(TicksUntilRemoved(p, 400), c.ticks);
        game->Projectiles().Clear();
    }
}

// Along either axis: the step reads the acceleration only while the shot accelerates, and must
// still find it then.
TEST_F(ProjectileTest, AccelerationCountsTwiceInATick) {
    const double a = PerFrameSpeed(6 * 0.1 / kB);
    for (const bool across : {true, false}) {
        SCOPED_TRACE(across ? "across" : "down");
        cEdShot record = Record();
        record.bAccel = 1;
        record.nAccel = 6;  // tenths of a dot per frame
        const double v = 1.0 * kB;
        cProjectile& p =
            Fire(Stage.Player[0], record, across ? Spawn(640, 640, v, 0) : Spawn(640, 640, 0, v));
        EXPECT_EQ(across ? p.m_dMoveVX : p.m_dMoveVY, a);
        EXPECT_EQ(across ? p.m_dMoveVY : p.m_dMoveVX, 0.0);
        ASSERT_EQ(p.Update(), 0);
        EXPECT_EQ(across ? p.m_dOwnVX : p.m_dOwnVY, 1.0 + a);
        if (across) {
            p.StepX();
            EXPECT_EQ(p.m_dVX, 1.0 + a + a);
            EXPECT_EQ(p.m_dX, 640 + (1.0 + a + a));
        } else {
            p.StepY();
            EXPECT_EQ(p.m_dVY, 1.0 + a + a);
            EXPECT_EQ(p.m_dY, 640 + (1.0 + a + a));
        }
        game->Projectiles().Clear();
    }
}

TEST_F(ProjectileTest, SyncedShotTakesTheAutoScrollAlong) {
    game->ScrollX().m_dAutoSpeed = 0.5;
    struct Case {
        const char* name;
        int synced;
        int syncSwitch;
        double vx;
    };
    const Case cases[] = {
        {"synced", 1, 0, 1.5},
        {"not synced", 0, 0, 1.0},
        {"synced, system switch on", 1, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdSystem.bCompat214 = c.syncSwitch;
        cEdShot record = Record();
        record.bGuided = static_cast<std::int8_t>(c.synced);
        cProjectile& p = Fire(Stage.Player[0], record, Spawn(640, 640, 1.0 * kB, 0));
        ASSERT_EQ(p.Update(), 0);
        EXPECT_EQ(p.m_dVX, c.vx);
        game->Projectiles().Clear();
    }
}

// --- Swords ---

TEST_F(ProjectileTest, SwordOfThreeFramesLastsThreeTimesSixBPlusOneTicks) {
    SwordType(3);
    cEdShot record = Record();
    record.nHomingKind = 1;
    SpawnInfo spawn;
    cProjectile& sword = game->Projectiles().Add();
    sword.Init(0, Stage.Player[0], kCmdSword, record, spawn);
    EXPECT_EQ(sword.m_bIsShot, 0);
    EXPECT_EQ(sword.m_nBoxW, 20);
    EXPECT_EQ(TicksUntilRemoved(sword, 1000), 3 * (6 * kB + 1));
}

TEST_F(ProjectileTest, SwordEndsWhenItsOwnerIsGone) {
    SwordType(3);
    cEdShot record = Record();
    record.nHomingKind = 1;
    cCharaActor& owner = Chara(7, 1, 640, 640);
    cProjectile& sword = game->Projectiles().Add();
    sword.Init(0, owner, kCmdSword, record, SpawnInfo{});
    EXPECT_EQ(sword.Update(), 0);
    game->RemoveChara(owner);
    EXPECT_EQ(sword.Update(), 1);
}

// A sword follows the first character holding its owner's serial, whoever that is now: the
// answer held from its last tick stands only while nobody came or went and the character
// still holds the serial.
TEST_F(ProjectileTest, ASwordFollowsWhoeverHoldsItsOwnersSerialNow) {
    enum class Change {
        kNone,
        kOwnerRenamed,
        kOwnerRenamedAlone,
        kOwnerGone,
        kOwnerGoneNewcomer,
        kHeroTakesIt
    };
    struct Case {
        const char* name;
        Change change;
        int follows;  // 0 the owner, 1 the later character, 2 the hero, -1 nobody: it ends
    };
    const Case cases[] = {
        {"unchanged", Change::kNone, 0},
        {"the owner gives the serial up", Change::kOwnerRenamed, 1},
        {"the owner gives it up, nobody else has it", Change::kOwnerRenamedAlone, -1},
        {"the owner goes", Change::kOwnerGone, 1},
        // The newcomer, at the list's end, may take the owner's memory, but comes after.
        {"the owner goes, a newcomer takes the serial", Change::kOwnerGoneNewcomer, 1},
        {"the hero takes the serial", Change::kHeroTakesIt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwordType(3);
        cCharaActor& owner = Chara(7, 1, 640, 640);
        const bool alone = c.change == Change::kOwnerRenamedAlone;
        // After the owner in the list: it holds the serial once the owner does not.
        Chara(alone ? 8 : 7, 1, 800, 320);
        cEdShot record = Record();
        record.nHomingKind = 1;
        cProjectile& sword = game->Projectiles().Add();
        sword.Init(0, owner, kCmdSword, record, SpawnInfo{});
        ASSERT_EQ(sword.Update(), 0);
        const int heroSerial = Stage.Player[0].m_nSerial;
        switch (c.change) {
            case Change::kNone:
                break;
            case Change::kOwnerRenamed:
            case Change::kOwnerRenamedAlone:
                owner.m_nSerial = 9;
                break;
            case Change::kOwnerGone:
                game->RemoveChara(owner);
                break;
            case Change::kOwnerGoneNewcomer:
                game->RemoveChara(owner);
                Chara(7, 1, 480, 320);
                break;
            case Change::kHeroTakesIt:
                Stage.Player[0].m_nSerial = 7;
                break;
        }
        const int ends = sword.Update();
        Stage.Player[0].m_nSerial = heroSerial;
        EXPECT_EQ(ends, c.follows < 0 ? 1 : 0);
        // In front of the one it follows, who faces left: its right edge one dot before theirs.
        const double followedX[] = {640, 800, 900};
        if (c.follows >= 0) {
            EXPECT_EQ(sword.m_dRight, followedX[c.follows] - 1);
        }
        game->Projectiles().Clear();
        ClearCharas();
    }
}

TEST_F(ProjectileTest, SwordFramesAttachToTheOwnerWithMirroredOffsets) {
    // The owner: 32 × 32 at map (640, 640); the frame 20 × 10 with offsets (4, 2).
    struct Case {
        const char* name;
        int place;
        int ownerRight;
        int flipX, flipY;
        double x, y;
        int facing;
    };
    const Case cases[] = {
        {"front, right", 0, 1, 1, 0, 672 - 4, 651 + 2, 1},
        {"front, right, no mirror", 0, 1, 0, 0, 672 + 4, 651 + 2, 1},
        {"front, left", 0, 0, 1, 0, 620 + 4, 651 + 2, 0},
        {"behind, right", 1, 1, 1, 0, 620 - 4, 651 + 2, 0},
        {"behind, left", 1, 0, 1, 1, 672 + 4, 651 + 2, 1},
        {"above, right, y mirrored", 2, 1, 1, 1, 646 - 4, 630 - 2, 1},
        {"above, left", 2, 0, 1, 1, 646 + 4, 630 + 2, 0},
        {"below, right", 3, 1, 0, 0, 646 + 4, 672 + 2, 1},
        {"below, left", 3, 0, 0, 1, 646 + 4, 672 + 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwordType(1);
        cEdSwordFrame& frame = EdDatabase.vecSwordType[1].vecFrame[0];
        frame.nPlace = c.place;
        frame.nOffsetX = 4;
        frame.nOffsetY = 2;
        frame.bFlipX = c.flipX;
        frame.bFlipY = c.flipY;
        cCharaActor& owner = Chara(7, 1, 640, 640, c.ownerRight);
        cEdShot record = Record();
        record.nHomingKind = 1;
        cProjectile& sword = game->Projectiles().Add();
        sword.Init(0, owner, kCmdSword, record, SpawnInfo{});
        ASSERT_EQ(sword.Update(), 0);
        EXPECT_EQ(sword.m_dX, c.x);
        EXPECT_EQ(sword.m_dY, c.y);
        EXPECT_EQ(sword.m_bFacingRight, c.facing);
        EXPECT_EQ(sword.m_HitBox.dLeft, c.x);
        EXPECT_EQ(sword.m_HitBox.dRight, c.x + 19);
        game->Projectiles().Clear();
        ClearCharas();
    }
}

// Every tick of a sword brings its owner's screen rectangle up to date, as the flows that ask
// where a character stands on screen then find it: the view's whole dots, not its fractions,
// are taken from the owner's place. The tick in which the sword stays where it stood must do
// so as well, over a rectangle that another pass left otherwise (a draw at a fixed screen
// place).
TEST_F(ProjectileTest, EverySwordTickPutsItsOwnersScreenRectangleRight) {
    struct Case {
        const char* name;
        double sx, sy;
        IntRect rect;  // the owner's, 32 x 32 at map (640.2, 640.7)
        double x, y;   // the sword's: 20 x 10, in front of the owner, who faces left
    };
    const Case cases[] = {
        {"whole view", 320, 320, {320, 320, 351, 351}, 620, 651},
        {"view between dots", 320.5, 319.75, {320, 321, 351, 352}, 620.5, 651.75},
        {"view further on", 331.5, 300.25, {309, 340, 340, 371}, 620.5, 651.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwordType(3);
        game->ScrollX().m_dPos = c.sx;
        game->ScrollY().m_dPos = c.sy;
        cCharaActor& owner = Chara(7, 1, 640.2, 640.7);
        cEdShot record = Record();
        record.nHomingKind = 1;
        cProjectile& sword = game->Projectiles().Add();
        sword.Init(0, owner, kCmdSword, record, SpawnInfo{});
        for (int tick = 0; tick < 2; ++tick) {
            SCOPED_TRACE(tick);
            owner.m_rcScreen = {-1, -1, -1, -1};
            ASSERT_EQ(sword.Update(), 0);
            EXPECT_EQ(owner.m_rcScreen, c.rect);
            EXPECT_EQ(sword.m_dX, c.x);
            EXPECT_EQ(sword.m_dY, c.y);
        }
        game->Projectiles().Clear();
        ClearCharas();
    }
    Axis(game->ScrollX(), kMapW);
    Axis(game->ScrollY(), kMapH);
}

// A sword whose owner stands still skips its clamps; it must end each tick exactly as the
// sword that is placed and clamped in every tick. Two swords of one owner swing side by side
// through frames of changing sizes and places (the unnamed place keeps the sword where it is),
// the owner now still, now stepping or turning, the view moving, the map sometimes narrower
// than the blade.
TEST_F(ProjectileTest, ASwordHeldStillEndsEveryTickAsOnePlacedAnew) {
    std::mt19937 random(20261214);
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        const bool narrow = pick(0, 3) == 0;
        Axis(game->ScrollX(), narrow ? pick(8, 40) : kMapW);
        Axis(game->ScrollY(), narrow ? pick(8, 40) : kMapH);
        EdDatabase.vecSwordType.resize(2);
        cEdSwordType& type = EdDatabase.vecSwordType[1];
        type.vecFrame.Clear();
        type.vecFrame.resize(pick(1, 4));
        for (cEdSwordFrame& frame : type.vecFrame) {
            frame.nCutWidth = pick(1, 48);
            frame.nCutHeight = pick(1, 48);
            frame.nTime = pick(0, 2);
            frame.nPlace = pick(0, 4);
            frame.nOffsetX = pick(0, 2) == 0 ? pick(-3, 3) : 0;
            frame.nOffsetY = pick(0, 2) == 0 ? pick(-3, 3) : 0;
            frame.bFlipX = pick(0, 1);
            frame.bFlipY = pick(0, 1);
        }
        cCharaActor& owner = Chara(7, 1, pick(0, 60) * 16, pick(0, 40) * 16, pick(0, 1));
        cEdShot record = Record();
        record.nHomingKind = 1;
        record.nGiant = static_cast<std::int8_t>(pick(0, 2));
        cProjectile& quick = game->Projectiles().Add();
        cProjectile& placed = game->Projectiles().Add();
        quick.Init(0, owner, kCmdSword, record, SpawnInfo{});
        placed.Init(1, owner, kCmdSword, record, SpawnInfo{});
        for (int tick = 0;; ++tick) {
            SCOPED_TRACE(tick);
            if (pick(0, 2) == 0) {
                owner.m_dX += pick(-2, 2) * 8;
                owner.m_dY += pick(-1, 1) * 8;
                owner.m_bFacingRight = pick(0, 1);
            }
            if (pick(0, 9) == 0) game->ScrollX().m_dPos = kView + pick(-4, 4) * 0.5;
            const int quickEnds = quick.UpdateSword();
            ASSERT_EQ(quickEnds, placed.UpdateSword(true));
            if (quickEnds) break;
            EXPECT_EQ(quick.m_nTick, placed.m_nTick);
            EXPECT_EQ(quick.m_nSwordFrame, placed.m_nSwordFrame);
            EXPECT_EQ(quick.m_bFacingRight, placed.m_bFacingRight);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(quick.m_dX),
                      std::bit_cast<std::uint64_t>(placed.m_dX));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(quick.m_dY),
                      std::bit_cast<std::uint64_t>(placed.m_dY));
            EXPECT_EQ(quick.m_dRight, placed.m_dRight);
            EXPECT_EQ(quick.m_dBottom, placed.m_dBottom);
            EXPECT_EQ(quick.m_nBoxW, placed.m_nBoxW);
            EXPECT_EQ(quick.m_nBoxH, placed.m_nBoxH);
            EXPECT_EQ(quick.m_HitBox.dLeft, placed.m_HitBox.dLeft);
            EXPECT_EQ(quick.m_HitBox.dTop, placed.m_HitBox.dTop);
            EXPECT_EQ(quick.m_HitBox.dRight, placed.m_HitBox.dRight);
            EXPECT_EQ(quick.m_HitBox.dBottom, placed.m_HitBox.dBottom);
            EXPECT_EQ(quick.m_nCellLeft, placed.m_nCellLeft);
            EXPECT_EQ(quick.m_nCellTop, placed.m_nCellTop);
            EXPECT_EQ(quick.m_nCellRight, placed.m_nCellRight);
            EXPECT_EQ(quick.m_nCellBottom, placed.m_nCellBottom);
            if (HasFailure()) return;
        }
        game->Projectiles().Clear();
        ClearCharas();
    }
    Axis(game->ScrollX(), kMapW);
    Axis(game->ScrollY(), kMapH);
}

// --- Blocks and the area ---

TEST_F(ProjectileTest, WideBoxIsTestedEveryBlockAndAtItsFarEdge) {
    // A 48-dot box at x 630 samples x 630, 662 and 677: map columns 19, 20 and 21.
    struct Case {
        const char* name;
        int column;
        int blockMode;
        int hits;
    };
    const Case cases[] = {
        {"first sample", 19, 0, 1},   {"middle sample", 20, 0, 1},
        {"far edge", 21, 0, 1},       {"beyond the box", 22, 0, 0},
        {"before the box", 18, 0, 0}, {"passes through blocks", 21, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Stage.BlockMap.Build(40, 20));
        SetCellHitType(c.column, 20, kHitSolid);
        cEdShot record = Record();
        record.nBlockMode = static_cast<std::int8_t>(c.blockMode);
        cProjectile& p = Fire(Stage.Player[0], record, Spawn(630, 644, 1, 0));
        p.m_nBoxW = 48;
        p.m_dRight = p.m_dX + 47;
        EXPECT_EQ(p.HitsBlock(), c.hits);
        game->Projectiles().Clear();
    }
}

TEST_F(ProjectileTest, TheAreaEndsShotsInTheFirstTickOnlyAndSparesSwords) {
    SwordType(3);
    // Everything far right of the view (320..960) and past the player shots' area margin.
    Shape(Stage.Player[0], 0, 0, 0, 1500, 640);
    cEdShot record = Record(0);
    record.nBlockMode = 1;
    cProjectile& shot = Fire(Stage.Player[0], record, Spawn(1500, 640, 0, 0));
    cEdShot swordRecord = Record();
    swordRecord.nHomingKind = 1;
    cProjectile& sword = game->Projectiles().Add();
    sword.Init(1, Stage.Player[0], kCmdSword, swordRecord, SpawnInfo{});
    game->AddProjectile(sword);
    const ObjectId shotId = shot.Id();
    game->SetTick(2);
    game->RunProjectiles();
    EXPECT_EQ(game->Projectiles().Size(), 2u);
    game->SetTick(1);
    game->RunProjectiles();
    EXPECT_EQ(game->Projectiles().Size(), 1u);
    EXPECT_EQ(game->Projectiles().Find(shotId), nullptr);
    EXPECT_EQ(game->ShotGroupLists()[0].size(), 1u);
}

TEST_F(ProjectileTest, ABlockEndsAShotInTheProjectilePass) {
    SetCellHitType(22, 20, kHitSolid);
    cProjectile& p = Fire(Stage.Player[0], Record(), Spawn(680, 644, 2.0 * kB, 0));
    int ticks = 0;
    while (!game->Projectiles().Empty() && ticks < 100) {
        game->SetTick(2);
        game->RunProjectiles();
        ++ticks;
    }
    (void)p;
    // It touches column 22 (map dot 704) once its right edge reaches it: x ≥ 689.
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(game->ShotGroupLists()[0].empty());
}

// A shot's vertical step keeps of the root's MoveY (2) and ClampY (2) the speed limit, the step
// and the map's edges: the same place, velocity, far edge, hit box and cells as the root's two
// calls, for random places, velocities, accelerations, box heights, hit-box offsets, speed
// limits and map heights (some shorter than the box), and places of no number.
TEST_F(ProjectileTest, VerticalStepMatchesTheRootsMoveAndClamp) {
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> places(-200, kMapH + 200);
    std::uniform_real_distribution<double> speeds(-40, 40);
    const double limits[] = {0, 3, 12.5, 1e9, -2};
    const int extents[] = {kMapH, 300, 16, 5, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    cProjectile& fast = Fire(Stage.Player[0], Record(), Spawn(700, 650, 0, 1));
    cProjectile& root = Fire(Stage.Player[0], Record(), Spawn(700, 650, 0, 1));
    for (int round = 0; round < 3000; ++round) {
        const double y = round % 101 == 0 ? nan : places(rng);
        const double vy = round % 7 == 0 ? 0.0 : (round % 103 == 0 ? nan : speeds(rng));
        const double ay = round % 3 == 0 ? 0.0 : speeds(rng) / 8;
        const std::int32_t h = static_cast<std::int32_t>(rng() % 40) + 1;
        const std::int32_t offset = static_cast<std::int32_t>(rng() % 17) - 4;
        EdStageWork.speed.dStepSpeedLimit = limits[rng() % std::size(limits)];
        game->ScrollY().m_nExtent = extents[rng() % std::size(extents)];
        for (cProjectile* p : {&fast, &root}) {
            p->m_dY = y;
            p->m_dVY = vy;
            p->m_dMoveVY = ay;
            // A shot has an acceleration only while it accelerates; one that accelerates may
            // have none along this axis.
            p->m_bAccel = static_cast<std::int8_t>(ay != 0 || round % 2 == 0);
            p->m_nBoxH = h;
            p->m_HitBox.nOffsetY = offset;
            p->m_HitBox.nHeight = h - 2;
            p->m_dBottom = p->m_HitBox.dTop = p->m_HitBox.dBottom = -1;
            p->m_nCellTop = p->m_nCellBottom = -1;
        }
        SCOPED_TRACE(testing::Message() << "y " << y << ", vy " << vy << ", ay " << ay << ", h "
                                        << h << ", limit " << EdStageWork.speed.dStepSpeedLimit
                                        << ", extent " << game->ScrollY().m_nExtent);
        EXPECT_EQ(fast.StepY(), 0);
        if (root.m_dMoveVY != 0) root.m_dVY += root.m_dMoveVY;
        if (root.m_dVY != 0) {
            root.MoveY(2);
            root.ClampY(2);
        }
        EXPECT_EQ(bits(fast.m_dY), bits(root.m_dY));
        EXPECT_EQ(bits(fast.m_dVY), bits(root.m_dVY));
        EXPECT_EQ(bits(fast.m_dBottom), bits(root.m_dBottom));
        EXPECT_EQ(bits(fast.m_HitBox.dTop), bits(root.m_HitBox.dTop));
        EXPECT_EQ(bits(fast.m_HitBox.dBottom), bits(root.m_HitBox.dBottom));
        EXPECT_EQ(fast.m_nCellTop, root.m_nCellTop);
        EXPECT_EQ(fast.m_nCellBottom, root.m_nCellBottom);
    }
}

// A sword swung into a wall: the projectile pass ends every projectile whose block test
// hits, swords as well, so one whose record meets blocks goes in its first tick and hurts
// nothing there; one whose record passes through blocks (as the sample's swords do) swings
// on and hits a character standing in the wall.
TEST_F(ProjectileTest, ASwordInAWallEndsThereUnlessItsRecordPassesThroughBlocks) {
    struct Case {
        const char* name;
        int blockMode;
        bool swings;
    };
    const Case cases[] = {{"meets blocks", 0, false}, {"passes through blocks", 1, true}};
    EdStageWork.nHitFrequency = 0;  // every tick tests shots
    EdStageWork.bActorMeet = 0;     // off the screen too
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwordType(3);
        // Solid blocks all around the hero (map 900, 640): columns 25 to 34, rows 17 to 23.
        ASSERT_TRUE(Stage.BlockMap.Build(40, 20));
        for (int column = 25; column < 35; ++column)
            for (int row = 17; row < 24; ++row) SetCellHitType(column, row, kHitSolid);
        // In front of the hero, who faces left: where the sword swings.
        cCharaActor& victim = Chara(7, 1, 870, 640);
        victim.m_Chara.nMaxHp = victim.m_nHp = 10;
        victim.m_ShotBox.dLeft = 870;
        victim.m_ShotBox.dTop = 640;
        victim.m_ShotBox.dRight = 901;
        victim.m_ShotBox.dBottom = 671;
        cEdShot record = Record();
        record.nHomingKind = 1;
        record.nPower = 3;
        record.nBlockMode = static_cast<std::int8_t>(c.blockMode);
        cProjectile& sword = game->Projectiles().Add();
        sword.Init(0, Stage.Player[0], kCmdSword, record, SpawnInfo{});
        game->AddProjectile(sword);
        game->SetTick(1);
        game->RunProjectiles();
        EXPECT_EQ(game->Projectiles().Size(), c.swings ? 1u : 0u);
        EXPECT_EQ(game->ShotGroupLists()[0].size(), c.swings ? 1u : 0u);
        game->ResolveHits();
        EXPECT_EQ(victim.m_nHp, c.swings ? 7 : 10);
        game->Projectiles().Clear();
        ClearCharas();
    }
}

// --- Homing ---

// A shot of the homing kind with its parameters; its speed (tenths of a dot per frame) is
// the homing speed: 100 is 1 dot per tick.
cEdShot Homing(int kind, int p1 = 0, int p2 = 0, int p3 = 0, int speed = 100) {
    cEdShot s;
    s.nCount = 1;
    s.nSpeed = static_cast<std::int16_t>(speed);
    s.nHomingKind = static_cast<std::int8_t>(kind);
    s.nHomingParam[0] = static_cast<std::int16_t>(p1);
    s.nHomingParam[1] = static_cast<std::int16_t>(p2);
    s.nHomingParam[2] = static_cast<std::int16_t>(p3);
    return s;
}

TEST_F(ProjectileTest, AimingKindsAimOnceExactlyAtTheStartTick) {
    // The hero at (900, 640); the shot at (640, 700) flying left at 1 dot per tick.
    struct Case {
        const char* name;
        int p1;
        int aimTick;  // the update (from 0) that aims
    };
    // P1 2 hbl at 1 dot per tick: 32 ticks of flight first.
    const Case cases[] = {{"at once", 0, 0}, {"after two half blocks", 2, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCharaActor& f = Chara(5, 1, 640, 700);
        cProjectile& p = Fire(f, Homing(kHomingAimHero, c.p1), Spawn(640, 700, -1.0 * kB, 0));
        for (int t = 0; t <= c.aimTick + 2; ++t) {
            const double before = p.m_dOwnVX;
            ASSERT_EQ(p.Update(), 0);
            if (t < c.aimTick) {
                EXPECT_EQ(p.m_dOwnVX, before) << t;
            }
            if (t == c.aimTick) {
                EXPECT_GT(p.m_dOwnVX, 0) << "turned toward the hero";
                EXPECT_LT(p.m_dOwnVY, 0);
                EXPECT_NEAR(std::hypot(p.m_dOwnVX, p.m_dOwnVY), 1.0, 1e-12);
            }
            if (t > c.aimTick) {
                EXPECT_EQ(p.m_dOwnVX, before) << "aims once";
            }
            p.StepX();
            p.StepY();
        }
        EXPECT_EQ(p.m_bHomingDone, 1);
        game->Projectiles().Clear();
        ClearCharas();
    }
}

TEST_F(ProjectileTest, NearestKindWithoutCharactersFliesStraightForGood) {
    cProjectile& p = Fire(Stage.Player[0], Homing(kHomingAimNearest, 0, 3), Spawn(640, 700, 10, 0));
    ASSERT_EQ(p.Update(), 0);
    EXPECT_EQ(p.m_bHomingDone, 1);
    Chara(9, 3, 700, 400);  // a character of group 3 turns up afterwards
    for (int t = 0; t < 5; ++t) ASSERT_EQ(p.Update(), 0);
    EXPECT_EQ(p.m_dOwnVX, 1.0);
    EXPECT_EQ(p.m_dOwnVY, 0.0);
}

TEST_F(ProjectileTest, SteeringKeepsTheHomingSpeedAndEndsAtItsEnd) {
    struct Case {
        const char* name;
        int p2;  // 誘導終了 (hbl)
        bool steers;
    };
    const Case cases[] = {{"end 0: never", 0, false}, {"end 999", 999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cCharaActor& f = Chara(5, 1, 640, 700);
        cProjectile& p = Fire(f, Homing(kHomingSteerHero, 0, c.p2), Spawn(640, 700, -10, 0));
        for (int t = 0; t < 20; ++t) {
            ASSERT_EQ(p.Update(), 0);
            p.StepX();
            p.StepY();
            if (c.steers) {
                EXPECT_NEAR(std::hypot(p.m_dOwnVX, p.m_dOwnVY), 1.0, 1e-12) << t;
                EXPECT_GT(p.m_dOwnVX, 0) << t;
            } else {
                EXPECT_EQ(p.m_dOwnVX, -1.0) << t;
            }
        }
        game->Projectiles().Clear();
        ClearCharas();
    }
}

TEST_F(ProjectileTest, SteeringWithAccelerationTurnsOnlyByTheAcceleration) {
    cEdShot record = Homing(kHomingSteerHero, 0, 999);
    record.bAccel = 1;
    record.nAccel = 50;
    cCharaActor& f = Chara(5, 1, 640, 700);
    cProjectile& p = Fire(f, record, Spawn(640, 700, -10, 0));
    ASSERT_EQ(p.Update(), 0);
    // The start tick sets the course toward the hero (and adds one acceleration).
    const double startVX = p.m_dOwnVX;
    EXPECT_GT(startVX, 0);
    for (int t = 1; t < 10; ++t) {
        const double vx = p.m_dOwnVX;
        const double ax = p.m_dMoveVX;
        ASSERT_EQ(p.Update(), 0);
        EXPECT_EQ(p.m_dOwnVX, vx + p.m_dMoveVX) << t;
        EXPECT_GT(ax, 0) << t;
        p.StepX();
        p.StepY();
    }
}

TEST_F(ProjectileTest, TargetKindLetsGoOfADyingOrRemovedTarget) {
    for (int removed = 0; removed <= 1; ++removed) {
        SCOPED_TRACE(removed ? "removed" : "dying");
        cCharaActor& f = Chara(5, 1, 640, 700);
        cCharaActor& target = Chara(6, 2, 900, 500);
        f.m_pTarget = &target;
        cProjectile& p = Fire(f, Homing(kHomingSteerTarget, 0, 999), Spawn(640, 700, 10, 0));
        ASSERT_EQ(p.m_pTarget, &target);
        ASSERT_EQ(target.m_vecHomingShots.Size(), 1u);
        ASSERT_EQ(p.Update(), 0);
        const double vx = p.m_dOwnVX;
        const double vy = p.m_dOwnVY;
        EXPECT_LT(vy, 0) << "steers up toward the target";
        if (removed) {
            f.m_pTarget = nullptr;
            game->RemoveChara(target);
            EXPECT_EQ(p.m_pTarget, nullptr);
        } else {
            target.m_bDying = 1;
        }
        for (int t = 0; t < 5; ++t) ASSERT_EQ(p.Update(), 0);
        EXPECT_EQ(p.m_dOwnVX, vx);
        EXPECT_EQ(p.m_dOwnVY, vy);
        game->Projectiles().Clear();
        ClearCharas();
    }
}

TEST_F(ProjectileTest, BothNearestSteeringKindsFollowTheNearestOfTheGroup) {
    std::vector<double> courses[2];
    for (int k = 0; k < 2; ++k) {
        const int kind = k == 0 ? kHomingSteerNearest : kHomingSteerNearest2;
        cCharaActor& f = Chara(5, 1, 640, 700);
        cCharaActor& near = Chara(6, 3, 700, 500);
        Chara(7, 3, 300 + 640, 900);
        cProjectile& p = Fire(f, Homing(kind, 0, 999, 3), Spawn(640, 700, 10, 0));
        for (int t = 0; t < 6; ++t) {
            if (t == 3) near.m_bDying = 1;  // the next nearest takes over
            ASSERT_EQ(p.Update(), 0);
            courses[k].push_back(p.m_dOwnVX);
            courses[k].push_back(p.m_dOwnVY);
            p.StepX();
            p.StepY();
        }
        game->Projectiles().Clear();
        ClearCharas();
    }
    EXPECT_EQ(courses[0], courses[1]);
    EXPECT_LT(courses[0][1], 0) << "first toward the near one, above";
    EXPECT_GT(courses[0].back(), 0) << "then toward the other, below";
}

TEST_F(ProjectileTest, WaveStartsAtItsAngleMirroredForALeftFacingShot) {
    // The sideways direction is the course turned by −90°: up the screen (−y) for a shot
    // flying right, down (+y) for one flying left.
    struct Case {
        const char* name;
        double vx;
        double startAngle;
        double side;
    };
    const Case cases[] = {{"facing right", 10, 30, -1}, {"facing left", -10, 30 + 180, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cProjectile& p =
            Fire(Stage.Player[0], Homing(kHomingWave, 4, 4, 30), Spawn(640, 700, c.vx, 0));
        ASSERT_EQ(p.Update(), 0);
        EXPECT_EQ(p.m_Shot.nHomingParam[0], 64) << "the amplitude in dots";
        // The start phase kB × (a / P2), advanced by the first step.
        EXPECT_EQ(p.m_dWavePhase, kB * (c.startAngle / 4) + 1);
        double phase = kB * (c.startAngle / 4);
        const double q = WaveStep(64, 4, phase, 1, 0);
        ASSERT_NE(q, 0.0);
        EXPECT_NEAR(p.m_dWaveSin, c.side, 1e-12);
        EXPECT_NEAR(p.m_dOwnVY, c.side * q, 1e-12) << "it moves sideways to its side";
        game->Projectiles().Clear();
    }
}

TEST_F(ProjectileTest, WaveWithoutSpeedStaysOnCourseAndSignFlipsStop) {
    cProjectile& still =
        Fire(Stage.Player[0], Homing(kHomingWave, 4, 0, 90), Spawn(640, 700, 10, 0));
    for (int t = 0; t < 30; ++t) ASSERT_EQ(still.Update(), 0);
    EXPECT_EQ(still.m_dOwnVX, 1.0);
    EXPECT_EQ(still.m_dOwnVY, 0.0);
    EXPECT_FALSE(std::isnan(still.m_dWavePhase));

    // A sideways part crossing zero in one step stops at 0 instead.
    cProjectile& p =
        Fire(Stage.Player[0], Homing(kHomingWave, 40, 100, 0), Spawn(640, 700, 0, -10));
    ASSERT_EQ(p.Update(), 0);
    bool stopped = false;
    for (int t = 0; t < 200 && !stopped; ++t) {
        const double before = p.m_dOwnVX;
        ASSERT_EQ(p.Update(), 0);
        EXPECT_FALSE(before < 0 && p.m_dOwnVX > 0) << t;
        EXPECT_FALSE(before > 0 && p.m_dOwnVX < 0) << t;
        stopped = before != 0 && p.m_dOwnVX == 0;
    }
    EXPECT_TRUE(stopped);
}

TEST_F(ProjectileTest, FallLetsGravityTakeOver) {
    cProjectile& p = Fire(Stage.Player[0], Homing(kHomingFall), Spawn(640, 640, 10, -20));
    p.m_Shot.nBlockMode = 1;
    ASSERT_EQ(p.m_bFlying, 1);
    game->SetTick(2);
    game->RunProjectiles();
    ASSERT_EQ(game->Projectiles().Size(), 1u);
    EXPECT_EQ(p.m_bFlying, 0);
    // Its own vertical speed became the velocity, and gravity adds to it from now on.
    const double g = EdStageWork.speed.dStepGravity;
    EXPECT_EQ(p.m_dVY, -2.0 + g);
    game->RunProjectiles();
    EXPECT_EQ(p.m_dVY, -2.0 + g + g);
}

// --- Links between projectiles and actors ---

TEST_F(ProjectileTest, NoPointerOutlivesTheTargetOrTheShot) {
    cCharaActor& f = Chara(5, 1, 640, 700);
    cCharaActor& target = Chara(6, 2, 900, 500);
    f.m_pTarget = &target;
    cProjectile& a = Fire(f, Homing(kHomingAimTarget, 4), Spawn(640, 700, 10, 0));
    cProjectile& b = Fire(f, Homing(kHomingSteerTarget, 0, 999), Spawn(640, 720, 10, 0));
    cProjectile& c = Fire(f, Homing(kHomingAimHero), Spawn(640, 740, 10, 0));
    EXPECT_EQ(c.m_pTarget, nullptr) << "only the target kinds keep it";
    ASSERT_EQ(target.m_vecHomingShots.Size(), 2u);

    // A registered shot goes: the target no longer lists it.
    const ObjectId aId = a.Id();
    EXPECT_TRUE(game->RemoveProjectile(aId));
    ASSERT_EQ(target.m_vecHomingShots.Size(), 1u);
    EXPECT_EQ(target.m_vecHomingShots[0], &b);
    EXPECT_EQ(game->ShotGroupLists()[1].size(), 2u);
    EXPECT_FALSE(game->RemoveProjectile(aId));

    // The target dies: the shot lets go at once.
    target.m_bDying = 0;
    target.m_nHp = 0;
    target.ActorDeath();
    EXPECT_EQ(b.m_pTarget, nullptr);
    EXPECT_TRUE(target.m_vecHomingShots.empty());
    for (int t = 0; t < 3; ++t) game->RunProjectiles();

    // A target destroyed with shots on it, and shots destroyed after it: nothing freed is
    // read (the sanitizer build watches).
    cCharaActor& second = Chara(8, 2, 900, 600);
    f.m_pTarget = &second;
    Fire(f, Homing(kHomingSteerTarget, 0, 999), Spawn(640, 700, 10, 0));
    Fire(f, Homing(kHomingAimTarget, 40), Spawn(640, 700, 10, 0));
    f.m_pTarget = nullptr;
    game->RemoveChara(second);
    for (int t = 0; t < 3; ++t) game->RunProjectiles();
    for (const cProjectile& p : game->Projectiles()) EXPECT_EQ(p.m_pTarget, nullptr);

    // The stage starting again: the hero and the characters go while shots home on them.
    cCharaActor& third = Chara(9, 2, 900, 600);
    f.m_pTarget = &third;
    Fire(f, Homing(kHomingSteerTarget, 0, 999), Spawn(640, 700, 10, 0));
    ClearCharas();
    game->GroupLists()[0].clear();
    Stage.Player.Reset(1);
    for (const cProjectile& p : game->Projectiles()) EXPECT_EQ(p.m_pTarget, nullptr);
    game->Projectiles().Clear();
}

// The whole stage going: every shot goes with its lists, and the actors it homed on, still
// there, list none of them and can be homed on again.
TEST_F(ProjectileTest, ReleasingAllProjectilesLeavesNoListBehind) {
    cCharaActor& f = Chara(5, 1, 640, 700);
    cCharaActor& target = Chara(6, 2, 900, 500);
    cEdShot clashing = Homing(kHomingSteerTarget, 0, 999);
    clashing.bClash = 1;
    f.m_pTarget = &target;
    for (int i = 0; i < 5; ++i) Fire(f, clashing, Spawn(640, 700 + i, 10, 0));
    f.m_pTarget = &Stage.Player[0];
    for (int i = 0; i < 3; ++i) Fire(f, Homing(kHomingAimTarget, 40), Spawn(640, 700 + i, 10, 0));
    // One in the middle leaves first, so the lists are no longer in the order of firing.
    game->RemoveProjectile(std::next(game->Projectiles().begin(), 2)->Id());
    ASSERT_EQ(target.m_vecHomingShots.Size(), 4u);
    ASSERT_EQ(Stage.Player[0].m_vecHomingShots.Size(), 3u);
    ASSERT_EQ(game->BreakingShots(1), 4u);

    game->ReleaseAllProjectiles();
    EXPECT_EQ(game->Projectiles().Size(), 0u);
    ASSERT_EQ(game->ShotGroupLists().Size(), static_cast<std::size_t>(kActorGroupCount));
    for (int list = 0; list < kActorGroupCount; ++list) {
        EXPECT_TRUE(game->ShotGroupLists()[list].empty()) << list;
        EXPECT_EQ(game->BreakingShots(list), 0u) << list;
    }
    EXPECT_TRUE(target.m_vecHomingShots.empty());
    EXPECT_TRUE(Stage.Player[0].m_vecHomingShots.empty());

    // A new shot joins and leaves the same target's list as on a fresh stage.
    f.m_pTarget = &target;
    cProjectile& again = Fire(f, clashing, Spawn(640, 700, 10, 0));
    ASSERT_EQ(target.m_vecHomingShots.Size(), 1u);
    EXPECT_EQ(again.m_nHomingSlot, 0);
    EXPECT_EQ(game->BreakingShots(1), 1u);
    EXPECT_TRUE(game->RemoveProjectile(again.Id()));
    EXPECT_TRUE(target.m_vecHomingShots.empty());
    f.m_pTarget = nullptr;
}

}  // namespace
