// The status condition: the narrow comparisons and percentages it is built from, each
// status compared at its own width, percent operands, every operand source, the system
// statuses with their special values, variables, and the target.
#include "flow/status_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "data/player/game_progress.h"
#include "data/project/stage_record.h"
#include "flow/conditions.h"
#include "platform/os/random.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/collision/block_map.h"
#include "stage/play/engine_globals.h"
#include "stage/play/game_scene.h"

namespace {

// Each row cuts v and n to the width before CompareByOp8 or CompareByOp16 compares them. At 8
// bits, 300 becomes 44 and 128 becomes -128. At 16 bits, 70000 becomes 4464 and 65535 becomes -1.
// Under code 0 those pairs compare equal. The row {8, 127, 128, 4} compares 127 with -128.
TEST(StatusArithmetic, NarrowFormsTruncateBeforeTheyCompute) {
    struct Cmp {
        int width;
        std::int32_t v, n;
        int code;
        bool expected;
    };
    const Cmp compares[] = {
        {8, 300, 44, 0, true},      {8, -1, 255, 0, true},   {8, 128, -128, 0, true},
        {8, -128, 3, 7, true},      {8, 256, 0, 0, true},    {8, 127, 128, 4, true},
        {8, 6, 259, 6, true},       {8, 7, 256, 6, true},  // 256 is the byte 0
        {16, 70000, 4464, 0, true}, {16, 32768, 0, 5, true}, {16, 65535, -1, 0, true},
        {16, 5, 5, 9, false},
    };
    for (const Cmp& c : compares) {
        const bool got =
            c.width == 8 ? CompareByOp8(c.v, c.n, c.code) : CompareByOp16(c.v, c.n, c.code);
        // The message names width, value, code and operand, so a failing row can be found in the
        // table.
        EXPECT_EQ(got, c.expected) << c.width << ": " << c.v << " code " << c.code << " " << c.n;
    }

    // The percent helpers narrow the value first and then take the share. The share itself is
    // narrowed again to the width.
    EXPECT_EQ(PercentOf8(300, 100), 44);   // a is the byte 44
    EXPECT_EQ(PercentOf8(100, 200), -56);  // 200 kept as a byte
    // -3 times 150 % is -4.5, which the byte form gives as -5.
    EXPECT_EQ(PercentOf8(-3, 150), -5);
    // 70000 at 16 bits is 4464, and 100 % leaves it unchanged.
    EXPECT_EQ(PercentOf16(70000, 100), 4464);
    EXPECT_EQ(PercentOf16(200, 20000), -25536);  // 40000 kept as 16 bits

    // Every value and bound here fits a signed byte. So Clamp on an int32 and Clamp8 on the
    // narrowed byte must give the same answer: 5 stays, -1 rises to 0, 11 falls to 10, and -30
    // rises to -20.
    struct Range {
        std::int32_t value, lo, hi, expected;
    };
    for (const Range& r : {Range{5, 0, 10, 5}, Range{-1, 0, 10, 0}, Range{11, 0, 10, 10},
                           Range{-30, -20, 20, -20}}) {
        std::int32_t v = r.value;
        Clamp(v, r.lo, r.hi);
        EXPECT_EQ(v, r.expected);
        std::int8_t b = static_cast<std::int8_t>(r.value);
        Clamp8(b, r.lo, r.hi);
        EXPECT_EQ(b, r.expected);
    }
}

// The arguments, as these calls use them, are: status value, percent reference, operand, code,
// percent flag, lower bound and upper bound. The percent flag swaps the operand for operand % of
// the reference, held inside the bounds.
TEST(StatusArithmetic, PercentModeReplacesTheOperandByAClampedShareOfTheReference) {
    // 50 % of 200 = 100.
    EXPECT_TRUE(TestStatusCompare(100, 200, 50, 2, 1, 0, 999999));
    // Code 2 passes 100 against 100 but fails 99, so it holds when the value is at least the
    // operand.
    EXPECT_FALSE(TestStatusCompare(99, 200, 50, 2, 1, 0, 999999));
    EXPECT_FALSE(TestStatusCompare(100, 200, 50, 0, 0, 0, 999999));  // plain 50
    EXPECT_TRUE(TestStatusCompare(50, 200, 50, 0, 0, 0, 999999));
    // 200 % of 999999 is held to the range.
    EXPECT_TRUE(TestStatusCompare(999999, 999999, 200, 0, 1, 0, 999999));
    // -50 % of 100 is -50, raised to the lower bound 0.
    EXPECT_TRUE(TestStatusCompare(0, 100, -50, 0, 1, 0, 999999));
    // Without percent the operand is not clamped, only truncated to the width.
    EXPECT_FALSE(TestStatusCompare(999999, 0, 2000000, 0, 0, 0, 999999));
    // With percent off, 300 is cut to the byte 44, and the upper bound 99 plays no part.
    EXPECT_TRUE(TestStatusCompare8(44, 0, 300, 0, 0, 0, 99));
    // 70000 becomes 4464 at 16 bits even though it lies above the bound 119.
    EXPECT_TRUE(TestStatusCompare16(4464, 0, 70000, 0, 0, 0, 119));
    // 100 % of 40 = 40, held to 0..20.
    EXPECT_TRUE(TestStatusCompare8(20, 40, 100, 0, 1, 0, 20));
    // 50 % of 1000 is 500, held down to 119.
    EXPECT_TRUE(TestStatusCompare16(119, 1000, 50, 0, 1, 0, 119));
}

// A running game scene and two computer characters with distinct statuses; the progress,
// the running stage and the generator are brought back afterwards.
class StatusWorld : public ::testing::Test {
protected:
    // Globals are reset first so state left by an earlier test cannot leak in. lpGame points at
    // this scene, so the system statuses and stage variables are read from it.
    void SetUp() override {
        ResetEngineGlobals();
        EdStageWork.SetGameSpeed(10);
        Progress.m_nLives = 3;
        Progress.m_nScore = 1200;
        scene_ = std::make_unique<cGameScene>();
        lpGame = scene_.get();
        scene_->SetTimeLeft(120);
        scene_->SetNoTimeLimit(0);

        // Both actors are computer characters (operator 1), which decides whether their sight can
        // be read as an operand. The variable vectors are sized so that indices 2 and 3 exist.
        for (cCharaActor* a : {&self, &other}) {
            a->m_nOperator = 1;
            a->m_vecVar.resize(kCharaVarCount, 0);
        }
        // Several values are chosen so that the status width shows. Character ID 44 and Z 3 are
        // matched by 300 and 259 at 8 bits. Emblem 100 is matched by 65636 at 16 bits. Body power
        // 70000 only matches at full 32 bits. Body impact -3 reads back as the byte 253.
        cEdChara& c = self.m_Chara;
        self.m_vecVar[3] = -7;
        self.m_nHp = 150;
        self.m_nSp = 20;
        c.nMaxHp = 200;
        c.nMaxSp = 40;
        c.nCharaId = 44;
        c.nZ = 3;
        c.nEmblem = 100;
        c.nSight = 5;
        c.nBodyPower = 70000;
        c.nBodyImpact = -3;
        c.nDefense = 1000;
        c.nImpactResist = 7;
        c.nStopping = 150;
        c.nScore = -500;
        other.m_nHp = 60;
        other.m_Chara.nSight = 9;
    }
    // Targets are released while both actors still exist, before the scene goes.
    void TearDown() override {
        self.ReleaseTargets();
        scene_.reset();
        ResetEngineGlobals();
    }

    // The link is recorded both ways: the pointer on self, and self in the other's list of actors
    // that target it.
    void TargetOther() {
        self.m_pTarget = &other;
        other.m_vecTargetedBy.push_back(&self);
    }

    // A status condition on the actor's (whose 0) status with a constant operand.
    static cEdCondition OnStatus(int whose, int index, std::int32_t operand, int code,
                                 int percent = 0) {
        // nSubject 0 makes a status the subject, where VariablesAsTheSubject sets 1 for a
        // variable. In these tests whose 0 is the actor, 1 its target and 2 the system. The small
        // fields are narrowed to int8.
        cEdCondition c;
        c.nKind = kCondStatus;
        c.nSubject = 0;
        c.nWhose = static_cast<std::int8_t>(whose);
        c.nItem = static_cast<std::int8_t>(index);
        c.nSource = kOperandConstant;
        c.nValue = operand;
        c.nOp = static_cast<std::int8_t>(code);
        c.bPercent = static_cast<std::int8_t>(percent);
        return c;
    }

    std::unique_ptr<cGameScene> scene_;
    cCharaActor self;
    cCharaActor other;
};

// Every case goes through TestStatusCondition and through the general TestCondition, and both must
// give the same answer.
TEST_F(StatusWorld, EachCharacterStatusIsComparedAtItsWidth) {
    struct Case {
        int index;
        std::int32_t operand;
        int code;
        int percent;
        bool expected;
    };
    // Worked rows: 75 % of max HP 200 is 150, equal to HP. 76 % is 152, and HP 150 fails code 2
    // against it. 50 % of max SP 40 is 20. Max SP 40 passes code 5 against 41. Z 259 is the byte
    // 3. With percent on, Z fails equality with the operand 0 but passes code 4, since 3 exceeds
    // 0. Defense 1000 passes code 3 against 1000. Score -500 matches only -500.
    const Case cases[] = {
        {kStatusCharaVar, -7, 0, 0, true},
        {kStatusHp, 150, 0, 0, true},
        {kStatusHp, 75, 0, 1, true},  // 75 % of max HP 200
        {kStatusHp, 76, 2, 1, false},
        {kStatusSp, 20, 2, 0, true},
        {kStatusSp, 50, 0, 1, true},  // 50 % of max SP 40
        {kStatusMaxHp, 200, 0, 0, true},
        {kStatusMaxSp, 41, 5, 0, true},
        {kStatusCharaId, 300, 0, 0, true},  // 8 bits: 300 is 44
        {kStatusZ, 259, 0, 0, true},
        {kStatusZ, 300, 0, 1, false},  // no whole to take a share of: the operand is 0
        {kStatusZ, 300, 4, 1, true},
        {kStatusMark, 65636, 0, 0, true},  // 16 bits: 65636 is 100
        {kStatusSight, 5, 0, 0, true},
        {kStatusBodyPower, 4464, 0, 0, false},  // 32 bits: nothing is cut off
        {kStatusBodyPower, 70000, 0, 0, true},
        {kStatusBodyImpact, 253, 0, 0, true},  // the byte -3
        {kStatusDefense, 1000, 3, 0, true},
        {kStatusImpactResist, 7, 0, 0, true},
        {kStatusStopping, 150, 0, 0, true},
        {kStatusScore, -500, 0, 0, true},
        {kStatusScore, -499, 0, 0, false},
        {15, 0, 0, 0, true},  // statuses past the table were never refused
        {-1, 0, 8, 0, true},
    };
    for (const Case& c : cases) {
        cEdCondition cond = OnStatus(0, c.index, c.operand, c.code, c.percent);
        // The character-variable status reads m_vecVar at nVarIndex, which holds -7 in SetUp.
        cond.nVarIndex = 3;  // the character variable of status 0
        EXPECT_EQ(TestStatusCondition(cond, &self), c.expected)
            << "status " << c.index << " code " << c.code << " " << c.operand
            << (c.percent ? " %" : "");
        EXPECT_EQ(TestCondition(cond, &self), c.expected) << "status " << c.index;
    }
}

TEST_F(StatusWorld, TheTargetsStatusAndAMissingTarget) {
    // With whose 1 the condition reads the target's HP, 60, and not the actor's 150.
    TargetOther();
    EXPECT_TRUE(TestStatusCondition(OnStatus(1, kStatusHp, 60, 0), &self));
    EXPECT_FALSE(TestStatusCondition(OnStatus(1, kStatusHp, 150, 0), &self));
    // Once the target is released, even code 1 (not equal) is false. So is a status past the
    // table, and so is a null actor with whose 0.
    self.ReleaseTargets();
    EXPECT_FALSE(TestStatusCondition(OnStatus(1, kStatusHp, 60, 1), &self));
    EXPECT_FALSE(TestStatusCondition(OnStatus(1, 15, 0, 0), &self));
    EXPECT_FALSE(TestStatusCondition(OnStatus(0, kStatusHp, 0, 1), nullptr));
}

// Reading the stopping status also sets m_dStopDecel from the stored 150 hundredths. It is zeroed
// first so the write shows.
TEST_F(StatusWorld, ReadingTheStopTendencyBringsTheDecelerationUpToDate) {
    self.m_dStopDecel = 0;
    EXPECT_TRUE(TestStatusCondition(OnStatus(0, kStatusStopping, 150, 0), &self));
    EXPECT_NE(self.m_dStopDecel, 0);
    EXPECT_EQ(self.m_dStopDecel, SpeedFromHundredths(150));
}

TEST_F(StatusWorld, SystemStatusesWithTheirSpecialValues) {
    EdStageWork.nAutoScrollX = -30;
    EdStageWork.nAutoScrollY = 45;
    struct Case {
        int index;
        std::int32_t operand;
        int code;
        int percent;
        bool expected;
    };
    // Scroll Y 45 passes code 4 against 40. With percent the score operand is 0, so equality with
    // 1200 fails and code 4 holds. System indices 5 and -1 fail even under code 1, unlike
    // character statuses past the table.
    const Case cases[] = {
        {kSysStatusTime, 120, 0, 0, true},
        {kSysStatusScrollX, -30, 0, 0, true},
        {kSysStatusScrollY, 40, 4, 0, true},
        {kSysStatusScore, 1200, 0, 0, true},
        {kSysStatusScore, 50, 0, 1, false},  // in percent the operand is 0
        {kSysStatusScore, 50, 4, 1, true},
        {kSysStatusLives, 3, 0, 0, true},
        {5, 0, 1, 0, false},
        {-1, 0, 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestStatusCondition(OnStatus(2, c.index, c.operand, c.code, c.percent), &self),
                  c.expected)
            << "system " << c.index << " code " << c.code;
    // The system needs no actor.
    EXPECT_TRUE(TestStatusCondition(OnStatus(2, kSysStatusScore, 1200, 0), nullptr));

    // Lives that never run out are no number to compare: false whatever the comparison.
    Progress.m_nLives = kUnlimitedLives;
    // Each of the eight codes is tried, and none may hold.
    for (int code = 0; code < 8; ++code)
        EXPECT_FALSE(TestStatusCondition(OnStatus(2, kSysStatusLives, 0, code), &self)) << code;

    // Without a time limit the time is 999 to a condition on it...
    scene_->SetNoTimeLimit(1);
    // The scene still stores 999 here. The case checks that the comparison is against 999 while
    // the limit is off.
    scene_->SetTimeLeft(999);
    EXPECT_TRUE(TestStatusCondition(OnStatus(2, kSysStatusTime, 999, 0), &self));
}

// Each source fills its common, stage, own and scroll value with a distinct number, and
// TargetOther makes other's HP 60 readable through whose 1.
TEST_F(StatusWorld, OperandsFromEverySource) {
    Progress.m_vecVariable[4] = 44;
    scene_->StageVars()[6] = -66;
    self.m_vecVar[2] = 22;
    EdStageWork.nAutoScrollY = 45;
    TargetOther();
    struct Case {
        const char* what;
        StatusOperandSpec spec;
        bool ok;
        std::int32_t value;
    };
    // The lambdas build an operand spec from a status (whose, index, and a variable index for the
    // character-variable status) or from a variable (scope, index).
    auto status = [](int whose, int index, int var = 0) {
        StatusOperandSpec s;
        s.nSource = kOperandStatus;
        s.nWhose = whose;
        s.nStatus = index;
        s.nVarIndex = var;
        return s;
    };
    auto variable = [](int scope, int index) {
        StatusOperandSpec s;
        s.nSource = kOperandVariable;
        s.nVarScope = scope;
        s.nVarIndex = index;
        return s;
    };
    // Only nConstant is set, so the spec's default source reads it and gives -12.
    StatusOperandSpec constant;
    constant.nConstant = -12;
    StatusOperandSpec random;
    random.nSource = kOperandRandom;
    // Equal bounds leave the draw one possible value, 7.
    random.nRandMin = random.nRandMax = 7;
    StatusOperandSpec unknown = constant;
    // Source 4 is not a known source, yet the evaluation still succeeds with 0.
    unknown.nSource = 4;
    // Both sight rows fail because self and other are computer characters. Statuses past the table
    // succeed with 0 for the actor and for the system alike.
    const Case cases[] = {
        {"constant", constant, true, -12},
        {"random of one value", random, true, 7},
        {"own HP", status(0, kStatusHp), true, 150},
        {"own variable", status(0, kStatusCharaVar, 2), true, 22},
        {"target's HP", status(1, kStatusHp), true, 60},
        {"own status past the table", status(0, 15), true, 0},
        {"a computer's sight", status(0, kStatusSight), false, 0},
        {"a computer target's sight", status(1, kStatusSight), false, 0},
        {"system scroll", status(2, kSysStatusScrollY), true, 45},
        {"system score", status(2, kSysStatusScore), true, 1200},
        {"system time", status(2, kSysStatusTime), true, 120},
        {"system lives", status(2, kSysStatusLives), true, 3},
        {"system past the table", status(2, 5), true, 0},
        {"common variable", variable(0, 4), true, 44},
        {"stage variable", variable(1, 6), true, -66},
        {"no such scope", variable(2, 6), true, 0},
        {"no such source", unknown, true, 0},
    };
    for (const Case& c : cases) {
        // 12345 is a sentinel, so a success that left the value unwritten would show up.
        std::int32_t value = 12345;
        EXPECT_EQ(EvalStatusOperand(c.spec, &self, value), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.what;
        }
    }

    // Only the player's actors have a sight to read.
    self.m_nOperator = 0;
    // With operator 0 the same actor's sight, 5, can now be read.
    std::int32_t sight = 0;
    EXPECT_TRUE(EvalStatusOperand(status(0, kStatusSight), &self, sight));
    EXPECT_EQ(sight, 5);

    // Lives that never run out and a time that does not run read as 0.
    Progress.m_nLives = kUnlimitedLives;
    scene_->SetNoTimeLimit(1);
    scene_->SetTimeLeft(999);
    for (int index : {kSysStatusLives, kSysStatusTime}) {
        std::int32_t value = 12345;
        EXPECT_TRUE(EvalStatusOperand(status(2, index), &self, value));
        EXPECT_EQ(value, 0) << index;
    }

    // Without its target a status operand has nothing to read.
    self.ReleaseTargets();
    std::int32_t value = 0;
    // A status operand fails without its target, and also without an actor at all.
    EXPECT_FALSE(EvalStatusOperand(status(1, kStatusHp), &self, value));
    EXPECT_FALSE(EvalStatusOperand(status(0, kStatusHp), nullptr, value));
}

TEST_F(StatusWorld, AnOperandThatCannotBeHadMakesTheConditionFalse) {
    // "Not equal" would hold for any operand it could read.
    cEdCondition c = OnStatus(0, kStatusHp, 0, 1);
    // The operand now comes from a status picked by nWhose2 and nItem2. Here that is the target's
    // HP, and this test set no target.
    c.nSource = kOperandStatus;
    c.nWhose2 = 1;
    c.nItem2 = kStatusHp;
    EXPECT_FALSE(TestStatusCondition(c, &self));
    c.nWhose2 = 0;
    // Sight of a computer character cannot be read, so code 1 is false again.
    c.nItem2 = kStatusSight;
    EXPECT_FALSE(TestStatusCondition(c, &self));
    c.nItem2 = kStatusMaxHp;  // 200, not HP 150
    EXPECT_TRUE(TestStatusCondition(c, &self));
}

TEST_F(StatusWorld, ARandomOperandDrawsOnceWithinItsBoundsInEitherOrder) {
    // Reversed bounds are accepted. A draw from 151..300 always exceeds HP 150, so code 3 holds
    // every time. A draw from 0..149 never reaches 150, so it fails every time.
    cEdCondition c = OnStatus(0, kStatusHp, 0, 3);  // HP ≤ the draw
    c.nSource = kOperandRandom;
    c.nRandMin = 300;
    c.nRandMax = 151;
    plat::srand(99);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(TestStatusCondition(c, &self));
    c.nRandMin = 149;
    c.nRandMax = 0;
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(TestStatusCondition(c, &self));

    // One number per test.
    plat::srand(5);
    TestStatusCondition(c, &self);
    const int next = plat::rand();
    plat::srand(5);
    plat::rand();
    EXPECT_EQ(plat::rand(), next);
}

// nSubject 1 makes a variable the subject. Scope 0 reads Progress.m_vecVariable, scope 1 the
// scene's stage variables, and scope 2 nothing. No actor is passed, and none is needed.
TEST_F(StatusWorld, VariablesAsTheSubject) {
    Progress.m_vecVariable[9] = 90;
    scene_->StageVars()[9] = -9;
    struct Case {
        int scope;
        std::int32_t operand;
        int code;
        int percent;
        bool expected;
    };
    // Worked rows: common 90 passes code 6 against 30. With percent on, the operand is 0, so stage
    // -9 fails equality but passes code 5. Scope 2 fails even under code 1.
    const Case cases[] = {
        {0, 90, 0, 0, true}, {0, 30, 6, 0, true},
        {1, -9, 0, 0, true}, {1, -9, 0, 1, false},  // in percent the operand is 0
        {1, 50, 5, 1, true}, {2, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        cEdCondition cond = OnStatus(0, 0, c.operand, c.code, c.percent);
        cond.nSubject = 1;
        cond.nVarScope = static_cast<std::int8_t>(c.scope);
        cond.nVarIndex = 9;
        EXPECT_EQ(TestStatusCondition(cond, nullptr), c.expected)
            << "scope " << c.scope << " code " << c.code;
    }
}

}  // namespace
