// The characters' part of a tick's presence pass and bookkeeping on random crowds: the one
// walk that takes each character's presence and books in turn leaves every character, the
// group flags and what it gathers (the running characters, the lives that count down) as the
// two walks of the general order do, and is taken only where it may be.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "flow/conditions.h"
#include "scene/scene_fixture.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/stage_state.h"

namespace {

// What the pass and the bookkeeping may change of a character.
struct Books {
    std::int32_t present, onScreen, inView, running, activated, ignoreX, ignoreY, latch;
    IntRect screen;
    std::int32_t invincible, left, right, up, down;
    // As bits: a box that is not a number is saved as it is.
    std::array<std::uint64_t, 4> saved;
    std::vector<std::int32_t> hitTicks;
    bool operator==(const Books&) const = default;
};

class TickBooksTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        game = OpenGameScene();
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override {
        Stage.CharaList.Clear();
        TearDownWorld();
    }

    // The crowd of the seed, with the scroll where the seed puts it; whether lives count.
    bool Crowd(std::uint32_t seed) {
        Stage.CharaList.Clear();
        game->PresenceAsksOthersNoted() = false;
        std::mt19937 rng(seed);
        auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        auto coin = [&below](int oneIn) { return below(oneIn) == 0 ? 1 : 0; };
        const double sx = below(4000) / 10.0;
        const double sy = below(4000) / 10.0;
        game->ScrollX().m_dPos = sx;
        game->ScrollY().m_dPos = sy;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Half the crowds use activation groups, half have characters that look at their
        // targets: a crowd with neither may take the one walk.
        const bool groups = coin(2);
        const bool targets = coin(2);
        std::vector<cCharaActor*> made;
        const int count = below(40);
        for (int n = 0; n < count; ++n) {
            cCharaActor& c = Stage.CharaList.Add();
            // Around and across the view, some boxes inverted or not a number.
            c.m_dX = below(14000) / 10.0 - 300;
            c.m_dY = below(10000) / 10.0 - 300;
            c.m_dRight = c.m_dX + below(60) - 5;
            c.m_dBottom = c.m_dY + below(60) - 5;
            // An edge on a view's edge, just before or just past it: the screen test's
            // comparisons are told apart only there.
            const double nudge[] = {0, -0.5, 0.5};
            switch (below(10)) {
                case 0:
                    c.m_dRight = sx + nudge[below(3)];
                    break;
                case 1:
                    c.m_dBottom = sy + nudge[below(3)];
                    break;
                case 2:
                    c.m_dX = sx + kViewW + nudge[below(3)];
                    break;
                case 3:
                    c.m_dY = sy + kViewH + nudge[below(3)];
                    break;
                default:
                    break;
            }
            // An edge that is not a number, or a box from far away whose screen rectangle
            // does not fit an int.
            switch (below(24)) {
                case 0:
                    c.m_dX = nan;
                    break;
                case 1:
                    c.m_dY = nan;
                    break;
                case 2:
                    c.m_dRight = nan;
                    break;
                case 3:
                    c.m_dBottom = nan;
                    break;
                case 4:
                    c.m_dX = -3.0e9;
                    break;
                case 5:
                    c.m_dY = -3.0e9;
                    break;
                default:
                    break;
            }
            c.m_nOffsetX = below(9) - 4;
            c.m_nOffsetY = below(9) - 4;
            c.m_nSpriteW = below(64);
            c.m_nSpriteH = below(64);
            // Sizes whose far edges wrap round.
            if (coin(20)) c.m_nSpriteW = std::numeric_limits<std::int32_t>::max() - below(3);
            if (coin(20)) c.m_nOffsetY = std::numeric_limits<std::int32_t>::min() + below(3);
            c.m_rcScreen = {below(99), below(99), below(99), below(99)};
            c.m_nOperator = 1;
            c.m_bFacingRight = coin(2);
            // Every flag the pass reads or writes, as play may have left it.
            c.m_bPresent = coin(2);
            c.m_bOnScreen = coin(2);
            c.m_bInView = coin(2);
            c.m_bRunning = coin(2);
            c.m_bActivated = coin(2);
            // One view axis ignored, the other, both (as an activation that ignores the
            // view leaves them), or neither.
            const int ignores = below(8);
            c.m_bIgnoreViewX = ignores == 0 || ignores == 2 ? 1 : 0;
            c.m_bIgnoreViewY = ignores == 1 || ignores == 2 ? 1 : 0;
            c.m_bFlying = coin(3);
            c.m_bJumping = coin(5);
            c.m_bFalling = coin(4);
            c.m_bDying = coin(8);
            c.m_nLifeFrames = coin(3) ? below(5) - 1 : kLifeUnlimited;
            c.m_nInvincibleFrames = below(5) - 1;
            c.m_bContactLeft = coin(3);
            c.m_bContactRight = coin(3);
            c.m_bContactUp = coin(3);
            c.m_bContactDown = coin(3);
            c.m_rcSaved = {1.5, 2.5, 3.5, 4.5};
            if (coin(3)) c.m_listHitBy.push_back({static_cast<ObjectId>(1000 + n), below(4)});
            cEdChara& record = c.m_Chara;
            record.b32Mode = static_cast<std::int8_t>(coin(8));
            record.nActiveMode = static_cast<std::int8_t>(coin(3));
            // Activation groups of a few numbers, so that characters share them; some
            // numbers name no flag.
            record.bActiveGroup = static_cast<std::int8_t>(groups && coin(4));
            record.nActiveGroup = static_cast<std::int8_t>(below(5) == 0 ? 70 : below(4));
            // Appearance: none; the facing (true or false); a kind that never holds; each
            // with or without the latch, and the latch set or not.
            const int appearance = below(8);
            if (appearance >= 4) {
                cEdCondition condition;
                condition.nKind = appearance == 4 ? 0 : kCondState;
                condition.nItem = static_cast<std::int8_t>(below(2));
                record.vecCondition.push_back(condition);
                record.nCondMode = static_cast<std::int8_t>(below(2));
                record.bCondLatch = static_cast<std::int8_t>(coin(2));
                c.m_bAppearLatch = coin(2);
            }
            made.push_back(&c);
        }
        // Some present only near their target: they read its screen box.
        for (cCharaActor* c : made) {
            if (!targets || made.size() < 2 || !coin(6)) continue;
            cCharaActor* target = made[below(static_cast<int>(made.size()))];
            if (target == c) continue;
            cEdCondition near;
            near.nKind = kCondDistance;
            near.nWhose = 1;
            near.nShape = 0;
            near.nValue = below(6) + 1;
            c->m_Chara.vecCondition.push_back(near);
            c->m_pTarget = target;
            target->m_vecTargetedBy.push_back(c);
        }
        for (cCharaActor* c : made) game->NotePresenceOf(c->m_Chara);
        return coin(4) == 0;
    }

    static std::vector<Books> Seen() {
        std::vector<Books> seen;
        for (const cCharaActor& c : Stage.CharaList) {
            Books b{c.m_bPresent,   c.m_bOnScreen,         c.m_bInView,       c.m_bRunning,
                    c.m_bActivated, c.m_bIgnoreViewX,      c.m_bIgnoreViewY,  c.m_bAppearLatch,
                    c.m_rcScreen,   c.m_nInvincibleFrames, c.m_bContactLeft,  c.m_bContactRight,
                    c.m_bContactUp, c.m_bContactDown,      Bits(c.m_rcSaved), {}};
            for (const HitByEntry& e : c.m_listHitBy) b.hitTicks.push_back(e.nTicks);
            seen.push_back(b);
        }
        return seen;
    }
    static std::array<std::uint64_t, 4> Bits(const DoubleRect& r) {
        return {std::bit_cast<std::uint64_t>(r.left), std::bit_cast<std::uint64_t>(r.top),
                std::bit_cast<std::uint64_t>(r.right), std::bit_cast<std::uint64_t>(r.bottom)};
    }
    // The running characters and those whose life counts down, each as its place in the
    // list (-1 where the entry names no character of the list, or not by its own id).
    std::vector<int> RunningPlaces() const {
        std::vector<int> places;
        for (const cGameScene::RunningChara& entry : game->RunningCharas())
            places.push_back(entry.chara && entry.chara->Id() == entry.id ? PlaceOf(entry.id) : -1);
        return places;
    }
    std::vector<int> LifePlaces() const {
        std::vector<int> places;
        for (ObjectId id : game->LifeIds()) places.push_back(PlaceOf(id));
        return places;
    }
    static int PlaceOf(ObjectId id) {
        const std::vector<ObjectId>& ids = Stage.CharaList.IdsInOrder();
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return static_cast<int>(i);
        return -1;
    }
    // Which characters have the plain presence (no appearance conditions, neither view axis
    // ignored or both), as they stand before the walk.
    static std::vector<bool> PlainPresence() {
        std::vector<bool> plain;
        for (const cCharaActor& c : Stage.CharaList)
            plain.push_back(c.m_Chara.vecCondition.empty() && c.m_bIgnoreViewX == c.m_bIgnoreViewY);
        return plain;
    }
    // The characters a walk met: of plain presence on screen, off screen ignoring the view,
    // off screen but running, off screen and idle; and the others.
    using Kinds = std::array<int, 5>;
    static void CountKinds(const std::vector<bool>& plain, Kinds& kinds) {
        std::size_t i = 0;
        for (const cCharaActor& c : Stage.CharaList) {
            int kind = 4;
            if (plain[i++]) kind = c.m_bOnScreen ? 0 : c.m_bInView ? 1 : c.m_bRunning ? 2 : 3;
            ++kinds[static_cast<std::size_t>(kind)];
        }
    }
    std::vector<std::uint8_t> Flags() const {
        return {game->GroupFlags().begin(), game->GroupFlags().end()};
    }

    cGameScene* game = nullptr;
};

TEST_F(TickBooksTest, OneWalkKeepsTheBooksOfTheTwoWalksAndIsTakenOnlyWhereItMay) {
    int oneWalk = 0;
    Kinds kinds{};
    int wouldDiffer = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        bool countsLife = Crowd(seed);
        game->KeepCharaBooksInTwoWalks(countsLife);
        const std::vector<Books> general = Seen();
        const std::vector<std::uint8_t> generalFlags = Flags();
        const std::vector<int> generalRunning = RunningPlaces();
        const std::vector<int> generalLives = LifePlaces();
        EXPECT_TRUE(game->RunningStampKnown());

        countsLife = Crowd(seed);
        const bool asksOthers = game->PresenceAsksOthersNoted();
        oneWalk += !asksOthers;
        const std::vector<bool> plain = PlainPresence();
        game->KeepCharaBooks(countsLife);
        EXPECT_TRUE(Seen() == general);
        if (!asksOthers) CountKinds(plain, kinds);
        EXPECT_EQ(Flags(), generalFlags);
        EXPECT_EQ(RunningPlaces(), generalRunning);
        EXPECT_EQ(LifePlaces(), generalLives);
        EXPECT_TRUE(game->RunningStampKnown());

        // Where some presence asks others, the one walk would not do: in some of these
        // crowds it leaves another state.
        if (asksOthers) {
            Crowd(seed);
            game->PresenceAsksOthersNoted() = false;
            game->KeepCharaBooks(countsLife);
            wouldDiffer += Seen() != general || Flags() != generalFlags;
        }
    }
    // Both kinds of crowd are met often, and in the one walk every kind of character.
    EXPECT_GT(oneWalk, 80);
    EXPECT_GT(wouldDiffer, 10);
    for (int n : kinds) EXPECT_GT(n, 40);
}

TEST_F(TickBooksTest, FrameResetClearsEveryGroupAndFreesOnlyWhatTheGuardLets) {
    // The groups as installed (27), never installed (none), and of other counts; an actor
    // without flows has no idle one, and so frees a trigger only under the early guard.
    const std::size_t counts[] = {kFlowGroupSlots,     0, 1, 16, kFlowGroupSlots - 1,
                                  kFlowGroupSlots + 1, 40};
    for (std::size_t count : counts) {
        for (bool early : {false, true}) {
            SCOPED_TRACE(testing::Message() << count << " groups, early guard " << early);
            cCharaActor& a = Stage.CharaList.Add();
            a.m_vecGroupStarted = CheckedVector<std::uint8_t>(count, 1);
            a.m_nNamedTriggers = 0x25;
            a.m_nFreeTriggers = 0x7;
            a.ResetFlowFrameFlags(early);
            EXPECT_EQ(a.m_vecGroupStarted.size(), count);
            for (std::uint8_t started : a.m_vecGroupStarted) EXPECT_EQ(started, 0);
            EXPECT_EQ(a.m_nFreeTriggers, early ? 0x25U : 0U);
        }
    }
}

}  // namespace
