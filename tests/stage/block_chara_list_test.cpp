// The block characters the running stage keeps in a list of their own: through the stage
// set-up, placing, summoning (also a summon taken back inside a wall), a character given
// another record, removal and a new attempt, the list stays exactly the characters of the
// full list whose block-character flag is set, in the full list's order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/flows/move_shot_records.h"
#include "data/palette/common_palette.h"
#include "floor_stage.h"
#include "scene/scene_fixture.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_map.h"
#include "stage/play/engine_globals.h"
#include "stage/play/stage_state.h"

namespace {

// A stage of 30 × 15 blocks with a solid floor on row 13 and the hero at (2, 12).
constexpr int kWidth = 30;
constexpr int kHeight = 15;

class BlockCharaListTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        cEdStage& st = EdStageWork;
        LayFloorStage(st, kWidth, kHeight, 13);
        cEdChara hero = Record(false, 2, 12);
        hero.nControl = 0;
        hero.nSide = 0;
        hero.nFacing = 1;
        st.vecChara.push_back(hero);
        // Placed at the set-up: ordinary and block characters mixed.
        for (int i = 0; i < 6; ++i) st.vecChara.push_back(Record(i % 3 == 1, 4 + 3 * i, 5));
        SceneMgr.PrepareScene(SCENE_GAME);
        game = lpGame;
        ASSERT_NE(game, nullptr);
        game->SetStage(0, 1);
        ASSERT_FALSE(game->SetStageFailed());
    }
    void TearDown() override { TearDownWorld(); }

    // A computer character of group 1 placed at block (x, y), a block character or not.
    static cEdChara Record(bool block, int x, int y) {
        cEdChara r;
        r.nControl = 1;
        r.nGraphic = 2;
        r.nSide = 1;
        r.nMaxHp = 3;
        r.b32Mode = block ? 1 : 0;
        r.nPlaceX = static_cast<std::int16_t>(x);
        r.nPlaceY = static_cast<std::int16_t>(y);
        r.nPlaceValue = -1;
        return r;
    }

    // The block-character flags of the full list, in its order, and whether the block list
    // is that list's filter; `blocks` is how many block characters the step should leave.
    static void ExpectFilterOfFullList(const std::string& step, std::size_t blocks) {
        SCOPED_TRACE(step);
        std::vector<const cCharaActor*> filtered;
        for (const cCharaActor& chara : Stage.CharaList)
            if (chara.m_Chara.b32Mode != 0) filtered.push_back(&chara);
        const std::vector<const cCharaActor*> kept(BlockCharas(Stage.CharaList).begin(),
                                                   BlockCharas(Stage.CharaList).end());
        EXPECT_EQ(kept, filtered);
        EXPECT_EQ(kept.size(), blocks);
    }

    static cCharaActor& Nth(int n) {
        auto it = Stage.CharaList.begin();
        std::advance(it, n);
        return *it;
    }

    cGameScene* game = nullptr;
};

TEST_F(BlockCharaListTest, StaysTheFilterOfTheFullListInItsOrder) {
    ASSERT_EQ(Stage.CharaList.Size(), 6u);
    ExpectFilterOfFullList("set-up", 2);

    // Placing: a block character with two copies, then an ordinary one.
    std::int32_t& serial = game->CharaSerial();
    cEdChara copies = Record(true, 0, 0);
    copies.nClones = 2;
    ASSERT_EQ(game->PlaceChara(Stage.CharaList, 20, 8, serial, copies, nullptr), 0);
    ASSERT_EQ(game->PlaceChara(Stage.CharaList, 24, 8, serial, Record(false, 0, 0), nullptr), 0);
    ASSERT_EQ(Stage.CharaList.Size(), 10u);
    ExpectFilterOfFullList("placed", 5);

    // Summoning: one in the air stays, one inside the floor is taken back at once.
    cEdShot params;
    game->SpawnChara(Stage.CharaList, 600, 300, 1, 0, params, Record(true, 0, 0), serial);
    game->SpawnChara(Stage.CharaList, 600, 720, 1, 0, params, Record(true, 0, 0), serial);
    game->SpawnChara(Stage.CharaList, 700, 300, 1, 0, params, Record(false, 0, 0), serial);
    ASSERT_EQ(Stage.CharaList.Size(), 12u);
    ExpectFilterOfFullList("summoned", 6);

    // Another record for characters in the middle of the list: the ordinary one becomes a
    // block character and takes its place among them; a block character becomes ordinary.
    cCharaActor& first = Nth(0);
    ASSERT_EQ(first.m_Chara.b32Mode, 0);
    cEdChara turned = Record(true, 0, 0);
    ASSERT_EQ(first.Init(first.m_nSerial, turned, nullptr, first.m_dHomeX, first.m_dHomeY, 0), 0);
    ExpectFilterOfFullList("an ordinary character turned", 7);
    EXPECT_EQ(BlockCharas(Stage.CharaList).front(), &first);
    cCharaActor& fifth = Nth(4);
    ASSERT_NE(fifth.m_Chara.b32Mode, 0);
    cEdChara back = Record(false, 0, 0);
    ASSERT_EQ(fifth.Init(fifth.m_nSerial, back, nullptr, fifth.m_dHomeX, fifth.m_dHomeY, 0), 0);
    ExpectFilterOfFullList("a block character turned back", 6);
    cEdChara again = Record(true, 0, 0);
    ASSERT_EQ(fifth.Init(fifth.m_nSerial, again, nullptr, fifth.m_dHomeX, fifth.m_dHomeY, 0), 0);
    ExpectFilterOfFullList("and turned once more", 7);

    // Removal: a block character in the middle, an ordinary one, the last block character.
    game->RemoveChara(Nth(1));
    ExpectFilterOfFullList("a block character removed", 6);
    game->RemoveChara(Nth(2));
    ExpectFilterOfFullList("an ordinary character removed", 6);
    cCharaActor* last = BlockCharas(Stage.CharaList).back();
    game->RemoveChara(*last);
    ExpectFilterOfFullList("the last block character removed", 5);

    // A new attempt sets the stage up again from its placements.
    game->SetStage(1, 1);
    ASSERT_FALSE(game->SetStageFailed());
    ASSERT_EQ(Stage.CharaList.Size(), 6u);
    ExpectFilterOfFullList("the stage set up again", 2);

    // The engine's reset leaves no character and no block character.
    ResetEngineGlobals();
    EXPECT_TRUE(BlockCharas(Stage.CharaList).empty());
}

// A character that is not in the list is not taken into its block characters.
TEST(BlockCharaSubList, OnlyMembersOfTheListJoin) {
    ObjectList<cCharaActor> list;
    cCharaActor stranger;
    stranger.m_Chara.b32Mode = 1;
    NoteBlockCharaFlag(list, stranger);
    EXPECT_TRUE(BlockCharas(list).empty());
    cCharaActor& member = list.Add();
    member.m_Chara.b32Mode = 1;
    NoteBlockCharaFlag(list, member);
    NoteBlockCharaFlag(list, member);
    ASSERT_EQ(BlockCharas(list).size(), 1u);
    EXPECT_EQ(BlockCharas(list).front(), &member);
    list.Erase(list.begin());
    EXPECT_TRUE(BlockCharas(list).empty());
}

}  // namespace
