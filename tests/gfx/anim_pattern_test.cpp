// The frame sequencer: the counting of steps, the closing codes, locks, and the cases at the
// edge of its range (no sequences, a sequence without pattern steps).
#include "gfx/timing/anim_pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

#include "base/base_globals.h"
#include "base/globals.h"
#include "gfx/display/gfx_globals.h"
#include "platform/os/messages.h"

namespace {

std::atomic<int> closeRequests{0};

plat::LRESULT CountCloses(plat::HWND, std::uint32_t msg, plat::WPARAM, plat::LPARAM) {
    if (msg == plat::WM_CLOSE) ++closeRequests;
    return 0;
}

class AnimPattern : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBaseGlobals();
        ResetGfxGlobals();
        closeRequests = 0;
        hWndMain = plat::CreateWindow(CountCloses);
    }
    void TearDown() override {
        plat::DestroyWindow(hWndMain);
        ResetBaseGlobals();
        ResetGfxGlobals();
    }
    int PumpCloses() {
        plat::MSG m;
        while (plat::PeekMessage(&m, nullptr, true)) plat::DispatchMessage(&m);
        return closeRequests;
    }
    std::vector<int> Run(int calls) {
        std::vector<int> shown;
        for (int i = 0; i < calls; ++i) shown.push_back(pattern.Next());
        return shown;
    }
    // Takes a table of sequences and selects the first with force.
    void Use(std::vector<const ANIMSTEPDEF*> sequences) {
        sequences.push_back(nullptr);
        pattern.Set(sequences.data());
        pattern.SetSeq(0, 1);
    }

    cAnimPattern pattern;
};

TEST_F(AnimPattern, EachStepIsCurrentForItsFramesAndTheEndCodesDecideWhatFollows) {
    struct Case {
        const char* what;
        std::vector<ANIMSTEPDEF> steps;
        std::vector<int> shown;
    } cases[] = {
        {"restart", {{5, 3, 0}, {6, 2, 0}, {ANIM_RESTART, 0, 0}}, {5, 5, 6, 6, 5, 5, 5, 6, 6, 5}},
        {"hold repeats the last pattern step",
         {{1, 2, 0}, {2, 2, 0}, {ANIM_HOLD, 0, 0}},
         {1, 2, 2, 2, 2, 2, 2}},
        {"jump to itself restarts", {{1, 1, 0}, {2, 1, 0}, {ANIM_JUMP, 0, 0}}, {2, 1, 2, 1, 2}},
        {"one shot returns its end and stays there",
         {{4, 2, 0}, {ANIM_ONESHOT_END, 0, 0}},
         {4, -4, -4, -4}},
        {"other negative codes are returned", {{4, 1, 0}, {-9, 0, 0}}, {-9, -9}},
        {"one frame or less is left on the first call",
         {{1, 1, 0}, {2, 0, 0}, {3, -5, 0}, {ANIM_RESTART, 0, 0}},
         {2, 3, 1, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use({c.steps.data()});
        EXPECT_EQ(pattern.GetPattern(), c.steps[0].nPattern);
        EXPECT_EQ(Run(static_cast<int>(c.shown.size())), c.shown);
    }
    EXPECT_EQ(PumpCloses(), 0);
}

TEST_F(AnimPattern, JumpSwitchesSequenceEvenFromALockedStep) {
    const ANIMSTEPDEF first[] = {{1, 1, 1}, {ANIM_JUMP, 1, 1}};
    const ANIMSTEPDEF second[] = {{7, 2, 0}, {8, 1, 0}, {ANIM_RESTART, 0, 0}};
    Use({first, second});
    EXPECT_EQ(Run(5), (std::vector<int>{7, 7, 8, 7, 7}));
    EXPECT_EQ(pattern.m_nSeq, 1);
}

TEST_F(AnimPattern, SetSeqRestartsChangeSeqGoesOnAndLocksRefuseUnforcedChanges) {
    const ANIMSTEPDEF walk[] = {{1, 2, 0}, {2, 2, 1}, {ANIM_RESTART, 0, 0}};
    const ANIMSTEPDEF jump[] = {{9, 5, 0}, {ANIM_HOLD, 0, 0}};
    Use({walk, jump});
    pattern.Next();
    EXPECT_EQ(pattern.m_nCount, 1);
    EXPECT_EQ(pattern.ChangeSeq(0, 0), 1);  // the current sequence: no restart
    EXPECT_EQ(pattern.m_nCount, 1);
    EXPECT_EQ(pattern.SetSeq(0, 0), 1);  // restarts it
    EXPECT_EQ(pattern.m_nCount, 0);

    pattern.Next();
    pattern.Next();  // now on the locked step
    pattern.Next();  // and one frame into it
    ASSERT_EQ(pattern.m_nStep, 1);
    ASSERT_EQ(pattern.m_nCount, 1);
    // A refused change leaves the step and its count where they were.
    for (int changeSeq : {0, 1}) {
        const int result = changeSeq ? pattern.ChangeSeq(1, 0) : pattern.SetSeq(1, 0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(pattern.m_nSeq, 0);
        EXPECT_EQ(pattern.m_nStep, 1);
        EXPECT_EQ(pattern.m_nCount, 1);
    }
    EXPECT_EQ(pattern.SetSeq(0, 0), 0);  // also a restart of the current sequence
    EXPECT_EQ(pattern.m_nStep, 1);

    // Forced, SetSeq leaves the locked step and starts over, here the same sequence.
    EXPECT_EQ(pattern.SetSeq(0, 1), 1);
    EXPECT_EQ(pattern.m_nSeq, 0);
    EXPECT_EQ(pattern.m_nStep, 0);
    EXPECT_EQ(pattern.m_nCount, 0);
    EXPECT_EQ(pattern.GetPattern(), 1);

    // Forced, ChangeSeq does the same into another sequence.
    EXPECT_EQ(Run(3), (std::vector<int>{1, 2, 2}));  // back on the locked step, one frame in
    ASSERT_EQ(pattern.m_nCount, 1);
    EXPECT_EQ(pattern.ChangeSeq(1, 1), 1);
    EXPECT_EQ(pattern.m_nSeq, 1);
    EXPECT_EQ(pattern.m_nStep, 0);
    EXPECT_EQ(pattern.m_nCount, 0);
    EXPECT_EQ(pattern.GetPattern(), 9);
    EXPECT_EQ(PumpCloses(), 0);
}

TEST_F(AnimPattern, SetCopiesEveryStepWidensTheLockAndANullTableChangesNothing) {
    const ANIMSTEPDEF only[] = {{3, 4, 255}, {ANIM_RESTART, 0, 0}};
    const ANIMSTEPDEF empty[] = {{ANIM_ONESHOT_END, 0, 0}};
    Use({only, empty});
    ASSERT_EQ(pattern.m_vecSeq.Size(), 2u);
    EXPECT_EQ(pattern.m_vecSeq[0][0], (ANIMSTEP{3, 4, 255}));
    EXPECT_EQ(pattern.m_vecSeq[0][1], (ANIMSTEP{ANIM_RESTART, 0, 0}));
    EXPECT_EQ(pattern.m_vecSeq[1].Size(), 1u);

    pattern.Next();
    pattern.Set(nullptr);
    EXPECT_EQ(pattern.m_vecSeq.Size(), 2u);
    EXPECT_EQ(pattern.m_nCount, 1);

    cAnimPattern copy = pattern;  // game objects copy each other whole
    pattern.Clear();
    EXPECT_TRUE(pattern.m_vecSeq.empty());
    EXPECT_EQ(pattern.m_nCount, 0);
    EXPECT_EQ(copy.m_vecSeq.Size(), 2u);
    EXPECT_EQ(copy.m_nCount, 1);
}

// A sequence that holds nothing but its closing step (an animation without frames) never
// leaves it: a one-shot ends at once, the other codes are returned as they are.
TEST_F(AnimPattern, SequenceWithoutPatternStepsStaysOnItsClosingStep) {
    const ANIMSTEPDEF oneShot[] = {{ANIM_ONESHOT_END, 0, 0}};
    const ANIMSTEPDEF restart[] = {{ANIM_RESTART, 0, 1}};
    const ANIMSTEPDEF jumpBack[] = {{ANIM_JUMP, 0, 0}};
    Use({oneShot, restart, jumpBack});
    EXPECT_EQ(Run(2), (std::vector<int>{-4, -4}));
    pattern.SetSeq(1, 1);
    EXPECT_EQ(Run(2), (std::vector<int>{-2, -2}));
    pattern.SetSeq(2, 1);
    EXPECT_EQ(pattern.Next(), -4);  // jumped to sequence 0, one step per call
    EXPECT_EQ(pattern.m_nSeq, 0);
    EXPECT_EQ(PumpCloses(), 0);
}

TEST_F(AnimPattern, WithoutSequencesNextShowsZeroAndOtherCallsAreReported) {
    EXPECT_EQ(pattern.Next(), 0);
    EXPECT_EQ(pattern.ChangeSeq(0, 0), 1);  // already the current index: nothing read
    EXPECT_EQ(PumpCloses(), 0);
    EXPECT_EQ(pattern.GetPattern(), 0);
    EXPECT_EQ(PumpCloses(), 1);
    EXPECT_EQ(pattern.SetSeq(2, 0), 1);
    EXPECT_EQ(PumpCloses(), 2);

    // A jump to a sequence that does not exist is reported when it is read.
    const ANIMSTEPDEF lost[] = {{1, 1, 0}, {ANIM_JUMP, 5, 0}};
    Use({lost});
    EXPECT_EQ(pattern.Next(), 1);  // the checked access lends sequence 0
    EXPECT_EQ(pattern.m_nSeq, 5);
    EXPECT_GE(PumpCloses(), 3);
}

// The counting shortcut of Next against the step-by-step path on copies of the same state:
// random sequences (every closing code, frames down to 0 and below) and random counters,
// indices out of range included, where only the general path may run and report.
TEST_F(AnimPattern, NextAgreesWithTheGeneralPathInEveryState) {
    std::mt19937 rng(20261214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int closings[] = {ANIM_HOLD, ANIM_RESTART, ANIM_JUMP, ANIM_ONESHOT_END};
    int shortcuts = 0, general = 0;
    for (int round = 0; round < 600; ++round) {
        cAnimPattern a;
        const int sequences = pick(0, 3);
        a.m_vecSeq.resize(static_cast<std::size_t>(sequences));
        for (int k = 0; k < sequences; ++k) {
            ANIMSEQ& seq = a.m_vecSeq[k];
            const int steps = pick(0, 4);
            for (int i = 0; i < steps; ++i) seq.push_back(ANIMSTEP{pick(0, 9), pick(-1, 8), 0});
            seq.push_back(ANIMSTEP{closings[pick(0, 3)], pick(0, sequences), 0});
        }
        a.m_nSeq = pick(-1, sequences);
        const int size = sequences > 0 && a.m_nSeq >= 0 && a.m_nSeq < sequences
                             ? static_cast<int>(a.m_vecSeq[a.m_nSeq].size())
                             : 1;
        a.m_nStep = pick(-1, size);
        a.m_nCount = pick(-1, 2);
        for (int call = 0; call < 4; ++call) {
            cAnimPattern b = a;
            const int before = PumpCloses();
            const bool counts = a.m_nSeq >= 0 && a.m_nSeq < sequences && a.m_nStep >= 0 &&
                                a.m_nStep < static_cast<int>(a.m_vecSeq[a.m_nSeq].size()) &&
                                a.m_vecSeq[a.m_nSeq][a.m_nStep].nPattern >= 0 &&
                                a.m_nCount + 1 < a.m_vecSeq[a.m_nSeq][a.m_nStep].nFrames;
            (counts ? shortcuts : general) += 1;
            const int fast = a.Next();
            const int fastCloses = PumpCloses() - before;
            const int slow = b.NextAnyStep();
            const int slowCloses = PumpCloses() - before - fastCloses;
            ASSERT_EQ(fast, slow) << "round " << round << " call " << call;
            ASSERT_EQ(fastCloses, slowCloses) << "round " << round << " call " << call;
            ASSERT_EQ(a.m_nSeq, b.m_nSeq);
            ASSERT_EQ(a.m_nStep, b.m_nStep);
            ASSERT_EQ(a.m_nCount, b.m_nCount);
            ASSERT_EQ(a.m_vecSeq.size(), b.m_vecSeq.size());
            for (int k = 0; k < sequences; ++k)
                ASSERT_TRUE(
                    a.m_vecSeq[k].size() == b.m_vecSeq[k].size() &&
                    std::equal(a.m_vecSeq[k].begin(), a.m_vecSeq[k].end(), b.m_vecSeq[k].begin()));
        }
    }
    // Both paths ran often enough to mean something.
    EXPECT_GT(shortcuts, 200);
    EXPECT_GT(general, 200);
}

// Tables of static storage, as SetShared asks: their sequences are read until the program ends.
const ANIMSTEPDEF kLoopSteps[] = {{0, 2, 0}, {1, 3, 1}, {2, 1, 0}, {ANIM_RESTART, 0, 0}};
const ANIMSTEPDEF kOnceSteps[] = {{5, 2, 0}, {6, 1, 0}, {ANIM_ONESHOT_END, 0, 0}};
const ANIMSTEPDEF kHoldSteps[] = {{7, 1, 1}, {8, 2, 0}, {ANIM_HOLD, 0, 0}};
const ANIMSTEPDEF kJumpSteps[] = {{9, 2, 0}, {ANIM_JUMP, 1, 0}};
const ANIMSTEPDEF* const kTableA[] = {kLoopSteps, kOnceSteps, kHoldSteps, kJumpSteps, nullptr};
const ANIMSTEPDEF* const kTableB[] = {kJumpSteps, kHoldSteps, kLoopSteps, nullptr};

// One table per shared slot and one more: the last finds every slot taken.
constexpr int kSpareTables = anim_detail::kSharedSlots + 1;
ANIMSTEPDEF spareSteps[kSpareTables][2];
const ANIMSTEPDEF* spareTables[kSpareTables][2];

// A pattern that reads its table's shared sequences runs exactly as one holding its own copy,
// step for step through every call, and so do copies of it (objects copy each other whole);
// Set and Clear give it its own sequences again. Once the slots are all taken, SetShared is Set.
TEST_F(AnimPattern, SharedTableRunsAsItsOwnCopyUntilTheSlotsRunOut) {
    std::mt19937 rng(20261215);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    cAnimPattern sharedA;
    sharedA.SetShared(kTableA);
    for (const ANIMSTEPDEF* const* table : {kTableA, kTableB}) {
        cAnimPattern own;
        own.Set(table);
        cAnimPattern shared;
        shared.m_nCount = 5;
        shared.SetShared(table);
        ASSERT_TRUE(shared.SharesTable());
        EXPECT_TRUE(shared.m_vecSeq.empty());  // nothing of its own
        ASSERT_EQ(shared.Sequences(), own.m_vecSeq);
        EXPECT_EQ(shared.m_nCount, 0);
        const int n = static_cast<int>(own.m_vecSeq.size());
        for (int call = 0; call < 400; ++call) {
            const int op = pick(0, 9);
            if (op <= 5) {
                ASSERT_EQ(shared.Next(), own.Next()) << call;
            } else if (op == 6 || op == 7) {
                const int seq = pick(0, n - 1);
                const int force = pick(0, 1);
                ASSERT_EQ(op == 6 ? shared.SetSeq(seq, force) : shared.ChangeSeq(seq, force),
                          op == 6 ? own.SetSeq(seq, force) : own.ChangeSeq(seq, force))
                    << call;
            } else if (op == 8) {
                ASSERT_EQ(shared.GetPattern(), own.GetPattern()) << call;
            } else {
                // Copied into a new pattern, and assigned over one with sequences of its own.
                cAnimPattern copy = shared;
                ASSERT_TRUE(copy.SharesTable());
                cAnimPattern other;
                other.Set(kTableA == table ? kTableB : kTableA);
                other = copy;
                ASSERT_TRUE(other.SharesTable());
                EXPECT_TRUE(other.m_vecSeq.empty());
                shared = other;
            }
            ASSERT_EQ(shared.m_nSeq, own.m_nSeq) << call;
            ASSERT_EQ(shared.m_nStep, own.m_nStep) << call;
            ASSERT_EQ(shared.m_nCount, own.m_nCount) << call;
        }
        // Tables share nothing with each other.
        if (table != kTableA) {
            EXPECT_NE(shared.Sequences(), sharedA.Sequences());
        }

        cAnimPattern again = shared;
        again.Set(kTableB);
        EXPECT_FALSE(again.SharesTable());
        EXPECT_EQ(again.m_vecSeq.Size(), 3u);
        shared.Clear();
        EXPECT_FALSE(shared.SharesTable());
        EXPECT_TRUE(shared.Sequences().empty());
        EXPECT_EQ(shared.Next(), 0);
    }
    EXPECT_EQ(PumpCloses(), 0);

    // Every slot taken: the tables after that get their own copies, which run alike.
    int sharing = 0;
    for (int t = 0; t < kSpareTables; ++t) {
        spareSteps[t][0] = ANIMSTEPDEF{t, 1, 0};
        spareSteps[t][1] = ANIMSTEPDEF{ANIM_RESTART, 0, 0};
        spareTables[t][0] = spareSteps[t];
        spareTables[t][1] = nullptr;
        cAnimPattern p;
        p.SetShared(spareTables[t]);
        sharing += p.SharesTable();
        EXPECT_EQ(p.SharesTable(), p.m_vecSeq.empty());
        ASSERT_EQ(p.Sequences().Size(), 1u);
        EXPECT_EQ(p.Sequences()[0], (ANIMSEQ{{t, 1, 0}, {ANIM_RESTART, 0, 0}}));
        EXPECT_EQ(p.Next(), t);
    }
    // The two tables above hold two slots (nothing else of this program shares a table).
    EXPECT_EQ(sharing, anim_detail::kSharedSlots - 2);
    cAnimPattern last;
    last.SetShared(spareTables[kSpareTables - 1]);
    EXPECT_FALSE(last.SharesTable());
}

}  // namespace
