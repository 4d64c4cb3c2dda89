// A projectile launched through LaunchProjectile is made with its record (no default record
// overwritten afterwards): it must come out the same, field for field, as one made the
// general way, a default projectile given the record by Init.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "projectile_world.h"
#include "stage/play/actor_services.h"
#include "stage/play/game_scene.h"
#include "stage/projectiles/homing.h"

namespace {

// The record's every stored field, as its own save writes them.
std::vector<std::uint8_t> RecordBytes(const cEdShot& shot) {
    // SaveToBytes runs on a copy, because the parameter is const and the caller's record stays as
    // it was.
    cEdShot copy = shot;
    return copy.SaveToBytes();
}

// Every check uses EXPECT, not ASSERT, so one call reports each field that differs rather than
// only the first. The hit box is compared by its raw bytes, the animation by whether it shares its
// table and by the sequences it reads, and the record by its saved bytes.
void ExpectSameProjectile(const cProjectile& a, const cProjectile& b) {
// The macro streams the field's spelled name into the failure message, so a report says which
// member differed; it is undefined again once the list ends.
#define K4_SAME(field) EXPECT_EQ(a.field, b.field) << #field
    // The root.
    K4_SAME(m_nSerial);
    K4_SAME(m_nLifeFrames);
    K4_SAME(m_nCloneValue);
    K4_SAME(m_nGraphicNo);
    K4_SAME(m_rcScreen);
    K4_SAME(m_nOffsetX);
    K4_SAME(m_nOffsetY);
    K4_SAME(m_nSpriteW);
    K4_SAME(m_nSpriteH);
    K4_SAME(m_nBaseOffsetX);
    K4_SAME(m_nBaseOffsetY);
    K4_SAME(m_nBaseSpriteW);
    K4_SAME(m_nBaseSpriteH);
    K4_SAME(m_dStopDecel);
    K4_SAME(m_bDecelX);
    K4_SAME(m_bDecelY);
    K4_SAME(m_nBaseBoxW);
    K4_SAME(m_nBaseBoxH);
    K4_SAME(m_dVX);
    K4_SAME(m_dVY);
    K4_SAME(m_dMoveVX);
    K4_SAME(m_dMoveVY);
    K4_SAME(m_nOperator);
    K4_SAME(m_nGroup);
    K4_SAME(m_nCellLeft);
    K4_SAME(m_nCellTop);
    K4_SAME(m_nCellRight);
    K4_SAME(m_nCellBottom);
    K4_SAME(m_bFacingRight);
    K4_SAME(m_bScrollSync);
    K4_SAME(m_nBoxW);
    K4_SAME(m_nBoxH);
    K4_SAME(m_bFlying);
    K4_SAME(m_nBlockMode);
    K4_SAME(m_dX);
    K4_SAME(m_dY);
    K4_SAME(m_dRight);
    K4_SAME(m_dBottom);
    K4_SAME(m_bPresent);
    K4_SAME(m_bOnScreen);
    // The animation.
    K4_SAME(m_AnimPattern.m_nSeq);
    K4_SAME(m_AnimPattern.m_nStep);
    K4_SAME(m_AnimPattern.m_nCount);
    // The projectile.
    K4_SAME(m_nShotList);
    K4_SAME(m_bIsShot);
    K4_SAME(m_nRangeTicks);
    K4_SAME(m_nLifeTicks);
    K4_SAME(m_nTick);
    K4_SAME(m_bAccel);
    K4_SAME(m_nHomingKind);
    K4_SAME(m_bLifeLimit);
    K4_SAME(m_bRangeLimit);
    K4_SAME(m_bStopAtRange);
    K4_SAME(m_nShotBlockMode);
    K4_SAME(m_bInvisible);
    K4_SAME(m_nGiant);
    K4_SAME(m_nZ);
    K4_SAME(m_dOwnVX);
    K4_SAME(m_dOwnVY);
    K4_SAME(m_bHomingDone);
    K4_SAME(m_nHomingStart);
    K4_SAME(m_nHomingEnd);
    K4_SAME(m_dHomingSpeed);
    K4_SAME(m_dWavePhase);
    K4_SAME(m_dWaveSpare);
    K4_SAME(m_dWaveSin);
    K4_SAME(m_dWaveCos);
    K4_SAME(m_dAccel);
    K4_SAME(m_pTarget);
    K4_SAME(m_nOwnerSerial);
    K4_SAME(m_nSwordFrame);
    // Only the hit list's length is compared, not its entries.
    K4_SAME(m_listHit.size());
#undef K4_SAME
    // A byte comparison of the hit box requires bit-identical doubles, so 0.0 against -0.0 would
    // count as different here.
    EXPECT_EQ(std::memcmp(&a.m_HitBox, &b.m_HitBox, sizeof a.m_HitBox), 0);
    EXPECT_EQ(a.m_AnimPattern.SharesTable(), b.m_AnimPattern.SharesTable());
    EXPECT_EQ(a.m_AnimPattern.Sequences(), b.m_AnimPattern.Sequences());
    EXPECT_EQ(RecordBytes(a.m_Shot), RecordBytes(b.m_Shot));
}

// An empty subclass, so these tests run on ProjectileWorld's stage setup under their own fixture
// name.
class ProjectileLaunch : public ProjectileWorld {};

// One way to launch: shape edits the default record, spawn gives the place and velocity, and
// byChara picks the character firer over the hero.
struct LaunchCase {
    const char* what;
    int type;
    std::function<void(cEdShot&)> shape;
    SpawnInfo spawn;
    bool byChara;  // fired by a computer character of group 2 aiming at the hero
};

TEST_F(ProjectileLaunch, MadeWithItsRecordEqualsOneGivenItByInit) {
    SwordType(3, 24, 12);
    const LaunchCase cases[] = {
        {"straight shot", kCmdShot, [](cEdShot&) {}, Spawn(600, 500, 3, 0), false},
        {"large, other side, accelerating", kCmdShot,
         [](cEdShot& s) {
             s.nGiant = 3;
             s.bUserSide = 0;
             s.nSide = 5;
             s.bAccel = 1;
             s.nAccel = 4;
             s.nAccelInc = 2;
             s.nGraphic = 7;
             s.nZ = 2;
         },
         [] {
             // An immediately invoked lambda lets the aggregate initializer take a SpawnInfo whose
             // clone value is changed after Spawn builds it.
             SpawnInfo s = Spawn(640, 520, -2, 1);
             s.nClone = 3;
             return s;
         }(),
         false},
        {"range and life limits, damaged size", kCmdShot,
         [](cEdShot& s) {
             s.nGiant = 40;
             s.bRangeLimit = 1;
             s.bStopAtRange = 1;
             s.bLifeLimit = 1;
             s.nBlockMode = 2;
             s.bInvisible = 1;
         },
         Spawn(700, 540, 0, -4, 6, 9), false},
        {"homing on the firer's target", kCmdShot,
         [](cEdShot& s) {
             // The aim-target kind needs a firer holding a target, so this case sets byChara and
             // the firer below points at the hero.
             s.nHomingKind = static_cast<std::int8_t>(kHomingAimTarget);
             s.bGuided = 1;
             s.nGiant = 0;
         },
         Spawn(660, 560, 1, 1), true},
        {"sword", kCmdSword,
         [](cEdShot& s) {
             s.nHomingKind = 1;  // the sword type
             s.nGiant = 2;
         },
         Spawn(620, 600, 0, 0), true},
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case, so one case's shape never carries over into the next.
        cEdShot record = Record(25);
        c.shape(record);
        cActorBase* firer = &Stage.Player[0];
        if (c.byChara) {
            cCharaActor& chara = Chara(40, 2, 800, 600, 1);
            // Sets the target before either projectile is made, so both see the same target at
            // creation.
            chara.m_pTarget = &Stage.Player[0];
            firer = &chara;
        }
        // Read before the launch: LaunchProjectile must advance ShotSerial by exactly one, and the
        // general projectile is given this pre-launch value so both carry the same serial.
        const int serial = game->ShotSerial();
        ASSERT_TRUE(LaunchProjectile(game->Projectiles(), *firer, c.type, record, c.spawn));
        ASSERT_EQ(game->ShotSerial(), serial + 1);
        // The launched projectile is the last entry in the container's order.
        cProjectile& launched = *game->Projectiles().InOrder().back();

        // The general path: a default projectile from Add, filled by Init, then handed to
        // AddProjectile as the launch would.
        cProjectile& general = game->Projectiles().Add();
        general.Init(serial, *firer, c.type, record, c.spawn);
        game->AddProjectile(general);

        ExpectSameProjectile(launched, general);
        // And both fly on alike.
        for (int tick = 0; tick < 12; ++tick) {
            SCOPED_TRACE(tick);
            ASSERT_EQ(launched.Update(), general.Update());
            ASSERT_EQ(launched.m_AnimPattern.Next(), general.m_AnimPattern.Next());
        }
        ExpectSameProjectile(launched, general);

        // Both must be found and removed, and a case's character is cleared, so the next case
        // starts from an empty stage.
        EXPECT_TRUE(game->RemoveProjectile(launched.Id()));
        EXPECT_TRUE(game->RemoveProjectile(general.Id()));
        if (c.byChara) ClearCharas();
    }
}

// A projectile reads its animation from the one copy of its step table that all projectiles
// share: a shot alternates two cells of 8 steps for ever, a sword shows three of 7 steps and
// ends. It runs as a pattern holding its own copy would, and so does an object copied from it
// (CopyFrom, the root's assignment), also after the projectile is gone.
TEST_F(ProjectileLaunch, SharedAnimationRunsAsAnOwnCopyAndSurvivesCopies) {
    SwordType(3);
    // The sword walks cells 0, 1 and 2 for 7 steps each and then ends. The shot alternates cells 0
    // and 1 for 8 steps each and restarts.
    const ANIMSEQ swordSeq{{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {ANIM_ONESHOT_END, 0, 0}};
    const ANIMSEQ shotSeq{{0, 8, 0}, {1, 8, 0}, {ANIM_RESTART, 0, 0}};
    for (const int type : {kCmdShot, kCmdSword}) {
        SCOPED_TRACE(type);
        cEdShot record = Record();
        if (type == kCmdSword) record.nHomingKind = 1;
        ASSERT_TRUE(LaunchProjectile(game->Projectiles(), Stage.Player[0], type, record,
                                     Spawn(600, 500, 3, 0)));
        cProjectile& made = *game->Projectiles().InOrder().back();
        const cAnimPattern& anim = made.m_AnimPattern;
        ASSERT_TRUE(anim.SharesTable());
        // The pattern keeps no table of its own: Sequences() reads the shared one, in which
        // sequence 0 is the sword's and sequence 1 the shot's.
        EXPECT_TRUE(anim.m_vecSeq.empty());
        ASSERT_EQ(anim.Sequences().Size(), 2u);
        EXPECT_EQ(anim.Sequences()[0], swordSeq);
        EXPECT_EQ(anim.Sequences()[1], shotSeq);
        EXPECT_EQ(anim.m_nSeq, type == kCmdShot ? 1 : 0);

        // A pattern holding its own copy of the same table, in the same sequence, is the reference
        // the shared one must match.
        cAnimPattern own;
        own.m_vecSeq = anim.Sequences();
        own.SetSeq(anim.m_nSeq, 1);
        for (int i = 0; i < 5; ++i) ASSERT_EQ(made.m_AnimPattern.Next(), own.Next());
        cGameObject copied;
        copied.CopyFrom(made);
        cGameObject assigned;
        // Before the assignment, assigned owns a one-sequence table, so the assignment has to
        // replace an owned table with the shared one.
        assigned.Init(0, 0, 0, 0, nullptr, 0, 0, 0, 16, 16, 16, 16, 0, 0, 0);
        assigned.m_AnimPattern.m_vecSeq = {ANIMSEQ{{9, 1, 0}, {ANIM_HOLD, 0, 0}}};
        assigned = made;
        EXPECT_TRUE(copied.m_AnimPattern.SharesTable());
        EXPECT_TRUE(assigned.m_AnimPattern.SharesTable());
        // The projectile goes before the copies run on, so they must still read the table
        // afterwards.
        ASSERT_TRUE(game->RemoveProjectile(made.Id()));
        // 40 steps pass the shot's 16-step cycle twice and the sword's 21 steps once, so both the
        // restart and the end are crossed.
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE(i);
            const int expected = own.Next();
            ASSERT_EQ(copied.m_AnimPattern.Next(), expected);
            ASSERT_EQ(assigned.m_AnimPattern.Next(), expected);
            // The step and count must match too, not only the cell returned.
            ASSERT_EQ(copied.m_AnimPattern.m_nStep, own.m_nStep);
            ASSERT_EQ(assigned.m_AnimPattern.m_nCount, own.m_nCount);
        }
    }
}

}  // namespace
