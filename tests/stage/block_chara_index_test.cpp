// The index of the block characters keeps their places within a tick of play: every step
// that may move a block character in another actor's turn makes the next pass see the new
// place, as the walk over all block characters did; and the passes of one turn, asking one
// after another about boxes near each other, find what the walk over all of them finds.
#include "stage/collision/block_chara_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "scene/scene_fixture.h"
#include "stage/actors/block_chara_moves.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_chara_collision.h"
#include "stage/play/stage_state.h"

namespace {

constexpr int kComputer = 1;
constexpr int kWalk = 0;

void Place(cGameObject& o, double x, double y) {
    o.m_dX = x;
    o.m_dY = y;
    o.m_dRight = x + o.m_nBoxW - 1;
    o.m_dBottom = y + o.m_nBoxH - 1;
}

// Run with the answers the actors hold, and without them, so that the index itself answers.
class BlockCharaIndexTest : public ::testing::TestWithParam<bool>, public SceneWorld {
protected:
    void SetUp() override {
        BlockCharaIndex::SetHeldAnswers(GetParam());
        SetUpWorld();
        ASSERT_NE(OpenGameScene(), nullptr);
        lpGame->SetTickTotal(5);
        Stage.CharaList.Clear();
    }
    void TearDown() override {
        Stage.CharaList.Clear();
        TearDownWorld();
        BlockCharaIndex::SetHeldAnswers(true);
    }

    // Characters placed far from the rest (serials from 100 on), each asking once in turn:
    // more questions than a start answers by walking the block characters.
    static constexpr int kFarAway = 6;
    static void AskFarAway() {
        for (int i = 0; i < kFarAway; ++i) {
            cCharaActor* far = FindCharaBySerial(100 + i);
            ASSERT_NE(far, nullptr);
            EXPECT_EQ(FindBlockCharaUnderFeet(*far, Stage.CharaList), nullptr);
        }
    }

    // The others' questions build the grid; then the walker (serial 1) asks what stands under
    // its feet, answered by the grid, and finds nothing there yet.
    static void WalkerAsksAfterTheGrid() {
        AskFarAway();
        cCharaActor* walker = FindCharaBySerial(1);
        ASSERT_NE(walker, nullptr);
        EXPECT_EQ(FindBlockCharaUnderFeet(*walker, Stage.CharaList), nullptr);
    }

    static cCharaActor& Chara(int serial, bool block, double x, double y) {
        cCharaActor& c = Stage.CharaList.Add();
        c.Init(serial, kComputer, 1, 1, nullptr, 0, 0, 0, 32, 16, 32, 32, 0, kWalk, 0);
        c.m_Chara.b32Mode = block ? 1 : 0;
        NoteBlockCharaFlag(Stage.CharaList, c);
        c.m_bPresent = 1;
        Place(c, x, y);
        return c;
    }
};

INSTANTIATE_TEST_SUITE_P(HeldOrAsked, BlockCharaIndexTest, ::testing::Bool());

// The walker asks what stands under its feet (100..131 × 115..120); a block character far
// below comes there by one of the steps, and the next question must find it. Each step is
// taken while the first questions after a start walk the block characters, and again once
// other actors' questions have made the index build its grid.
TEST_P(BlockCharaIndexTest, AStepThatMayMoveABlockCharacterIsSeenByTheNextPass) {
    struct Case {
        const char* name;
        // Brings `mover` (or `plain`, a character that is no block character) under the
        // walker's feet.
        std::function<void(cCharaActor& mover, cCharaActor& plain)> step;
        bool plainComes;  // the plain character becomes the block character that comes
    };
    const Case cases[] = {
        {"a new tick",
         [](cCharaActor& m, cCharaActor&) {
             lpGame->SetTickTotal(lpGame->TickTotal() + 1);
             Place(m, 100, 118);
         },
         false},
        {"a change of size",
         [](cCharaActor& m, cCharaActor&) {
             m.SetScale(2, 1);
             Place(m, 100, 118);
         },
         false},
        {"a character added to the list",
         [](cCharaActor& m, cCharaActor&) {
             Chara(90, false, 600, 600);
             Place(m, 100, 118);
         },
         false},
        {"a block character that asked moves in its own turn",
         [](cCharaActor& m, cCharaActor&) {
             EXPECT_EQ(FindBlockCharaUnderFeet(m, Stage.CharaList), nullptr);
             Place(m, 100, 118);
         },
         false},
        {"a block character that asked after a later one moves in its own turn",
         [](cCharaActor& m, cCharaActor&) {
             cCharaActor* later = FindCharaBySerial(49);
             ASSERT_NE(later, nullptr);
             EXPECT_EQ(FindBlockCharaUnderFeet(*later, Stage.CharaList), nullptr);
             EXPECT_EQ(FindBlockCharaUnderFeet(m, Stage.CharaList), nullptr);
             Place(m, 100, 118);
         },
         false},
        {"a block character that asked about the walker's place moves there in its own turn",
         [](cCharaActor& m, cCharaActor&) {
             EXPECT_FALSE(OverlapsOtherBlockChara(m, Stage.CharaList, {100, 115, 131, 120}, -1));
             Place(m, 100, 118);
         },
         false},
        {"a block character that asked before the others' questions moves after them",
         [this](cCharaActor& m, cCharaActor&) {
             EXPECT_EQ(FindBlockCharaUnderFeet(m, Stage.CharaList), nullptr);
             AskFarAway();
             Place(m, 100, 118);
         },
         false},
        {"a new tick, the block character a few dots from where a grid held it",
         [this](cCharaActor& m, cCharaActor&) {
             lpGame->SetTickTotal(lpGame->TickTotal() + 1);
             Place(m, 100, 122);
             AskFarAway();
             lpGame->SetTickTotal(lpGame->TickTotal() + 1);
             Place(m, 100, 118);
         },
         false},
        {"a new tick after the walker's question, the block character a few dots from where "
         "the grid held it",
         [this](cCharaActor& m, cCharaActor&) {
             lpGame->SetTickTotal(lpGame->TickTotal() + 1);
             Place(m, 100, 122);
             WalkerAsksAfterTheGrid();
             lpGame->SetTickTotal(lpGame->TickTotal() + 1);
             Place(m, 100, 118);
         },
         false},
        {"a new tick after the walker's question, the block character come from afar",
         [this](cCharaActor& m, cCharaActor&) {
             lpGame->SetTickTotal(lpGame->TickTotal() + 1);
             WalkerAsksAfterTheGrid();
             lpGame->SetTickTotal(lpGame->TickTotal() + 1);
             Place(m, 100, 118);
             AskFarAway();
         },
         false},
        {"a character becomes a block character",
         [](cCharaActor&, cCharaActor& plain) {
             plain.m_Chara.b32Mode = 1;
             NoteBlockCharaFlag(Stage.CharaList, plain);
             Place(plain, 100, 118);
         },
         true},
    };
    for (const bool othersAskFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (othersAskFirst ? ", after the others' questions" : ""));
            Stage.CharaList.Clear();
            cCharaActor& walker = Chara(1, false, 100, 100);
            cCharaActor& mover = Chara(2, true, 100, 300);
            // Enough block characters for the grid to be used, each later in the list.
            for (int i = 0; i < 40; ++i) Chara(10 + i, true, 1000 + 40.0 * i, 400);
            cCharaActor& plain = Chara(4, false, 500, 300);
            for (int i = 0; i < kFarAway; ++i) Chara(100 + i, false, 3000 + 100.0 * i, 3000);
            EXPECT_EQ(FindBlockCharaUnderFeet(walker, Stage.CharaList), nullptr);
            if (othersAskFirst) AskFarAway();
            c.step(mover, plain);
            EXPECT_EQ(FindBlockCharaUnderFeet(walker, Stage.CharaList),
                      c.plainComes ? &plain : &mover);
        }
    }
}

// The block characters' turn at the start of a tick: each moves in list order, and a walker
// among them asks about the others (enough of them to build the grid), while one that passes
// through blocks asks nothing and moves after those questions. The other actors ask only
// after all have moved, and must see where that one went.
TEST_P(BlockCharaIndexTest, ABlockCharacterThatMovesWithoutAskingAfterOthersAskedIsSeenLater) {
    Stage.CharaList.Clear();
    cCharaActor& walker = Chara(1, false, 100, 100);
    for (int i = 0; i < 40; ++i) Chara(10 + i, true, 1000 + 40.0 * i, 400);
    cCharaActor& flyer = Chara(60, true, 100, 300);
    lpGame->SetTickTotal(lpGame->TickTotal() + 1);
    for (int i = 0; i < 8; ++i) {
        cCharaActor* asker = FindCharaBySerial(10 + i);
        ASSERT_NE(asker, nullptr);
        EXPECT_EQ(FindBlockCharaUnderFeet(*asker, Stage.CharaList), nullptr);
    }
    Place(flyer, 100, 118);
    EXPECT_EQ(FindBlockCharaUnderFeet(walker, Stage.CharaList), &flyer);
}

// A grid built in one tick may serve the next ones while the block characters have moved only
// a little. The walker asks about the strip under its feet, then about a box at the edge of
// what that first question gathered for: a block character that was just beyond that edge
// when the grid was built, and has since moved up into the box, must be found.
TEST_P(BlockCharaIndexTest, AGridOfAnEarlierTickFindsBlockCharactersThatMovedSince) {
    for (const int up : {0, 1, 4, 6, 8}) {
        SCOPED_TRACE(::testing::Message() << up << " dots up");
        Stage.CharaList.Clear();
        cCharaActor& walker = Chara(1, false, 100, 100);
        cCharaActor& mover = Chara(2, true, 100, 129);
        for (int i = 0; i < 40; ++i) Chara(10 + i, true, 1000 + 40.0 * i, 400);
        for (int i = 0; i < kFarAway; ++i) Chara(100 + i, false, 3000 + 100.0 * i, 3000);
        lpGame->SetTickTotal(lpGame->TickTotal() + 1);
        AskFarAway();
        lpGame->SetTickTotal(lpGame->TickTotal() + 1);
        Place(mover, 100, 129 - up);
        EXPECT_EQ(FindBlockCharaUnderFeet(walker, Stage.CharaList), nullptr);
        EXPECT_EQ(OverlapsOtherBlockChara(walker, Stage.CharaList, {100, 127, 131, 128}, -1),
                  up >= 1);
    }
}

// An actor's turn asks about its box, its feet and boxes around them, moving between the
// questions, and the block characters move a little or a lot between ticks; each answer must
// be the full walk's, in list order.
TEST_P(BlockCharaIndexTest, TheQuestionsOfATurnFindWhatTheFullWalkFinds) {
    std::mt19937 rng(2027);
    std::uniform_int_distribution<int> lattice(0, 40);
    std::uniform_int_distribution<int> shift(-24, 24);
    std::uniform_int_distribution<int> size(0, 40);
    // Most ticks every block character moves a few dots; some ticks one of them leaps.
    std::uniform_int_distribution<int> drift(-4, 4);
    std::uniform_int_distribution<int> leap(-12, 12);
    for (int layout = 0; layout < 40; ++layout) {
        Stage.CharaList.Clear();
        lpGame->SetTickTotal(lpGame->TickTotal() + 1);
        cCharaActor& walker = Chara(1, false, 400, 400);
        // Block characters crowded around the walker, some on top of each other.
        for (int i = 0; i < 60; ++i)
            Chara(10 + i, true, 240 + 8 * lattice(rng), 240 + 8 * lattice(rng));
        const auto blocks = [] {
            std::vector<cCharaActor*> out;
            for (cCharaActor& c : Stage.CharaList)
                if (c.m_Chara.b32Mode != 0) out.push_back(&c);
            return out;
        }();
        const auto meets = [](const cCharaActor& c, double l, double t, double r, double b) {
            return c.m_dX <= r && c.m_dRight >= l && c.m_dY <= b && c.m_dBottom >= t;
        };
        for (int question = 0; question < 12; ++question) {
            SCOPED_TRACE(::testing::Message() << "layout " << layout << " question " << question);
            // A new tick every few questions, after enough of them for the index to build its
            // grid in the last one.
            if (question % 4 == 3) {
                lpGame->SetTickTotal(lpGame->TickTotal() + 1);
                for (cCharaActor* c : blocks) Place(*c, c->m_dX + drift(rng), c->m_dY + drift(rng));
                if (question % 8 == 7) {
                    cCharaActor* c = blocks[static_cast<std::size_t>(lattice(rng)) % blocks.size()];
                    Place(*c, c->m_dX + leap(rng), c->m_dY + leap(rng));
                }
            }
            Place(walker, 400 + shift(rng), 400 + shift(rng));
            const cCharaActor* under = nullptr;
            for (const cCharaActor* c : blocks) {
                if (meets(*c, walker.m_dX, walker.m_dBottom, walker.m_dRight,
                          walker.m_dBottom + 5)) {
                    under = c;
                    break;
                }
            }
            EXPECT_EQ(FindBlockCharaUnderFeet(walker, Stage.CharaList), under);
            const DoubleRect box{walker.m_dX + shift(rng), walker.m_dY + shift(rng),
                                 walker.m_dX + size(rng), walker.m_dY + size(rng)};
            bool overlaps = false;
            for (const cCharaActor* c : blocks)
                overlaps = overlaps || meets(*c, box.left, box.top, box.right, box.bottom);
            EXPECT_EQ(OverlapsOtherBlockChara(walker, Stage.CharaList, box, -1), overlaps);
        }
    }
}

// From a tick's start until the block characters have all moved, only a block character may
// ask about them; the checked builds stop at another actor's question, and let it through
// once the turn has ended.
TEST(BlockCharaTurnTest, AnotherActorAskingBeforeTheBlockCharactersHaveMovedStops) {
    if (!kCheckBlockCharaTurn) GTEST_SKIP() << "checked in the debug and sanitizer builds";
    EXPECT_DEATH(
        {
            const BlockCharaTurn turn;
            CheckBlockCharaQuestion(false);
        },
        "before they had all moved");
    BlockCharaTurn turn;
    CheckBlockCharaQuestion(true);
    turn.End();
    CheckBlockCharaQuestion(false);
}

// The one warm-up of both parts of the index: the questions of a start before it builds what it
// keeps, and the starts that skip it because the last start of their sort went past it.
TEST(BlockCharaWarmUpTest, AStartWarmsUpUnlessTheLastOfItsSortWentPast) {
    constexpr std::uint32_t n = BlockCharaWarmUp::kQuestions;
    // The first question past the warm-up of each start, in order (0: none of `asked` is).
    struct Start {
        bool blockCharas;
        std::uint32_t asked;
        std::uint32_t firstPast;
    };
    const Start starts[] = {
        {false, n, 0},          // a few questions: walked
        {false, n + 3, n + 1},  // the last one went short: a warm-up again
        {true, 2, 0},           // the block characters' sort has no past of its own yet
        {false, 1, 1},          // the last of its sort went past: at once
        {true, n + 1, n + 1},   // the last of its sort went short
        {true, 1, 1},           // the last of its sort went past
        {false, 2, 1},          // a start past at once counts as past for the next
        {false, 1, 1},
    };
    BlockCharaWarmUp warmUp;
    int i = 0;
    for (const Start& start : starts) {
        SCOPED_TRACE(::testing::Message() << "start " << i++);
        warmUp.Start(start.blockCharas);
        for (std::uint32_t q = 1; q <= start.asked; ++q)
            EXPECT_EQ(warmUp.Past(), start.firstPast != 0 && q >= start.firstPast)
                << "question " << q;
    }
}

TEST(BlockCharaWarmUpTest, BuildingDuringTheWarmUpStops) {
    if (!kCheckBlockCharaTurn) GTEST_SKIP() << "checked in the debug and sanitizer builds";
    EXPECT_DEATH(
        {
            BlockCharaWarmUp warmUp;
            warmUp.Start(false);
            warmUp.Past();
            warmUp.CheckPast();
        },
        "during its warm-up");
    BlockCharaWarmUp warmUp;
    warmUp.Start(false);
    while (!warmUp.Past()) {
    }
    warmUp.CheckPast();
}

}  // namespace
