// Formations: the rows, stacks, fans, thunder rows, bursts and circles of a volley, by
// direction, plain, aimed and rotated, checked against positions and velocities worked out
// by hand from the firer's rectangle; the aim at the target and the diagonal constant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/flows/command_record.h"
#include "flow/flow_instance.h"
#include "stage/play/stage_state.h"
#include "stage/projectile_world.h"

namespace {

// What a formation made: start positions and velocities (dots per frame).
struct Made {
    int x, y;
    double vx, vy;
};

class FormationTest : public ProjectileWorld {
protected:
    void SetUp() override {
        ProjectileWorld::SetUp();
        command.nCmdType = kCmdShot;
        cmd.m_pCmd = &command;
        // The firer: a 32 × 32 character whose screen rectangle is (320, 320)-(351, 351).
        firer = &Chara(5, 1, 640, 640, 1);
    }
    // Runs the formation of `shot` with `spawn` (size 16, speed 2) and lists what it made.
    std::vector<Made> Run(const cEdShot& shot, SpawnInfo spawn) {
        game->Projectiles().Clear();
        RunFormation(&game->Projectiles(), *firer, cmd, shot, spawn);
        std::vector<Made> made;
        for (const cProjectile& p : game->Projectiles())
            made.push_back({static_cast<int>(p.m_dX), static_cast<int>(p.m_dY), p.m_dOwnVX * kB,
                            p.m_dOwnVY * kB});
        return made;
    }
    static cEdShot Shot(int formation, int count, int p1 = 0, int p2 = 0, int p3 = 0) {
        cEdShot s;
        s.nFormation = static_cast<std::int8_t>(formation);
        s.nCount = static_cast<std::int8_t>(count);
        s.nFormationParam[0] = static_cast<std::int16_t>(p1);
        s.nFormationParam[1] = static_cast<std::int16_t>(p2);
        s.nFormationParam[2] = static_cast<std::int16_t>(p3);
        s.nBlockMode = 1;
        return s;
    }
    static SpawnInfo Along(int direction, int angle = 0) {
        SpawnInfo s;
        s.nWidth = s.nHeight = 16;
        s.dSpeed = 2;
        s.nDirection = direction;
        s.nAngle = angle;
        return s;
    }
    static void ExpectAngle(const Made& m, double degrees) {
        double vx = 0, vy = 0;
        AngleVelocity(degrees, 2, vx, vy);
        EXPECT_NEAR(m.vx, vx, 1e-12) << degrees;
        EXPECT_NEAR(m.vy, vy, 1e-12) << degrees;
    }

    cEdCommand command;
    cCommandInstance cmd;
    cCharaActor* firer = nullptr;
};

constexpr double K = 0.7071067811865475;

TEST_F(FormationTest, NothingIsMadeForACountOfZeroOrLess) {
    firer->m_pTarget = &Stage.Player[0];
    for (int formation = 0; formation < kFormationKinds; ++formation) {
        for (int count : {0, -1}) {
            SCOPED_TRACE(formation);
            EXPECT_TRUE(Run(Shot(formation, count, 1, 2, 1), Along(2)).empty());
        }
    }
}

TEST_F(FormationTest, RowAStandsAcrossEachDirection) {
    // Three shots, spacing 1 hbl (16 dots between them), speed 2.
    const double sK = 2 * K;
    struct Case {
        int direction;
        Made first;
        int stepX, stepY;
    };
    const Case cases[] = {
        {2, {625, 616, -2, 0}, 0, 32},      {3, {672, 616, 2, 0}, 0, 32},
        {6, {616, 624, 0, -2}, 32, 0},      {7, {616, 672, 0, 2}, 32, 0},
        {8, {608, 653, -sK, -sK}, 22, -22}, {9, {608, 641, -sK, sK}, 22, 22},
        {10, {641, 608, sK, -sK}, 22, 22},  {11, {641, 686, sK, sK}, 22, -22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const std::vector<Made> made = Run(Shot(0, 3, 1), Along(c.direction));
        ASSERT_EQ(made.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(made[i].x, c.first.x + i * c.stepX) << i;
            EXPECT_EQ(made[i].y, c.first.y + i * c.stepY) << i;
            EXPECT_NEAR(made[i].vx, c.first.vx, 1e-12);
            EXPECT_NEAR(made[i].vy, c.first.vy, 1e-12);
        }
    }
}

TEST_F(FormationTest, RowAWithAnAngleOrAnAimFliesThatWay) {
    // The same row, its velocity turned by the spawn angle: direction 2 (0°) + 90° is up.
    std::vector<Made> made = Run(Shot(0, 2), Along(2, 90));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].x, 625);
    ExpectAngle(made[1], 90);
    // Aimed at a target straight to the right of the row's first object: 180°.
    cCharaActor& target = Chara(6, 2, 900, 640);
    firer->m_pTarget = &target;
    cEdShot aimed = Shot(0, 1);
    aimed.bAimTarget = 1;
    made = Run(aimed, Along(2));
    ASSERT_EQ(made.size(), 1u);
    ExpectAngle(made[0], 180);
}

TEST_F(FormationTest, RotatedRowStandsOnTheFirersRimAndFliesOutward) {
    // Rotated to 90° (up): the rim point above the firer's centre, the row across it.
    cEdShot shot = Shot(0, 1);
    shot.bAnglePlacement = 1;
    const std::vector<Made> made = Run(shot, Along(6));
    ASSERT_EQ(made.size(), 1u);
    // r = (351 + 8 − 320 − 16 + 1) K, t = K (8 + 351 − 320 − 16 + 1); θ = 315°.
    const double r = 24 * K;
    const double t = K * 24;
    const double th = 315 * kPi / 180;
    EXPECT_EQ(made[0].x,
              static_cast<int>(320 + 16 + 320.0 + (r * std::sin(th) + t * std::cos(th)) - 8));
    EXPECT_EQ(made[0].y,
              static_cast<int>(320 + 16 + 320.0 + (t * std::sin(th) - r * std::cos(th)) - 8));
    ExpectAngle(made[0], 90);
}

TEST_F(FormationTest, StackBRisesFromTheFeet) {
    struct Case {
        int direction;
        int x;
        double vx, vy;
    };
    const double sK = 2 * K;
    const Case cases[] = {{2, 625, -2, 0}, {3, 672, 2, 0},    {6, 672, 0, -2},
                          {7, 672, 0, 2},  {9, 625, -sK, sK}, {10, 672, sK, -sK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const std::vector<Made> made = Run(Shot(1, 2, 1), Along(c.direction));
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].x, c.x);
        EXPECT_EQ(made[0].y, 320 + 351 - 16 + 1);
        EXPECT_EQ(made[1].y, made[0].y - 32);
        EXPECT_NEAR(made[0].vx, c.vx, 1e-12);
        EXPECT_NEAR(made[0].vy, c.vy, 1e-12);
    }
}

TEST_F(FormationTest, FanSpreadsByItsAngle) {
    struct Case {
        int count;
        std::vector<double> angles;
    };
    const Case cases[] = {{3, {-30, 0, 30}}, {2, {-15, 15}}, {1, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<Made> made = Run(Shot(2, c.count, 30), Along(2));
        ASSERT_EQ(made.size(), c.angles.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].x, 320 + 320 - 16 + 1);
            EXPECT_EQ(made[i].y, 320 + 16 + 320 - 8);
            ExpectAngle(made[i], c.angles[i]);
        }
    }
    // The points of the other directions.
    struct Point {
        int direction;
        int x, y;
    };
    const Point points[] = {{3, 672, 648}, {6, 648, 624},  {7, 648, 672}, {8, 631, 631},
                            {9, 631, 664}, {10, 664, 631}, {11, 664, 664}};
    for (const Point& p : points) {
        SCOPED_TRACE(p.direction);
        const std::vector<Made> made = Run(Shot(2, 1, 30), Along(p.direction));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].x, p.x);
        EXPECT_EQ(made[0].y, p.y);
    }
}

TEST_F(FormationTest, BurstSpreadsEvenlyFromTheCentre) {
    const std::vector<Made> made = Run(Shot(4, 4), Along(2));
    ASSERT_EQ(made.size(), 4u);
    const double angles[] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(made[i].x, 320 + 16 + 320 - 8);
        EXPECT_EQ(made[i].y, 320 + 16 + 320 - 8);
        ExpectAngle(made[i], angles[i]);
    }
}

TEST_F(FormationTest, SurroundNeedsItsReferenceAndClosesIn) {
    EXPECT_TRUE(Run(Shot(5, 4, 6), Along(2)).empty()) << "no target";
    firer->m_pTarget = &Stage.Player[0];  // screen (580, 320)
    std::vector<Made> made = Run(Shot(5, 4, 0), Along(2));
    ASSERT_EQ(made.size(), 4u);
    for (const Made& m : made) {
        EXPECT_EQ(m.x, 580 + 16 + 320 - 8);
        EXPECT_EQ(m.y, 320 + 16 + 320 - 8);
    }
    made = Run(Shot(5, 2, 2), Along(2));
    ASSERT_EQ(made.size(), 2u);
    // At 0° 32 dots right of the centre flying left (inward); at 180° 32 dots left.
    EXPECT_EQ(made[0].x, 908 + 32);
    EXPECT_EQ(made[1].x, 908 - 32 + 1);
    ExpectAngle(made[0], 0);
    ExpectAngle(made[1], 180);
}

TEST_F(FormationTest, ThunderComesInFromTheEdgeInRowsAndColumns) {
    // Reference: the firer itself. Two rows of two columns, spacing 1 hbl, column spacing 2.
    struct Case {
        const char* name;
        int spacingSetting;
        int direction;
        Made first;
        int rowX, rowY, colX, colY;
    };
    const Case cases[] = {
        {"right to left", 0, 2, {944, 632, -2, 0}, -32, 0, 0, 32},
        {"left to right", 0, 3, {320, 632, 2, 0}, 32, 0, 0, 32},
        {"bottom up", 0, 6, {632, 784, 0, -2}, 0, -32, 32, 0},
        {"top down", 0, 7, {632, 320, 0, 2}, 0, 32, 32, 0},
        {"edge to edge", 1, 2, {944, 632, -2, 0}, -16, 0, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdSystem.bCompat555 = c.spacingSetting;
        cEdShot shot = Shot(3, 2, 1, 2, 2);
        shot.nAimAt = 2;
        const std::vector<Made> made = Run(shot, Along(c.direction));
        ASSERT_EQ(made.size(), 4u);
        // Rows, each with its columns: (0,0), (0,1), (1,0), (1,1). The first row's first
        // column is offset by half the spacing of the two columns (f = 16 + 16 = 32 − 0).
        EXPECT_EQ(made[0].x, c.first.x);
        EXPECT_EQ(made[0].y, c.first.y);
        EXPECT_EQ(made[1].x, c.first.x + c.colX);
        EXPECT_EQ(made[1].y, c.first.y + c.colY);
        EXPECT_EQ(made[2].x, c.first.x + c.rowX);
        EXPECT_EQ(made[2].y, c.first.y + c.rowY);
        EXPECT_NEAR(made[0].vx, c.first.vx, 1e-12);
        EXPECT_NEAR(made[0].vy, c.first.vy, 1e-12);
    }
    // Without a target, reference 0 makes nothing.
    cEdShot shot = Shot(3, 2, 1, 2, 2);
    shot.nAimAt = 0;
    EXPECT_TRUE(Run(shot, Along(2)).empty());
}

TEST_F(FormationTest, AimAngleLooksAtTheTarget) {
    SpawnInfo spawn = Along(2);
    cEdShot shot = Shot(0, 1);
    firer->m_bFacingRight = 1;
    EXPECT_EQ(AimAngle(600, 600, *firer, shot, spawn), 180);
    firer->m_bFacingRight = 0;
    EXPECT_EQ(AimAngle(600, 600, *firer, shot, spawn), 0);
    // The hero's sprite centre is at map (916, 656).
    firer->m_pTarget = &Stage.Player[0];
    EXPECT_EQ(AimAngle(800, 656, *firer, shot, spawn), 180) << "to the right";
    EXPECT_EQ(AimAngle(916, 800, *firer, shot, spawn), 90) << "above";
    // 180 + 26.57 degrees: rounded to the nearest degree, not cut.
    EXPECT_EQ(AimAngle(816, 606, *firer, shot, spawn), 207) << "below and to the right";
    // To the left the angle comes out as 360, which flies as 0.
    EXPECT_EQ(AimAngle(1000, 656, *firer, shot, spawn), 360) << "to the left";
}

TEST_F(FormationTest, AimAngleLeadsATargetThatScrollsAlong) {
    game->ScrollX().m_dAutoSpeed = 0.5;
    Stage.Player[0].m_bScrollSync = 1;
    firer->m_pTarget = &Stage.Player[0];
    cEdShot shot = Shot(0, 1);
    shot.nSpeed = 20;
    // The target straight to the right on screen, the shot at 0.2 dots per tick against a
    // scroll of 0.5 that it does not follow: it flies 0.2 to the right of the scroll, 0.7
    // on the map, so that on screen it closes in at its own speed. A project before version
    // 214 comes to the same through its moves adding the scroll.
    for (int compat : {0, 1}) {
        SCOPED_TRACE(compat);
        EdSystem.bCompat214 = compat;
        SpawnInfo spawn = Along(2);
        EXPECT_EQ(AimAngle(800, 656, *firer, shot, spawn), 180);
        EXPECT_NEAR(spawn.dSpeed, 0.7 * kB, 1e-9);
    }
    EdSystem.bCompat214 = 0;
    // A shot that follows the scroll aims plainly and keeps its speed.
    shot.bGuided = 1;
    SpawnInfo spawn = Along(2);
    EXPECT_EQ(AimAngle(800, 656, *firer, shot, spawn), 180);
    EXPECT_EQ(spawn.dSpeed, 2.0);
}

// The aimed shot of a firer on an auto-scrolling stage flies to a target that rides the
// scroll: tick by tick, the target carried along with the view, the shot's centre passes
// through the target's box.
TEST_F(FormationTest, AimedShotMeetsATargetThatRidesTheScroll) {
    struct Case {
        const char* name;
        double sx, sy;  // dots per tick
        double tx, ty;  // the target's map position
    };
    const Case cases[] = {
        {"with the scroll", 0.5, 0, 900, 560},
        {"against the scroll", -0.5, 0, 900, 700},
        {"across a vertical scroll", 0, 0.4, 1000, 640},
        {"both axes", -0.3, 0.4, 400, 500},
        {"a scroll faster than the shot", 0.9, 0, 700, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->ScrollX().m_dAutoSpeed = c.sx;
        game->ScrollY().m_dAutoSpeed = c.sy;
        ClearCharas();
        firer = &Chara(5, 1, 640, 640, 1);
        cCharaActor& target = Chara(6, 2, c.tx, c.ty);
        target.m_bScrollSync = 1;
        firer->m_pTarget = &target;
        cEdShot aimed = Shot(0, 1);
        aimed.bAimTarget = 1;
        aimed.nSpeed = 40;  // 4 dots per frame, 0.4 per tick
        SpawnInfo spawn = Along(2);
        spawn.dSpeed = 4;
        RunFormation(&game->Projectiles(), *firer, cmd, aimed, spawn);
        ASSERT_EQ(game->Projectiles().Size(), 1u);
        cProjectile& p = *game->Projectiles().begin();
        bool met = false;
        for (int tick = 0; tick < 20000 && !met; ++tick) {
            ASSERT_EQ(p.Update(), 0);
            p.StepX();
            p.StepY();
            target.m_dX += c.sx;
            target.m_dY += c.sy;
            const double x = p.m_dX + 8;
            const double y = p.m_dY + 8;
            met = x >= target.m_dX && x <= target.m_dX + 31 && y >= target.m_dY &&
                  y <= target.m_dY + 31;
        }
        EXPECT_TRUE(met);
        game->Projectiles().Clear();
    }
}

// The extreme values a record's 16-bit formation parameters can hold, and those about the
// products that leave 32 bits (spacing × 16, columns × spacing × 16).
constexpr int kExtremeParams[] = {-32768, -16385, -1, 0, 1, 16385, 32767};
constexpr int kDirections[] = {2, 3, 6, 7, 8, 9, 10, 11, 0};

TEST_F(FormationTest, EveryKindAndDirectionMakesItsVolleyAtExtremeParameters) {
    // A record may hold any value: every kind, every direction, plain, aimed and rotated, with
    // the parameters at their ends, makes the volley its counts ask for (the sanitizer build
    // also halts on any arithmetic that leaves its type).
    firer->m_pTarget = &Stage.Player[0];
    struct Variant {
        const char* name;
        int aim, rotate, angle;
    };
    const Variant variants[] = {{"plain", 0, 0, 0},
                                {"aimed", 1, 0, 0},
                                {"rotated", 0, 1, 90},
                                {"aimed and rotated", 1, 1, -32768}};
    for (int formation = 0; formation < kFormationKinds; ++formation) {
        for (int direction : kDirections) {
            for (const Variant& variant : variants) {
                for (int p1 : kExtremeParams) {
                    for (int p3 : kExtremeParams) {
                        SCOPED_TRACE(::testing::Message()
                                     << "formation " << formation << " direction " << direction
                                     << " " << variant.name << " p1 " << p1 << " p3 " << p3);
                        cEdShot shot = Shot(formation, 3, p1, 2, p3);
                        shot.bAimTarget = static_cast<std::int8_t>(variant.aim);
                        shot.bAnglePlacement = static_cast<std::int8_t>(variant.rotate);
                        shot.nAimAt = 2;
                        const std::size_t made = Run(shot, Along(direction, variant.angle)).size();
                        // Thunder makes its rows of two columns.
                        EXPECT_EQ(made, formation == 3 ? 6u : 3u);
                    }
                }
            }
        }
    }
}

TEST_F(FormationTest, ThunderColumnsCentreOnTheReferenceAtAnyWidth) {
    // Many wide columns: half their width is far beyond 32 bits (16383 × 32767 × 16). The
    // base wraps as the positions stepped from it do, so the middle column of an odd count
    // still stands where a single column would, in 32-bit arithmetic.
    struct Case {
        int columns, spacing;
    };
    const Case cases[] = {{16385, 32767}, {32767, 32767}, {32767, -32768}, {16385, -16385},
                          {32766, 32767}, {3, 32767},     {32767, 1},      {-32768, 32767}};
    for (const int setting : {0, 1}) {
        EdSystem.bCompat555 = setting;
        for (int direction : kDirections) {
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << "direction " << direction << " columns " << c.columns << " spacing "
                             << c.spacing << " spacing setting " << setting);
                for (const int angle : {0, 30}) {
                    const cEdShot wide = Shot(3, 1, 32767, c.columns, c.spacing);
                    SpawnInfo many = Along(direction, angle);
                    SpawnInfo one = Along(direction, angle);
                    if (angle == 0) {
                        PlaceThunder(many, *firer, wide);
                        PlaceThunder(one, *firer, Shot(3, 1, 32767, 1, c.spacing));
                    } else {
                        PlaceThunderAngled(many, *firer, wide);
                        PlaceThunderAngled(one, *firer, Shot(3, 1, 32767, 1, c.spacing));
                    }
                    EXPECT_EQ(many.nStepX, one.nStepX);
                    EXPECT_EQ(many.nStepY, one.nStepY);
                    EXPECT_EQ(many.dVX, one.dVX);
                    EXPECT_EQ(many.dVY, one.dVY);
                    if (c.columns < 2 || c.columns % 2 == 0) continue;
                    const std::int64_t middle = (c.columns - 1) / 2;
                    const std::int32_t x = Wrap32(many.nBaseX + middle * many.nColStepX);
                    const std::int32_t y = Wrap32(many.nBaseY + middle * many.nColStepY);
                    if (direction >= 2 && direction <= 7) {
                        EXPECT_EQ(x, one.nBaseX);
                        EXPECT_EQ(y, one.nBaseY);
                    } else {
                        // The diagonal steps are truncated, each by less than one dot.
                        EXPECT_LE(std::abs(std::int64_t{Wrap32(std::int64_t{x} - one.nBaseX)}),
                                  middle + 1);
                        EXPECT_LE(std::abs(std::int64_t{Wrap32(std::int64_t{y} - one.nBaseY)}),
                                  middle + 1);
                    }
                }
            }
        }
    }
}

TEST_F(FormationTest, TheDiagonalConstantIsTheComputedOne) {
    EXPECT_EQ(kFormationK, 1 / std::sqrt(2.0));
    EXPECT_NE(kFormationK, kSqrt2Half);
    EXPECT_EQ(std::nextafter(kFormationK, 1.0), kSqrt2Half) << "one bit apart";
}

}  // namespace
