// The hit pass and the item pickup on small scenes built in code: shots against actors,
// body contact between groups, shots against shots, the ticks that test shots, and the
// hero taking the items it touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/database/database.h"
#include "data/palette/common_palette.h"
#include "data/project/stage_record.h"
#include "flow/flow_instance.h"
#include "scene/scene_fixture.h"
#include "stage/actors/stage_objects.h"
#include "stage/files/post_load_tables.h"
#include "stage/play/stage_state.h"

namespace {

constexpr int kSeHit = 7;
constexpr int kSeCharaDefeated = 9;
constexpr int kDataSeBase = 16;

// A box of map dots: left, top, right, bottom.
struct Box {
    double l, t, r, b;
};
constexpr Box kHere{100, 100, 131, 131};
constexpr Box kAway{400, 100, 431, 131};

void SetBox(HitBoxSet& box, const Box& b) {
    box.dLeft = b.l;
    box.dTop = b.t;
    box.dRight = b.r;
    box.dBottom = b.b;
}
void SetPlace(cGameObject& object, const Box& b) {
    object.m_dX = b.l;
    object.m_dY = b.t;
    object.m_dRight = b.r;
    object.m_dBottom = b.b;
}

class HitPassTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        game = OpenGameScene();
        ASSERT_NE(game, nullptr);
        Fresh();
    }
    // An empty stage and the settings of these tests, within one test as well.
    void Fresh() {
        EdStageWork.SetGameSpeed(10);
        EdStageWork.nHitFrequency = 0;
        EdStageWork.bActorMeet = 0;
        EdStageWork.nHeroInvincible = EdStageWork.nCharaInvincible = 1;
        EdStageWork.nHeroHitInterval = EdStageWork.nCharaHitInterval = 3;
        game->GroupLists().Clear();
        game->GroupLists().resize(kActorGroupCount);
        game->ShotGroupLists().Clear();
        game->ShotGroupLists().resize(kActorGroupCount);
        for (int g = 0; g < kActorGroupCount; ++g) game->BreakingShots(g) = 0;
        game->SetTick(1);
        game->SetStageResult(0);
        game->Projectiles().Clear();
        BuildHitTicks(game->HitTicks(), 10, 0);
        Stage.Player.Reset(1);
        Stage.CharaList.Clear();
        Stage.ItemList.Clear();
        SentMessages().clear();
    }
    void TearDown() override {
        Stage.CharaList.Clear();
        Stage.ItemList.Clear();
        Stage.Player.Clear();
        TearDownWorld();
    }

    static void Prepare(cActorBase& actor, int group, const Box& box, std::int32_t hp) {
        actor.m_nGroup = group;
        actor.m_Chara.nMaxHp = hp;
        actor.m_nHp = hp;
        actor.m_bPresent = 1;
        actor.m_bOnScreen = 1;
        SetBox(actor.m_BodyBox, box);
        SetBox(actor.m_ShotBox, box);
        SetPlace(actor, box);
    }
    cHeroActor& Hero(int group = 0, const Box& box = kAway, std::int32_t hp = 10) {
        cHeroActor& hero = Stage.Player[0];
        Prepare(hero, group, box, hp);
        hero.m_nOperator = 0;
        SetBox(hero.m_ItemBox, box);
        game->GroupLists()[group].push_back(&hero);
        return hero;
    }
    cCharaActor& Chara(int group, const Box& box = kHere, std::int32_t hp = 10,
                       std::int32_t power = 0, int impact = 0) {
        cCharaActor& chara = Stage.CharaList.Add();
        Prepare(chara, group, box, hp);
        chara.m_nOperator = 1;
        chara.m_nSerial = static_cast<std::int32_t>(Stage.CharaList.Size());
        chara.m_Chara.nBodyPower = power;
        chara.m_Chara.nBodyImpact = static_cast<std::int8_t>(impact);
        game->GroupLists()[group].push_back(&chara);
        return chara;
    }
    cProjectile& Shot(int group, const Box& box = kHere, std::int32_t power = 1, int impact = 0,
                      int isShot = 1, int clash = 0) {
        cProjectile& shot = game->Projectiles().Add();
        // A shot's record is whole before it joins its list, as a launched one's is.
        shot.m_Shot.bClash = static_cast<std::int8_t>(clash);
        shot.m_nGroup = group;
        shot.m_bIsShot = isShot;
        shot.m_bOnScreen = 1;
        shot.m_Shot.nPower = power;
        shot.m_Shot.nImpact = static_cast<std::int8_t>(impact);
        SetBox(shot.m_HitBox, box);
        SetPlace(shot, box);
        shot.m_Shot.nSide = static_cast<std::int8_t>(group);
        game->AddProjectile(shot);
        return shot;
    }
    // A shot that breaks on other groups' shots (clash 1) or does not (0).
    cProjectile& BreakingShot(int group, int clash, const Box& box = kHere,
                              std::int32_t power = 1) {
        return Shot(group, box, power, 0, 1, clash);
    }

    // An idle flow of each kind on the actor; Started tells and makes it idle again.
    static void WatchTriggers(cActorBase& actor, std::initializer_list<int> kinds) {
        actor.m_Chara.vecFlow.resize(kinds.size());
        actor.m_vecFlow.resize(kinds.size());
        int i = 0;
        for (int kind : kinds) {
            actor.m_Chara.vecFlow[i].nTrigger = static_cast<std::int8_t>(kind);
            actor.m_vecFlow[i].m_vecCmd.resize(1);
            ++i;
        }
        actor.RelinkFlows();
    }
    static bool Started(cActorBase& actor, int kind) {
        bool started = false;
        for (int i = 0; i < static_cast<int>(actor.m_vecFlow.Size()); ++i) {
            FlowInstance& flow = actor.m_vecFlow[i];
            if (actor.m_Chara.vecFlow[i].nTrigger != kind) continue;
            started = started || flow.m_bRunning != 0;
            flow.m_bRunning = 0;
        }
        // The next test is in another frame: a flow starts once a frame at most.
        actor.ResetFlowFrameFlags();
        return started;
    }
    static std::vector<int> Sounds() {
        std::vector<int> out;
        for (auto [w, l] : Requests(WM_USER_PLAYSE)) out.push_back(w);
        return out;
    }
    std::size_t ShotsLeft() const { return game->Projectiles().Size(); }
    std::size_t ShotListed(int group) const { return game->ShotGroupLists()[group].size(); }

    cGameScene* game = nullptr;
};

// --- Who takes part ---

TEST_F(HitPassTest, OnlyDifferentGroupsMeetAndBlockCharactersStayOutOfContact) {
    struct Case {
        const char* name;
        int otherGroup;
        int block;
        bool hurt;
    };
    const Case cases[] = {
        {"other group", 3, 0, true},
        {"same group", 1, 0, false},
        {"block character", 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        cCharaActor& a = Chara(1, kHere, 10, 4);
        cCharaActor& b = Chara(c.otherGroup, kHere, 10, 4);
        b.m_Chara.b32Mode = static_cast<std::int8_t>(c.block);
        WatchTriggers(a, {kTriggerCharaHit});
        EXPECT_EQ(game->ResolveHits(), 0);
        EXPECT_EQ(a.m_nHp, c.hurt ? 6 : 10);
        EXPECT_EQ(b.m_nHp, c.hurt ? 6 : 10);
        EXPECT_EQ(Started(a, kTriggerCharaHit), c.hurt);
        EXPECT_EQ(Sounds(), c.hurt ? std::vector<int>{kSeHit} : std::vector<int>{});
        // A shot of the one group does not touch its own group either.
        Shot(1, kHere, 5);
        game->ResolveHits();
        EXPECT_EQ(a.m_nHp, c.hurt ? 6 : 10);
    }
}

TEST_F(HitPassTest, InvincibleStatusTwoIsPassedByShotsOnly) {
    Hero(0, kHere);
    cCharaActor& ghost = Chara(2, kHere, 10, 0, 3);
    ghost.m_Chara.nShotCollision = 2;
    WatchTriggers(ghost, {kTriggerShotHit, kTriggerCharaHit});
    cProjectile& shot = Shot(0, kHere, 5);
    const ObjectId shotId = shot.Id();
    EXPECT_EQ(game->ResolveHits(), 0);
    EXPECT_FALSE(Started(ghost, kTriggerShotHit));
    EXPECT_NE(game->Projectiles().Find(shotId), nullptr);
    // The body still meets the hero, which is pushed by its impact.
    EXPECT_TRUE(Started(ghost, kTriggerCharaHit));
    EXPECT_EQ(Stage.Player[0].m_bKnocked, 1);
}

TEST_F(HitPassTest, OnScreenSettingLeavesOutWhatIsNotOnScreen) {
    struct Case {
        int setting, charaOn, shotOn;
        bool shotHits, bodyHits;
    };
    const Case cases[] = {
        {0, 0, 0, true, true},
        {1, 1, 1, true, true},
        {1, 0, 1, false, false},
        {1, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << c.charaOn << c.shotOn);
        Fresh();
        EdStageWork.bActorMeet = c.setting;
        EdStageWork.nCharaInvincible = 0;  // the shot's hit leaves the body free to hit
        cCharaActor& a = Chara(1, kHere, 100);
        a.m_bOnScreen = c.charaOn;
        Chara(2, kHere, 100, 10);
        cProjectile& shot = Shot(3, kHere, 1);
        shot.m_bOnScreen = c.shotOn;
        game->ResolveHits();
        EXPECT_EQ(a.m_nHp, 100 - (c.bodyHits ? 10 : 0) - (c.shotHits ? 1 : 0));
    }
}

// --- Shots against actors ---

TEST_F(HitPassTest, ShotWithoutPowerImpactOrItemIsNotSpentAndTriggersEveryTick) {
    cCharaActor& a = Chara(1);
    WatchTriggers(a, {kTriggerShotHit});
    cProjectile& shot = Shot(0, kHere, 0, 0);
    const ObjectId id = shot.Id();
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(game->ResolveHits(), 0);
        EXPECT_TRUE(Started(a, kTriggerShotHit)) << tick;
    }
    ASSERT_NE(game->Projectiles().Find(id), nullptr);
    EXPECT_TRUE(shot.m_listHit.empty());
    EXPECT_EQ(a.m_nHp, 10);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(HitPassTest, SwordHitsEachActorOnceInItsLife) {
    EdStageWork.nCharaInvincible = 0;
    cCharaActor& a = Chara(1);
    cCharaActor& b = Chara(2);
    cProjectile& sword = Shot(0, kHere, 2, 0, 0);
    for (int tick = 0; tick < 4; ++tick) {
        EXPECT_EQ(game->ResolveHits(), 0);
        a.TickImmunity();
        b.TickImmunity();
    }
    EXPECT_EQ(a.m_nHp, 8);
    EXPECT_EQ(b.m_nHp, 8);
    EXPECT_EQ(sword.m_listHit.size(), 2u);
    EXPECT_EQ(ShotsLeft(), 1u);
    EXPECT_EQ(Sounds(), (std::vector<int>{kSeHit, kSeHit}));
}

// A fan of shots reaching one character in one tick hurts it once: the first hit starts
// its invincibility, the others meet it and are not spent on it. Without invincibility each
// shot hurts.
// Boxes are closed: a shot whose box shares only an edge or a corner with the character's
// hits it; one a dot away does not.
TEST_F(HitPassTest, BoxesThatShareAnEdgeMeet) {
    struct Case {
        const char* name;
        Box shot;
        bool hits;
    };
    // The character's box is kHere, 100..131 on both axes.
    const Case cases[] = {
        {"touching its right edge", {131, 100, 162, 131}, true},
        {"a dot right of it", {132, 100, 163, 131}, false},
        {"touching its left edge", {69, 100, 100, 131}, true},
        {"a dot left of it", {68, 100, 99, 131}, false},
        {"touching its bottom edge", {100, 131, 131, 162}, true},
        {"a dot below it", {100, 132, 131, 163}, false},
        {"touching its top edge", {100, 69, 131, 100}, true},
        {"a dot above it", {100, 68, 131, 99}, false},
        {"on its corner", {131, 131, 162, 162}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        cCharaActor& target = Chara(1, kHere, 10);
        Shot(0, c.shot);
        EXPECT_EQ(game->ResolveHits(), 0);
        EXPECT_EQ(target.m_nHp, c.hits ? 9 : 10);
    }
}

TEST_F(HitPassTest, AFanOfShotsInOneTickHurtsOnceWhileInvincibilityLasts) {
    struct Case {
        int invincible;  // frames
        std::int32_t hp;
        std::size_t shotsLeft;
        std::vector<int> sounds;
    };
    const Case cases[] = {
        {1, 9, 2u, {kSeHit}},
        {0, 7, 0u, {kSeHit, kSeHit, kSeHit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invincible);
        Fresh();
        EdStageWork.nCharaInvincible = c.invincible;
        cCharaActor& target = Chara(1, kHere, 10);
        for (int i = 0; i < 3; ++i) Shot(0);
        EXPECT_EQ(game->ResolveHits(), 0);
        EXPECT_EQ(target.m_nHp, c.hp);
        EXPECT_EQ(ShotsLeft(), c.shotsLeft);
        EXPECT_EQ(Sounds(), c.sounds);
    }
}

TEST_F(HitPassTest, VanishingShotHurtsEveryActorOfTheGroupInThatTickThenGoes) {
    cCharaActor& a = Chara(1);
    cCharaActor& b = Chara(1);
    cCharaActor& later = Chara(2);  // the next group no longer sees the shot
    Shot(0, kHere, 3);
    EXPECT_EQ(game->ResolveHits(), 0);
    EXPECT_EQ(a.m_nHp, 7);
    EXPECT_EQ(b.m_nHp, 7);
    EXPECT_EQ(later.m_nHp, 10);
    EXPECT_EQ(ShotsLeft(), 0u);
    EXPECT_EQ(ShotListed(0), 0u);
    // Hurt and still alive: invincible for the stage's time.
    EXPECT_EQ(a.m_nInvincibleFrames, 10);
}

TEST_F(HitPassTest, PiercingFollowsTheBlockCharacterFlag) {
    struct Case {
        int block, pierceChara, pierce32;
        bool spent;
    };
    const Case cases[] = {
        {0, 0, 0, true}, {0, 1, 0, false}, {0, 0, 1, true},
        {1, 0, 0, true}, {1, 0, 1, false}, {1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << c.pierceChara << c.pierce32);
        Fresh();
        cCharaActor& a = Chara(1);
        a.m_Chara.b32Mode = static_cast<std::int8_t>(c.block);
        cProjectile& shot = Shot(0, kHere, 1);
        shot.m_Shot.bPierceChara = static_cast<std::int8_t>(c.pierceChara);
        shot.m_Shot.bPierce32 = static_cast<std::int8_t>(c.pierce32);
        const ObjectId id = shot.Id();
        game->ResolveHits();
        EXPECT_EQ(a.m_nHp, 9);
        const cProjectile* left = game->Projectiles().Find(id);
        EXPECT_EQ(left == nullptr, c.spent);
        if (left) {
            EXPECT_EQ(left->m_listHit.size(), 1u);
        }
    }
}

TEST_F(HitPassTest, KillingShotStillGivesItsItemUnlessTheDeathEndedTheStage) {
    EdCommonPalette.vecItem.resize(3);
    cEdItem& prize = EdCommonPalette.vecItem[2];
    prize.nGraphic = 5;
    prize.nTakeSound = 4;
    for (int ended : {0, 1}) {
        SCOPED_TRACE(ended);
        Fresh();
        Hero();
        cCharaActor& a = Chara(1, kHere, 3);
        cProjectile& shot = Shot(0, kHere, 5);
        shot.m_Shot.nItemPalette = 1;
        shot.m_Shot.nItemIndex = 2;
        game->SetStageResult(ended);
        EXPECT_EQ(game->ResolveHits(), ended);
        EXPECT_EQ(a.m_nHp, 0);
        EXPECT_EQ(a.m_bDying, ended ? 0 : 1);
        EXPECT_EQ(Sounds(), ended ? std::vector<int>{kSeCharaDefeated}
                                  : (std::vector<int>{kSeCharaDefeated, kDataSeBase + 4}));
    }
    // Without a hero nothing is given, and nothing breaks.
    Fresh();
    Stage.Player.Clear();
    Chara(1, kHere, 3);
    cProjectile& shot = Shot(0, kHere, 1);
    shot.m_Shot.nItemPalette = 1;
    shot.m_Shot.nItemIndex = 2;
    EXPECT_EQ(game->ResolveHits(), 0);
    EXPECT_EQ(Sounds(), std::vector<int>{kSeHit});
}

TEST_F(HitPassTest, ShotThatKillsTheHeroLosesIt) {
    cHeroActor& hero = Hero(0, kHere, 2);
    Shot(4, kHere, 2);
    EXPECT_EQ(game->ResolveHits(), 2);
    EXPECT_EQ(hero.m_nHp, 0);
    // The hero's loss is the play frame's: no character's sound, nothing started here.
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(hero.m_bDying, 0);
}

// --- Body contact ---

TEST_F(HitPassTest, BothPartnersAreHurtBeforeEitherDeathIsHandled) {
    cCharaActor& g = Chara(1, kHere, 3, 5);
    cCharaActor& i = Chara(2, kHere, 4, 9);
    EXPECT_EQ(game->ResolveHits(), 0);
    EXPECT_EQ(g.m_nHp, 0);
    EXPECT_EQ(i.m_nHp, 0);
    EXPECT_EQ(g.m_bDying, 1);
    EXPECT_EQ(i.m_bDying, 1);
    EXPECT_EQ(Sounds(), (std::vector<int>{kSeHit, kSeCharaDefeated, kSeCharaDefeated}));
}

TEST_F(HitPassTest, GroupsMeetWhereTheirNearestBodiesTouchWhateverElseTheyHold) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Box partner;
        bool hurt;
    };
    // The first group stands at kHere (100..131) and far to the left; the second far to the
    // right and at the partner's box. Only the partner can meet anyone.
    const Case cases[] = {
        {"touching the right edge", {131, 100, 162, 131}, true},
        {"a dot right of it", {132, 100, 163, 131}, false},
        {"on its corner", {131, 131, 162, 162}, true},
        {"a dot below the corner", {131, 132, 162, 163}, false},
        {"inverted, over it", {131, 131, 100, 100}, true},
    };
    for (const bool withNaN : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withNaN ? ", a NaN body in each group" : ""));
            Fresh();
            cCharaActor& g = Chara(1, kHere, 10, 1);
            Chara(1, {-500, 100, -469, 131}, 10, 1);
            Chara(2, {900, 100, 931, 131}, 10, 1);
            cCharaActor& i = Chara(2, c.partner, 10, 1);
            if (withNaN) {
                Chara(1, {kNaN, 100, 2000, 131}, 10, 1);
                Chara(2, {-2000, 100, kNaN, 131}, 10, 1);
            }
            EXPECT_EQ(game->ResolveHits(), 0);
            EXPECT_EQ(g.m_nHp, c.hurt ? 9 : 10);
            EXPECT_EQ(i.m_nHp, c.hurt ? 9 : 10);
        }
    }
}

TEST_F(HitPassTest, WhenTheFirstDeathEndsTheStageTheSecondIsNotHandled) {
    cCharaActor& g = Chara(1, kHere, 3, 5);
    cCharaActor& i = Chara(2, kHere, 4, 9);
    game->SetStageResult(1);
    EXPECT_EQ(game->ResolveHits(), 1);
    EXPECT_EQ(i.m_nHp, 0);
    EXPECT_EQ(i.m_bDying, 0);
    EXPECT_EQ(g.m_bDying, 0);
    EXPECT_EQ(Sounds(), (std::vector<int>{kSeHit, kSeCharaDefeated}));
}

TEST_F(HitPassTest, SurvivorIsImmuneToItsAttackerOnlyForAWhile) {
    cHeroActor& hero = Hero(0, kHere, 20);
    cCharaActor& enemy = Chara(1, kHere, 50, 6);
    hero.m_Chara.nBodyPower = 1;
    EXPECT_EQ(game->ResolveHits(), 0);
    EXPECT_EQ(hero.m_nHp, 14);
    EXPECT_EQ(enemy.m_nHp, 49);
    EXPECT_EQ(hero.IsImmuneTo(enemy), 1);
    EXPECT_EQ(hero.m_listHitBy.size(), 1u);
    // 30 ticks of immunity to each other: the contact hurts no one meanwhile.
    for (int tick = 1; tick < 30; ++tick) {
        hero.TickImmunity();
        enemy.TickImmunity();
        game->ResolveHits();
    }
    EXPECT_EQ(hero.m_nHp, 14);
    EXPECT_EQ(enemy.m_nHp, 49);
    hero.TickImmunity();
    enemy.TickImmunity();
    game->ResolveHits();
    EXPECT_EQ(hero.m_nHp, 8);
    EXPECT_EQ(enemy.m_nHp, 48);
}

// Groups of random sizes (one to four rows take the direct walk, more the grid) crowded on a
// small lattice so that bodies meet often, with inverted, point, huge and NaN boxes, some
// partners absent, dying, off screen, invincible or block characters, without a contact flow,
// strengths that kill:
// the pairs met and their order, as the hit points, immunities, knock-backs, contact flows
// and sounds after a few ticks show them, are the same with and without the grid.
TEST_F(HitPassTest, ContactWalkMeetsThePairsOfTheGridWalkInItsOrder) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Everything of the scene that a contact changes, in list order.
    struct Seen {
        std::int32_t hp, invincible, dying, started;
        double knockX, knockY;
        std::vector<std::pair<ObjectId, std::int32_t>> hitBy;
        bool operator==(const Seen&) const = default;
    };
    // The scene of the seed, run for three ticks with direct walks for up to `rows` rows.
    auto play = [&](std::uint32_t seed, std::size_t rows, std::vector<int>& sounds) {
        Fresh();
        game->DirectContactRows() = rows;
        std::mt19937 rng(seed);
        auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        EdStageWork.bActorMeet = below(3) == 0;
        std::vector<cCharaActor*> all;
        std::vector<ObjectId> ids;
        for (int g = 0; g < kActorGroupCount; ++g) {
            const int count = below(4) == 0 ? below(30) : below(6);
            for (int n = 0; n < count; ++n) {
                const double x = 8.0 * below(12), y = 8.0 * below(12);
                const double w = 8.0 * below(5), h = 8.0 * below(5);
                Box box{x, y, x + w, y + h};
                const int kind = below(25);
                if (kind == 0) box = {x + w, y + h, x, y};
                if (kind == 1) box = {x, y, x, y};
                if (kind == 2) box = {x - 300, y - 300, x + 300, y + 300};
                if (kind == 3) box.l = kNaN;
                cCharaActor& c = Chara(g, box, 1 + below(6), below(3), below(3) - 1);
                c.m_bPresent = below(10) != 0;
                c.m_bOnScreen = below(5) != 0;
                c.m_bDying = below(15) == 0;
                c.m_nInvincibleFrames = below(6) == 0 ? below(3) : 0;
                c.m_Chara.b32Mode = below(12) == 0;
                // Some have no contact flow: their trigger starts nothing.
                if (below(4) != 0) WatchTriggers(c, {kTriggerCharaHit});
                all.push_back(&c);
                ids.push_back(c.Id());
            }
        }
        for (int tick = 1; tick <= 3; ++tick) {
            EXPECT_EQ(game->ResolveHits(), 0);
            for (ObjectId id : ids)
                if (cCharaActor* c = Stage.CharaList.Find(id)) c->TickImmunity();
        }
        sounds = Sounds();
        std::vector<Seen> seen;
        for (ObjectId id : ids) {
            cCharaActor* c = Stage.CharaList.Find(id);
            if (!c) {
                seen.push_back({-1, -1, -1, -1, 0, 0, {}});
                continue;
            }
            Seen s{
                c->m_nHp,      c->m_nInvincibleFrames, c->m_bDying, Started(*c, kTriggerCharaHit),
                c->m_dKnockVX, c->m_dKnockVY,          {}};
            for (const HitByEntry& e : c->m_listHitBy) s.hitBy.push_back({e.idAttacker, e.nTicks});
            seen.push_back(s);
        }
        // The ids differ from run to run; the places in the list are what is compared.
        for (Seen& s : seen)
            for (auto& [attacker, ticks] : s.hitBy)
                attacker = static_cast<ObjectId>(std::find(ids.begin(), ids.end(), attacker) -
                                                 ids.begin());
        return seen;
    };
    int withContacts = 0;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<int> gridSounds, directSounds, usualSounds;
        const std::vector<Seen> grid = play(seed, 0, gridSounds);
        const std::vector<Seen> everywhere = play(seed, SIZE_MAX, directSounds);
        const std::vector<Seen> usual = play(seed, 4, usualSounds);
        EXPECT_TRUE(grid == everywhere);
        EXPECT_TRUE(grid == usual);
        EXPECT_EQ(gridSounds, directSounds);
        EXPECT_EQ(gridSounds, usualSounds);
        withContacts += !gridSounds.empty();
    }
    // Most scenes have contacts to compare.
    EXPECT_GT(withContacts, 100);
}

// --- Shots against shots ---

TEST_F(HitPassTest, BreakableShotsBreakByStrength) {
    struct Case {
        const char* name;
        int mClash, lClash, mVanish, lVanish;
        bool mGone, lGone;
    };
    const Case cases[] = {
        {"equal strength: both", 1, 1, 3, 3, true, true},
        {"weaker M", 1, 1, 2, 3, true, false},
        {"weaker L", 1, 1, 4, 3, false, true},
        {"only M breakable", 1, 0, 9, 0, true, false},
        {"only L breakable", 0, 1, 0, 9, false, true},
        {"neither", 0, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        cProjectile& m = BreakingShot(1, c.mClash);
        cProjectile& l = BreakingShot(5, c.lClash);
        m.m_Shot.nVanish = static_cast<std::int8_t>(c.mVanish);
        l.m_Shot.nVanish = static_cast<std::int8_t>(c.lVanish);
        const ObjectId mId = m.Id();
        const ObjectId lId = l.Id();
        EXPECT_EQ(game->ResolveHits(), 0);
        EXPECT_EQ(game->Projectiles().Find(mId) == nullptr, c.mGone);
        EXPECT_EQ(game->Projectiles().Find(lId) == nullptr, c.lGone);
        EXPECT_EQ(ShotListed(1), c.mGone ? 0u : 1u);
        EXPECT_EQ(ShotListed(5), c.lGone ? 0u : 1u);
    }
}

TEST_F(HitPassTest, ShotBrokenBySeveralIsRemovedOnceAndSameGroupShotsNeverMeet) {
    cProjectile& m = BreakingShot(0, 1);
    const ObjectId mId = m.Id();
    Shot(2);
    Shot(2);
    Shot(3);
    cProjectile& mate = BreakingShot(0, 1);  // the same group
    const ObjectId mateId = mate.Id();
    BreakingShot(4, 1, kAway);  // apart
    EXPECT_EQ(game->ResolveHits(), 0);
    EXPECT_EQ(game->Projectiles().Find(mId), nullptr);
    EXPECT_EQ(game->Projectiles().Find(mateId), nullptr);  // broken by the others too
    EXPECT_EQ(ShotListed(0), 0u);
    EXPECT_EQ(ShotsLeft(), 4u);
    EXPECT_EQ(ShotListed(4), 1u);
}

// A shot of the plain walk over every pair of shot lists: its id, position box, whether it
// breaks and its strength.
struct ClashShot {
    ObjectId id;
    Box box;
    bool breaks;
    int strength;
};

// The walk the rules give, over every pair and in their order: for lists j < k, each shot M of
// j against each shot L of k, acting where one of them breaks and their boxes meet (closed
// intervals). A removed L leaves at once; a removed M after its walk over k. Returns what is
// left of each list.
std::vector<std::vector<ClashShot>> FullClashLoop(std::vector<std::vector<ClashShot>> lists) {
    auto meet = [](const Box& a, const Box& b) {
        return a.l <= b.r && a.r >= b.l && a.t <= b.b && a.b >= b.t;
    };
    for (std::size_t j = 0; j < lists.size(); ++j) {
        for (std::size_t k = j + 1; k < lists.size(); ++k) {
            for (std::size_t a = 0; a < lists[j].size();) {
                const ClashShot m = lists[j][a];
                bool mGone = false;
                for (std::size_t b = 0; b < lists[k].size();) {
                    const ClashShot& l = lists[k][b];
                    bool lGone = false;
                    if ((m.breaks || l.breaks) && meet(m.box, l.box)) {
                        if (m.breaks && l.breaks) {
                            mGone = mGone || m.strength <= l.strength;
                            lGone = l.strength <= m.strength;
                        } else {
                            mGone = mGone || m.breaks;
                            lGone = l.breaks;
                        }
                    }
                    if (lGone)
                        lists[k].erase(lists[k].begin() + static_cast<std::ptrdiff_t>(b));
                    else
                        ++b;
                }
                if (mGone)
                    lists[j].erase(lists[j].begin() + static_cast<std::ptrdiff_t>(a));
                else
                    ++a;
            }
        }
    }
    return lists;
}

// Shot lists of random lengths, crowded into a small field so that boxes meet often (on a
// lattice, so that edges are shared; some boxes inverted, some points, some huge), each list
// with its own share of shots that break and strengths close enough to tie: the pass removes
// exactly the shots the plain walk removes, and leaves the rest in their lists' order. Lists
// of dozens of shots make the pass use its grids' cells as well as their first walks.
TEST_F(HitPassTest, ShotsClashAsThePlainWalkOverEveryPairDoes) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        Fresh();
        std::mt19937 rng(seed);
        auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        // Each list its own share of breaking shots: none (about two lists in five, so that
        // some pairs of lists have none at all), a few, half or all.
        const int shares[] = {0, 0, 5, 50, 100};
        const int longest = seed % 3 == 0 ? 8 : 60;
        std::vector<std::vector<ClashShot>> lists(kActorGroupCount);
        std::vector<int> order;  // the lists in the order their shots are made
        for (int g = 0; g < kActorGroupCount; ++g) {
            const int share = shares[below(5)];
            const int count = below(longest + 1);
            for (int i = 0; i < count; ++i) order.push_back(g);
            lists[g].reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                lists[g].push_back({0, {}, below(100) < share, below(5) - 2});
        }
        // Shots of different lists made in an interleaved order, as play makes them.
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<std::size_t> made(kActorGroupCount, 0);
        for (int g : order) {
            ClashShot& c = lists[g][made[g]++];
            const double x = 8.0 * below(30), y = 8.0 * below(30);
            const double w = 8.0 * below(6), h = 8.0 * below(6);
            const int kind = below(20);
            if (kind == 0)
                c.box = {x + w, y + h, x, y};  // inverted
            else if (kind == 1)
                c.box = {x, y, x, y};  // a point
            else if (kind == 2)
                c.box = {x - 200, y - 200, x + 200, y + 200};
            else
                c.box = {x, y, x + w, y + h};
            cProjectile& shot = BreakingShot(g, c.breaks ? 1 : 0, c.box, 0);
            shot.m_Shot.nVanish = static_cast<std::int8_t>(c.strength);
            c.id = shot.Id();
        }
        const std::vector<std::vector<ClashShot>> left = FullClashLoop(lists);

        EXPECT_EQ(game->ResolveHits(), 0);
        std::size_t total = 0;
        for (int g = 0; g < kActorGroupCount; ++g) {
            std::vector<ObjectId> expected;
            std::size_t breaking = 0;
            for (const ClashShot& c : left[g]) {
                expected.push_back(c.id);
                breaking += c.breaks;
            }
            // What the next tick's pass starts from.
            EXPECT_EQ(game->BreakingShots(g), breaking) << "list " << g;
            std::vector<ObjectId> listed;
            for (const cProjectile* shot : game->ShotGroupLists()[g]) listed.push_back(shot->Id());
            EXPECT_EQ(listed, expected) << "list " << g;
            for (const ClashShot& c : lists[g])
                EXPECT_EQ(game->Projectiles().Find(c.id) != nullptr,
                          std::find(expected.begin(), expected.end(), c.id) != expected.end());
            total += expected.size();
        }
        EXPECT_EQ(ShotsLeft(), total);
    }
}

// --- The ticks that test shots ---

// The table as the first set-up built it, from a real step: the reference it must keep.
std::vector<std::int32_t> RealStepTicks(std::int32_t b, std::int32_t n) {
    if (n == 0 || n >= b) return std::vector<std::int32_t>(b, 1);
    std::vector<std::int32_t> ticks(b, 0);
    const double step = static_cast<double>(b) / n;
    double pos = 0;
    std::int32_t count = 0;
    do {
        ticks[static_cast<int>(pos)] = 1;
        ++count;
        pos += step;
    } while (step > 0 && static_cast<std::int64_t>(pos) < b);
    if (count < n) ticks[b - 1] = 1;
    return ticks;
}

TEST(HitTicks, AgreeWithTheRealStepForEveryStoredSettingAndCountWholeTicks) {
    CheckedVector<std::int32_t> ticks;
    for (std::int32_t b = 1; b <= 30; ++b) {
        for (std::int32_t n = 0; n <= 5; ++n) {
            BuildHitTicks(ticks, b, n);
            EXPECT_EQ(std::vector<std::int32_t>(ticks.begin(), ticks.end()), RealStepTicks(b, n))
                << "b " << b << " n " << n;
        }
    }
    struct Case {
        std::int32_t b, n;
        std::vector<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        {10, 9, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},  // nine ticks, not ten
        {10, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {10, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 0}},
        {4, 7, {1, 1, 1, 1}},
        {4, -2, {1, 0, 0, 0}},
        {0, 3, {}},
    };
    for (const Case& c : cases) {
        BuildHitTicks(ticks, c.b, c.n);
        EXPECT_EQ(std::vector<std::int32_t>(ticks.begin(), ticks.end()), c.expected)
            << "b " << c.b << " n " << c.n;
    }
}

TEST_F(HitPassTest, WithOneTestPerFrameOnlyTheFirstTickTestsShots) {
    EdStageWork.nHitFrequency = 1;
    BuildHitTicks(game->HitTicks(), 10, 1);
    cCharaActor& a = Chara(1, kHere, 100);
    Shot(0, kHere, 1, 0, 0);  // a sword would hit in any tick it is tested
    cCharaActor& b = Chara(2, kHere, 100);
    for (int tick = 1; tick <= 10; ++tick) {
        game->SetTick(tick);
        const std::int32_t before = b.m_nHp;
        game->ResolveHits();
        EXPECT_EQ(b.m_nHp < before, tick == 1) << tick;
    }
    EXPECT_EQ(a.m_nHp, 99);
}

// --- Hit effects ---

TEST_F(HitPassTest, HitEffectsJoinTheSceneAdvanceWhenDrawnAndGoAtTheirEnd) {
    // Effect 1: two cells of a tenth of a second (12 drawn frames); effect 2 has no cells.
    EdDatabase.vecEffect.Clear();
    EdDatabase.vecEffect.resize(3);
    EdDatabase.vecEffect[1].vecFrame.resize(2);
    BuildEffectPatternTable(Stage.EffectPatternTable);
    Hero(0, kHere, 50);
    cCharaActor& a = Chara(1, kHere, 10, 1);
    a.m_Chara.nEffect = 1;
    cCharaActor& b = Chara(2, kAway, 10, 1);
    b.m_Chara.nEffect = 2;
    b.m_Chara.nShotCollision = 1;
    cProjectile& shot = Shot(3, kAway, 1);
    shot.m_Shot.nEffect = 1;
    EXPECT_EQ(game->ResolveHits(), 0);
    ASSERT_EQ(game->Effects().size(), 2u);  // a's on the hero and the shot's on b
    // Held frames stand still; drawn ones run the effects to their end.
    for (int i = 0; i < 5; ++i) game->Draw(kDrawStandard | kDrawFrozen);
    EXPECT_EQ(game->Effects().size(), 2u);
    int frames = 0;
    while (frames < 50 && !game->Effects().empty()) {
        game->Draw();
        ++frames;
    }
    EXPECT_EQ(frames, 12);

    // One without cells goes in its first drawn frame.
    game->Effects().emplace_back().InitHit(2, {}, {}, 1);
    game->Draw();
    EXPECT_TRUE(game->Effects().empty());
}

// --- Items ---

class PickUpTest : public HitPassTest {
protected:
    cItemObject& Item(int kind, const Box& box = kHere, int sound = 1) {
        cItemObject& item = Stage.ItemList.Add();
        item.m_nGraphicNo = 3;
        item.m_Item.nGraphic = 3;
        item.m_Item.nTakeMode = static_cast<std::int8_t>(kind);
        item.m_Item.nTakeSound = static_cast<std::int16_t>(sound);
        item.m_bPresent = 1;
        SetPlace(item, box);
        return item;
    }
    int Takes(int sound) const {
        int n = 0;
        for (int s : Sounds()) n += s == kDataSeBase + sound;
        return n;
    }
};

TEST_F(PickUpTest, ItemsOfEachKindAreTakenAsTheyShould) {
    cHeroActor& hero = Hero(0, kHere);
    WatchTriggers(hero, {kTriggerItemHit});
    const ObjectId coin = Item(0, kHere, 1).Id();
    Item(1, kHere, 2);
    Item(2, kHere, 3);
    Item(0, kHere, 4).m_Item.bHidden = 1;
    Item(0, kHere, 5).m_bPresent = 0;
    Item(0, kAway, 6);

    EXPECT_EQ(game->PickUpItems(hero), 0);
    EXPECT_TRUE(Started(hero, kTriggerItemHit));
    EXPECT_EQ(Stage.ItemList.Find(coin), nullptr);
    EXPECT_EQ(Stage.ItemList.Size(), 5u);
    // Staying on the spring takes it no more; the contact flows start on every tick.
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(game->PickUpItems(hero), 0);
        EXPECT_TRUE(Started(hero, kTriggerItemHit)) << tick;
    }
    EXPECT_EQ(Takes(1), 1);
    EXPECT_EQ(Takes(2), 1);
    // Off it for a tick, then on it again: taken again.
    SetBox(hero.m_ItemBox, kAway);
    EXPECT_EQ(game->PickUpItems(hero), 0);
    EXPECT_EQ(Takes(6), 1);  // the coin lying there is taken instead
    SetBox(hero.m_ItemBox, kHere);
    EXPECT_EQ(game->PickUpItems(hero), 0);
    EXPECT_EQ(Takes(2), 2);
    for (int never : {3, 4, 5}) EXPECT_EQ(Takes(never), 0) << never;
}

TEST_F(PickUpTest, ResultOfAnItemEndsTheWalkAfterTheItemIsGone) {
    cHeroActor& hero = Hero(0, kHere);
    cItemObject& poison = Item(0, kHere, 1);
    poison.m_Item.vecItemCommand.resize(1);
    const ObjectId poisonId = poison.Id();
    const ObjectId nextId = Item(0, kHere, 2).Id();
    hero.m_nHp = 0;  // the item's commands find the hero without HP: result 2
    EXPECT_EQ(game->PickUpItems(hero), 2);
    EXPECT_EQ(Stage.ItemList.Find(poisonId), nullptr);
    EXPECT_NE(Stage.ItemList.Find(nextId), nullptr);
    EXPECT_EQ(Takes(2), 0);
}

}  // namespace
