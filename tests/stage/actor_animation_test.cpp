// The shortcuts of an actor's animation against the paths that handle every state: the
// pattern of a drawn actor, and the frame of one that is not drawn (off screen, transparent),
// over random base animations, animation entries and character effects.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "data/database/effect_records.h"
#include "stage/actors/actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/engine_globals.h"

namespace {

// A sequencer with random sequences and counters (sometimes none at all), so that steps end,
// close, jump and restart under both paths.
void RandomPattern(cAnimPattern& p, std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int closings[] = {ANIM_HOLD, ANIM_RESTART, ANIM_JUMP, ANIM_ONESHOT_END};
    const int sequences = pick(0, 5) == 0 ? 0 : pick(1, 2);
    p.m_vecSeq.resize(static_cast<std::size_t>(sequences));
    for (int k = 0; k < sequences; ++k) {
        for (int i = pick(1, 3); i > 0; --i)
            p.m_vecSeq[k].push_back(ANIMSTEP{pick(0, 9), pick(0, 3), 0});
        p.m_vecSeq[k].push_back(ANIMSTEP{closings[pick(0, 3)], pick(0, sequences - 1), 0});
    }
    p.m_nSeq = sequences > 0 ? pick(0, sequences - 1) : 0;
    p.m_nStep = 0;
    p.m_nCount = pick(0, 2);
}

// One actor's animation state drawn from the generator: the base animation, entries in half
// of the cases (paused, limited, running out), an effect of any kind in a third of them.
void RandomAnimation(cCharaActor& a, cEdCharaEffect& record, std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    RandomPattern(a.m_AnimPattern, rng);
    if (pick(0, 1) == 0) {
        for (int i = pick(1, 3); i > 0; --i) {
            AnimeEntry& entry = a.m_listAnime.emplace_back();
            RandomPattern(entry.m_Pattern, rng);
            entry.m_bLimited = pick(0, 2) == 0 ? 0 : 1;
            entry.m_nLength = pick(-2, 3);
            entry.m_bPaused = pick(0, 3) == 0 ? 1 : 0;
        }
    }
    record.nKind = pick(-1, kCharaEffectKinds);
    for (std::int32_t& param : record.anParam) param = pick(0, 4);
    CharaEffectInstance& effect = a.m_CharaEffect;
    effect.nNumber = static_cast<std::int16_t>(pick(0, 2) == 0 ? pick(1, 3) : 0);
    effect.lpRecord = pick(0, 7) == 0 ? nullptr : &record;
    effect.nFrom = 0;
    effect.nTo = pick(0, 6);
    effect.dStep = 1;
    effect.dLevel = pick(0, 5);
    effect.nWorkA = pick(0, 5);
    effect.nWorkB = pick(0, 1);
}

// Everything the two paths may change.
void ExpectSameAnimation(const cCharaActor& a, const cCharaActor& b) {
    auto samePattern = [](const cAnimPattern& x, const cAnimPattern& y) {
        return x.m_nSeq == y.m_nSeq && x.m_nStep == y.m_nStep && x.m_nCount == y.m_nCount;
    };
    EXPECT_TRUE(samePattern(a.m_AnimPattern, b.m_AnimPattern));
    ASSERT_EQ(a.m_listAnime.size(), b.m_listAnime.size());
    auto ia = a.m_listAnime.begin();
    for (auto ib = b.m_listAnime.begin(); ib != b.m_listAnime.end(); ++ia, ++ib) {
        EXPECT_TRUE(samePattern(ia->m_Pattern, ib->m_Pattern));
        EXPECT_EQ(ia->m_nLength, ib->m_nLength);
    }
    const CharaEffectInstance &ea = a.m_CharaEffect, &eb = b.m_CharaEffect;
    EXPECT_EQ(ea.nNumber, eb.nNumber);
    EXPECT_EQ(ea.dLevel, eb.dLevel);
    EXPECT_EQ(ea.dElapsed, eb.dElapsed);
    EXPECT_EQ(ea.nWorkA, eb.nWorkA);
    EXPECT_EQ(ea.nWorkB, eb.nWorkB);
}

// Two actors of one random animation (each holds its own effect record), and whether their
// frames run paused.
struct Twins {
    cCharaActor a, b;
    cEdCharaEffect ra, rb;
    int paused = 0;
    explicit Twins(std::mt19937& rng) {
        std::mt19937 ga = rng, gb = rng;
        RandomAnimation(a, ra, ga);
        RandomAnimation(b, rb, gb);
        rng = ga;
        paused = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 1 : 0;
    }
};

class ActorAnimationPaths : public ::testing::Test {
protected:
    void SetUp() override { ResetEngineGlobals(); }
    void TearDown() override { ResetEngineGlobals(); }
};

TEST_F(ActorAnimationPaths, DrawPatternAgreesWithTheEntriesPath) {
    std::mt19937 rng(7041);
    int shortcuts = 0;
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        Twins t(rng);
        cCharaActor &a = t.a, &b = t.b;
        const int paused = t.paused;
        for (int frame = 0; frame < 5; ++frame) {
            shortcuts += !paused && a.m_listAnime.empty() && !a.m_AnimPattern.m_vecSeq.empty();
            ASSERT_EQ(a.GetDrawPattern(paused), b.DrawPatternOfEntries(paused)) << frame;
            ExpectSameAnimation(a, b);
        }
    }
    EXPECT_GT(shortcuts, 500);
}

TEST_F(ActorAnimationPaths, AnUndrawnActorRunsOnAsTheDrawnOneDoes) {
    std::mt19937 rng(1214);
    int shortcuts = 0, general = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        Twins t(rng);
        cCharaActor &a = t.a, &b = t.b;
        const cEdCharaEffect& ra = t.ra;
        const int paused = t.paused;
        for (int frame = 0; frame < 5; ++frame) {
            const bool plain = a.m_CharaEffect.nNumber == 0 ||
                               a.m_CharaEffect.lpRecord == nullptr || ra.nKind <= 0 ||
                               ra.nKind >= kCharaEffectKinds;
            (!paused && plain && a.m_listAnime.empty() && !a.m_AnimPattern.m_vecSeq.empty()
                 ? shortcuts
                 : general) += 1;
            a.AnimateUndrawn(paused);
            b.GetDrawPattern(paused);
            b.AdvanceEffect(paused);
            ExpectSameAnimation(a, b);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(shortcuts, 300);
    EXPECT_GT(general, 300);
}

}  // namespace
