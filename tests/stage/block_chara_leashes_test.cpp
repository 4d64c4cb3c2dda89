// The answers an actor holds about the block characters must be those it would get by asking
// anew: random scenes of lifts that creep, leap, arrive from afar, come, go, change kind, die,
// grow or move in another actor's turn, with riders, jumpers, flyers and the hero among them,
// are played once holding answers and once asking every time, and every actor must end every
// turn the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "data/project/stage_record.h"
#include "scene/scene_fixture.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_chara_collision.h"
#include "stage/collision/block_chara_index.h"
#include "stage/collision/block_collision.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"
#include "support/map_cells.h"
#include "support/place_box.h"

namespace {

constexpr int kPlayer = 0;
constexpr int kComputer = 1;
constexpr int kWalk = 0;
constexpr int kFlyHit = 2;
constexpr int kFlyDie = 3;

// One flow of each trigger the block characters raise, so that the log shows which started.
const int kTriggers[] = {kTriggerBlockCharaHit, kTriggerBlockCharaRide, kTriggerRiddenByHero,
                         kTriggerRiddenByChara};
void AddTriggerFlows(cActorBase& actor) {
    actor.m_Chara.vecFlow.resize(std::size(kTriggers));
    actor.m_vecFlow.resize(std::size(kTriggers));
    for (std::size_t i = 0; i < std::size(kTriggers); ++i) {
        actor.m_Chara.vecFlow[static_cast<int>(i)].nTrigger =
            static_cast<std::int8_t>(kTriggers[i]);
        actor.m_vecFlow[static_cast<int>(i)].m_vecCmd.resize(1);
    }
    actor.RelinkFlows();
}

class BlockCharaLeashesTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        ASSERT_NE(OpenGameScene(), nullptr);
    }
    void TearDown() override {
        BlockCharaIndex::SetHeldAnswers(true);
        Stage.CharaList.Clear();
        TearDownWorld();
    }

    // The block map of 30 × 20 cells, under axes of 1600 × 1280 dots: the field every case
    // plays on.
    bool BuildField() {
        if (!Stage.BlockMap.Build(30, 20)) return false;
        SetAxis(m_axisX, 1600);
        SetAxis(m_axisY, 1280);
        SetGeometryAxes(&m_axisX, &m_axisY);
        return true;
    }

    // The scene of `seed` played for a number of ticks, holding answers or not: the state of
    // every actor after every turn.
    std::vector<double> Play(std::uint32_t seed, bool held) {
        BlockCharaIndex::SetHeldAnswers(held);
        std::mt19937 rng(seed);
        auto uniform = [&rng](double lo, double hi) {
            return std::uniform_real_distribution<double>(lo, hi)(rng);
        };
        auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
        auto pick = [&rng](std::size_t n) {
            return static_cast<std::size_t>(
                std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
        };

        EdStageWork.SetGameSpeed(seed % 2 ? 10 : 1);
        const double b = EdStageWork.speed.dSubSteps;
        EXPECT_TRUE(BuildField());
        for (int i = 0; i < 12; ++i)
            SetCellHitType(12 + static_cast<int>(pick(30)), 12 + static_cast<int>(pick(20)),
                           kHitSolid);
        Stage.CharaList.Clear();
        Stage.Player.Reset(1);
        lpGame->SetTickTotal(1000);

        // Lifts over a field of 640 × 400 dots from (400, 400), some of them on top of each
        // other; a few stand far away and leap in now and then.
        std::int32_t nextSerial = 1;
        std::vector<cCharaActor*> lifts;
        auto addLift = [&](double x, double y) -> cCharaActor& {
            cCharaActor& c = Stage.CharaList.Add();
            const int w = 16 + 16 * static_cast<int>(pick(4));
            const int h = 8 + 8 * static_cast<int>(pick(3));
            c.Init(nextSerial++, kComputer, 1, 1, nullptr, 0, 0, 0, w, h, 32, 32, 0,
                   chance(0.3) ? kFlyHit : kWalk, 0);
            c.m_Chara.b32Mode = 1;
            NoteBlockCharaFlag(Stage.CharaList, c);
            c.m_bPresent = 1;
            PlaceBox(c, x, y);
            c.SavePosition();
            AddTriggerFlows(c);
            return c;
        };
        for (int i = 0; i < 24; ++i) addLift(uniform(400, 1040), uniform(400, 800));
        for (int i = 0; i < 4; ++i) addLift(uniform(3000, 3400), uniform(400, 800));
        // Riders, each put on a lift; a few flyers; the hero as the last.
        std::vector<cActorBase*> riders;
        for (int i = 0; i < 12; ++i) {
            cCharaActor& r = Stage.CharaList.Add();
            const int fly = i % 6 == 5 ? (i % 12 == 5 ? kFlyHit : kFlyDie) : kWalk;
            r.Init(500 + i, kComputer, 0, 1, nullptr, 0, 0, 0, 16, 24, 16, 24, 1, fly, 0);
            riders.push_back(&r);
        }
        cHeroActor& hero = Stage.Player[0];
        static_cast<cActorBase&>(hero).Init(900, kPlayer, 0, 1, nullptr, 0, 0, 0, 16, 24, 16, 24, 1,
                                            kWalk, 0);
        riders.push_back(&hero);
        auto refreshLifts = [&] {
            lifts.clear();
            for (cCharaActor& c : Stage.CharaList)
                if (c.m_nSerial < 500) lifts.push_back(&c);
        };
        refreshLifts();
        for (std::size_t i = 0; i < riders.size(); ++i) {
            cActorBase* r = riders[i];
            // A third raise no flow: nothing can run between what they hold and their ride.
            if (i % 3 != 0) AddTriggerFlows(*r);
            const cCharaActor& under = *lifts[pick(24)];
            PlaceBox(*r, under.m_dX + uniform(-8, under.m_nBoxW - 8), under.m_dY - r->m_nBoxH + 1);
        }

        std::vector<double> log;
        auto record = [&log](const cActorBase& a, int result) {
            const double values[] = {a.m_dX,
                                     a.m_dY,
                                     a.m_dRight,
                                     a.m_dBottom,
                                     a.m_dVX,
                                     a.m_dVY,
                                     a.m_dMoveVX,
                                     a.m_dMoveVY,
                                     a.m_rcRide.left,
                                     a.m_rcRide.top,
                                     a.m_rcRide.right,
                                     a.m_rcRide.bottom,
                                     double(a.m_bContactLeft),
                                     double(a.m_bContactRight),
                                     double(a.m_bContactUp),
                                     double(a.m_bContactDown),
                                     double(a.m_bRiding),
                                     double(a.m_nRideSerial),
                                     double(a.m_bLeftRide),
                                     double(a.m_bJumping),
                                     double(a.m_bAirborne),
                                     double(a.m_bHitCeiling),
                                     double(a.m_bFalling),
                                     double(a.m_nJumpCount),
                                     double(result)};
            log.insert(log.end(), std::begin(values), std::end(values));
        };
        auto recordTriggers = [&log](cActorBase& a) {
            for (int i = 0; i < static_cast<int>(a.m_vecFlow.Size()); ++i) {
                log.push_back(a.m_vecFlow[i].m_bRunning);
                a.m_vecFlow[i].m_bRunning = 0;
            }
        };

        for (int tick = 0; tick < 120; ++tick) {
            lpGame->SetTickTotal(lpGame->TickTotal() + 1);
            for (cCharaActor* c : lifts) {
                c->SavePosition();
                c->ResetFlowFrameFlags();
            }
            for (cActorBase* r : riders) {
                r->SavePosition();
                r->m_bContactLeft = r->m_bContactRight = r->m_bContactUp = r->m_bContactDown = 0;
                // A tick a frame: a flow is tested once a frame, so every tick may start it.
                r->ResetFlowFrameFlags();
            }
            // The lifts' own turns: most creep, some leap, now and then one from afar arrives
            // under a rider.
            for (cCharaActor* c : lifts) {
                double dx = 0, dy = 0;
                if (chance(0.7)) {
                    dx = uniform(-1.5, 1.5) / b;
                    dy = uniform(-1.5, 1.5) / b;
                } else if (chance(0.1)) {
                    dx = uniform(-40, 40);
                    dy = uniform(-40, 40);
                } else if (chance(0.03)) {
                    const cActorBase& r = *riders[pick(riders.size())];
                    dx = r.m_dX + uniform(-20, 8) - c->m_dX;
                    dy = r.m_dBottom + uniform(-6, 4) - c->m_dY;
                }
                c->m_dVX = dx;
                c->m_dVY = dy;
                PlaceBox(*c, c->m_dX + dx, c->m_dY + dy);
            }
            // Lifts that come, go, change kind, die or stop being present.
            if (chance(0.08)) addLift(uniform(400, 1040), uniform(400, 800));
            if (chance(0.05) && !lifts.empty())
                Stage.CharaList.Remove(lifts[pick(lifts.size())]->Id());
            refreshLifts();
            if (chance(0.05) && !lifts.empty()) {
                cCharaActor& c = *lifts[pick(lifts.size())];
                c.m_Chara.b32Mode = c.m_Chara.b32Mode ? 0 : 1;
                NoteBlockCharaFlag(Stage.CharaList, c);
            }
            if (chance(0.05) && !lifts.empty()) {
                cCharaActor& c = *lifts[pick(lifts.size())];
                c.m_bDying = c.m_bDying ? 0 : 1;
            }
            if (chance(0.05) && !lifts.empty()) {
                cCharaActor& c = *lifts[pick(lifts.size())];
                c.m_bPresent = c.m_bPresent ? 0 : 1;
            }

            for (cActorBase* r : riders) {
                // Between two turns a lift may move by another actor's command or grow.
                if (chance(0.05) && !lifts.empty()) {
                    cCharaActor& c = *lifts[pick(lifts.size())];
                    NoteBlockCharaMoves();
                    PlaceBox(c, r->m_dX + uniform(-30, 30), r->m_dBottom + uniform(-10, 10));
                }
                if (chance(0.02) && !lifts.empty()) {
                    cCharaActor& c = *lifts[pick(lifts.size())];
                    c.SetScale(c.m_nBoxW == c.m_nBaseBoxW ? 2 : 1,
                               c.m_nBoxW == c.m_nBaseBoxW ? 1 : 2);
                }
                if (r->m_bRiding) RideBlockChara(*r, Stage.CharaList);
                // A jump off, a knock upward, or a walk and a fall.
                if (r->m_bRiding && chance(0.03)) {
                    r->m_bRiding = 0;
                    r->m_dVY = -4 / b;
                }
                r->m_dKnockVY = chance(0.02) ? -1 : 0;
                if (chance(0.1)) r->m_dVX = uniform(-2, 2) / b;
                if (!r->m_bRiding && r->m_bFlying == 0) r->m_dVY += 0.5 / b;
                PlaceBox(*r, r->m_dX + r->m_dVX, r->m_dY + r->m_dVY);
                // The map blocks of the turn may have set a contact flag or two.
                std::int32_t* flags[] = {&r->m_bContactLeft, &r->m_bContactRight, &r->m_bContactUp,
                                         &r->m_bContactDown};
                if (chance(0.08)) *flags[pick(4)] = 1;
                if (chance(0.03)) *flags[pick(4)] = 1;
                record(*r, CollideBlockCharas(*r, Stage.CharaList));
                recordTriggers(*r);
                // A rider that fell far is put on a lift again.
                if (r->m_dY > 1200 && !lifts.empty()) {
                    const cCharaActor& c = *lifts[pick(lifts.size())];
                    PlaceBox(*r, c.m_dX, c.m_dY - r->m_nBoxH);
                }
            }
            for (cCharaActor* c : lifts) recordTriggers(*c);
        }
        return log;
    }

    static void SetAxis(ScrollAxis& a, int extent) {
        a.m_dPos = 0;
        a.m_nMargin = 10;
        a.m_nLow = a.m_nAreaLow = 0;
        a.m_nHigh = a.m_nAreaHigh = a.m_nExtent = extent;
    }

    ScrollAxis m_axisX;
    ScrollAxis m_axisY;
};

TEST_F(BlockCharaLeashesTest, HeldAnswersGiveWhatAskingAnewGives) {
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const std::uint64_t heldBefore = BlockCharaIndex::HeldAnswers();
        const std::uint64_t gatheredBefore = BlockCharaIndex::GatheredAnswers();
        const std::uint64_t quietBefore = QuietWalkerTurns();
        const std::vector<double> asked = Play(seed, false);
        // Switched off, no answer is held nor gathered, and no call is answered by one.
        EXPECT_EQ(BlockCharaIndex::HeldAnswers(), heldBefore);
        EXPECT_EQ(BlockCharaIndex::GatheredAnswers(), gatheredBefore);
        EXPECT_EQ(QuietWalkerTurns(), quietBefore);
        const std::vector<double> kept = Play(seed, true);
        // Both ways ran: many questions took a held answer, and many gathered anew; many
        // walkers' calls were their held answer alone.
        const std::uint64_t heldCount = BlockCharaIndex::HeldAnswers() - heldBefore;
        const std::uint64_t gatheredCount = BlockCharaIndex::GatheredAnswers() - gatheredBefore;
        EXPECT_GT(heldCount, 500u);
        EXPECT_GT(gatheredCount, 100u);
        EXPECT_GT(QuietWalkerTurns() - quietBefore, 100u);
        EXPECT_EQ(kept.size(), asked.size());
        // Compared bit for bit: the same steps give the same doubles.
        const std::size_t common = std::min(kept.size(), asked.size());
        std::size_t firstDiffering = common;
        for (std::size_t i = 0; i < common; ++i) {
            if (std::memcmp(&kept[i], &asked[i], sizeof(double)) != 0) {
                firstDiffering = i;
                break;
            }
        }
        EXPECT_EQ(firstDiffering, common) << "the state logged at " << firstDiffering;
    }
}

// A box with its edges out of order (no width or no height) holds none of its corners: each
// may lie in a block character that misses the box, and the four of them covered crush the
// actor however many questions came before and whatever it holds.
TEST_F(BlockCharaLeashesTest, CornersOfABoxOutOfOrderAreAskedWhatItHolds) {
    struct Case {
        const char* what;
        int w, h;
        DoubleRect lifts[2];
    };
    // The actor stands at (100, 50).
    const Case cases[] = {
        {"no width", 0, 24, {{99.5, 40, 120, 80}, {80, 40, 99.4, 80}}},
        {"no height", 16, 0, {{90, 49.5, 130, 60}, {90, 40, 130, 48.5}}},
    };
    EdStageWork.SetGameSpeed(10);
    ASSERT_TRUE(BuildField());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (const bool held : {false, true}) {
            BlockCharaIndex::SetHeldAnswers(held);
            Stage.CharaList.Clear();
            lpGame->SetTickTotal(lpGame->TickTotal() + 1);
            std::int32_t serial = 1;
            for (const DoubleRect& box : test.lifts) {
                cCharaActor& lift = Stage.CharaList.Add();
                lift.Init(serial++, kComputer, 1, 1, nullptr, 0, 0, 0, 32, 32, 32, 32, 0, kWalk, 0);
                lift.m_Chara.b32Mode = 1;
                NoteBlockCharaFlag(Stage.CharaList, lift);
                lift.m_bPresent = 1;
                lift.m_dX = box.left;
                lift.m_dY = box.top;
                lift.m_dRight = box.right;
                lift.m_dBottom = box.bottom;
                lift.SavePosition();
            }
            cCharaActor& actor = Stage.CharaList.Add();
            actor.Init(50, kComputer, 0, 1, nullptr, 0, 0, 0, test.w, test.h, 16, 24, 1, kWalk, 0);
            PlaceBox(actor, 100, 50);
            actor.SavePosition();
            // Enough questions in one tick for answers to be held.
            for (int call = 0; call < 12; ++call)
                EXPECT_EQ(CollideBlockCharas(actor, Stage.CharaList), kCollideDeath)
                    << "call " << call << (held ? ", holding answers" : "");
        }
    }
}

// Leashes compared in a tick serve no more in that tick once held answers are switched off,
// nor once a block character asked (it moves in its own turn without a note): the next
// question is not answered by what was compared before.
TEST_F(BlockCharaLeashesTest, NoComparisonServesOnceSwitchedOffOrABlockCharacterAsked) {
    EdStageWork.SetGameSpeed(10);
    ASSERT_TRUE(BuildField());
    Stage.CharaList.Clear();
    lpGame->SetTickTotal(lpGame->TickTotal() + 1);
    cCharaActor& lift = Stage.CharaList.Add();
    lift.Init(1, kComputer, 1, 1, nullptr, 0, 0, 0, 32, 32, 32, 32, 0, kWalk, 0);
    lift.m_Chara.b32Mode = 1;
    NoteBlockCharaFlag(Stage.CharaList, lift);
    lift.m_bPresent = 1;
    PlaceBox(lift, 400, 400);
    lift.SavePosition();
    cCharaActor& walker = Stage.CharaList.Add();
    walker.Init(50, kComputer, 0, 1, nullptr, 0, 0, 0, 16, 24, 16, 24, 1, kWalk, 0);
    PlaceBox(walker, 200, 200);
    walker.SavePosition();
    // Enough questions in the tick for the leashes to be compared.
    for (int call = 0; call < 12; ++call) CollideBlockCharas(walker, Stage.CharaList);
    ASSERT_NE(BlockCharaIndex::Held(Stage.CharaList, walker), nullptr);

    BlockCharaIndex::SetHeldAnswers(false);
    EXPECT_EQ(BlockCharaIndex::Held(Stage.CharaList, walker), nullptr);
    EXPECT_EQ(BlockCharaIndex::HeldIfCompared(Stage.CharaList, walker), nullptr);
    const std::uint64_t held = BlockCharaIndex::HeldAnswers();
    for (int call = 0; call < 12; ++call) CollideBlockCharas(walker, Stage.CharaList);
    EXPECT_EQ(BlockCharaIndex::HeldAnswers(), held);

    BlockCharaIndex::SetHeldAnswers(true);
    BlockCharaLeashes* leashes = BlockCharaIndex::Held(Stage.CharaList, walker);
    ASSERT_NE(leashes, nullptr);
    const std::uint64_t syncs = leashes->Syncs();
    EXPECT_EQ(BlockCharaIndex::Held(Stage.CharaList, lift), nullptr);
    EXPECT_EQ(BlockCharaIndex::HeldIfCompared(Stage.CharaList, walker), nullptr);
    // Asked again, the leashes are compared anew.
    ASSERT_NE(BlockCharaIndex::Held(Stage.CharaList, walker), nullptr);
    EXPECT_GT(leashes->Syncs(), syncs);
}

// A walker's call answered by what it holds stays right when a flow of the call's triggers moves
// the walker or a block character (starting a flow of those triggers runs no command today; the
// step must not rely on it). Each case makes one change after the answer was found and before
// the step: a crush that the held answer cannot see must still be found, and with nothing
// changed the answer keeps the ride.
TEST_F(BlockCharaLeashesTest, AWalkersHeldAnswerServesOnlyWhileNothingMovedSinceItWasFound) {
    enum class Change { kNone, kWalkerMoved, kBlockCharaMoved, kBlockCharaMovedAndCompared };
    struct Case {
        const char* what;
        Change change;
        int result;
    };
    const Case cases[] = {
        {"nothing moved", Change::kNone, kCollideOk},
        {"the walker moved into a block character", Change::kWalkerMoved, kCollideDeath},
        {"a block character moved over the walker", Change::kBlockCharaMoved, kCollideDeath},
        {"... and the leashes were compared again since", Change::kBlockCharaMovedAndCompared,
         kCollideDeath},
    };
    EdStageWork.SetGameSpeed(1);
    ASSERT_TRUE(BuildField());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Stage.CharaList.Clear();
        lpGame->SetTickTotal(lpGame->TickTotal() + 1);
        // The walker's lift, and a large block character far from it.
        auto addLift = [](std::int32_t serial, double x, double y, int w, int h) -> cCharaActor& {
            cCharaActor& lift = Stage.CharaList.Add();
            lift.Init(serial, kComputer, 1, 1, nullptr, 0, 0, 0, w, h, 32, 32, 0, kWalk, 0);
            lift.m_Chara.b32Mode = 1;
            NoteBlockCharaFlag(Stage.CharaList, lift);
            lift.m_bPresent = 1;
            PlaceBox(lift, x, y);
            lift.SavePosition();
            return lift;
        };
        addLift(1, 100, 200, 64, 16);
        cCharaActor& far = addLift(2, 600, 600, 64, 64);
        cCharaActor& walker = Stage.CharaList.Add();
        walker.Init(50, kComputer, 0, 1, nullptr, 0, 0, 0, 16, 24, 16, 24, 1, kWalk, 0);
        PlaceBox(walker, 120, 176);
        walker.SavePosition();
        walker.m_bRiding = 1;
        walker.m_nRideSerial = 1;
        // Enough questions in the tick for the walker to hold its answer.
        for (int call = 0; call < 12; ++call)
            ASSERT_EQ(CollideBlockCharas(walker, Stage.CharaList), kCollideOk);
        ASSERT_EQ(walker.m_bRiding, 1);

        BlockCharaLeashes* leashes = BlockCharaIndex::Held(Stage.CharaList, walker);
        ASSERT_NE(leashes, nullptr);
        const DoubleRect start = BoxOf(walker);
        const std::vector<cCharaActor*>* near =
            leashes->NearInOrder({start.left, start.top, start.right, start.bottom + 5}, walker);
        ASSERT_NE(near, nullptr);
        const std::uint64_t syncs = leashes->Syncs();

        switch (test.change) {
            case Change::kNone:
                break;
            case Change::kWalkerMoved:
                PlaceBox(walker, 620, 620);
                break;
            case Change::kBlockCharaMoved:
            case Change::kBlockCharaMovedAndCompared:
                NoteBlockCharaMoves();
                PlaceBox(far, start.left - 20, start.top - 20);
                if (test.change == Change::kBlockCharaMovedAndCompared) {
                    ASSERT_EQ(BlockCharaIndex::Held(Stage.CharaList, walker), leashes);
                }
                break;
        }
        EXPECT_EQ(CollideHeldClear(walker, Stage.CharaList, *leashes, *near, syncs, start),
                  test.result);
        if (test.change == Change::kNone) {
            EXPECT_EQ(walker.m_bRiding, 1);
            EXPECT_EQ(walker.m_nRideSerial, 1);
        }
    }
}

}  // namespace
