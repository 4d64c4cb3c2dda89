// How characters, items and blocks enter a running stage: placed copies of multi-placed
// records, items on their blocks, summoned characters and items at dot positions (home
// point, life, group-list order, taken back inside walls or outside the stage), summoned
// blocks by mode with the summon guard and the refusal flags, and the overlap test of a
// summoned block with the actors.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/flows/move_shot_records.h"
#include "data/palette/common_palette.h"
#include "floor_stage.h"
#include "scene/scene_fixture.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_map.h"
#include "stage/play/stage_state.h"

namespace {

// A hand-made stage of 30 × 15 blocks with a solid floor on row 13 and the hero at (2, 12),
// set up by the game scene: the map is 50 × 35 cells (1600 × 1120 dots), rows 64 cells apart.
constexpr int kWidth = 30;
constexpr int kHeight = 15;

// Each test starts from the world that SetUp builds: EdStageWork laid out with the hero record and
// the game scene prepared. The stage itself is built only when the test calls SetUpStage, so a
// test can push more records into EdStageWork first, as the group-order test does.
class PlacementTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        cEdStage& st = EdStageWork;
        // Floor on stage row 13; the tests below then use map cells, which sit ten cells right of
        // and below stage blocks. For example, stage block (5, 12) is map cell (15, 22), at dots
        // 480 and 704.
        LayFloorStage(st, kWidth, kHeight, 13);
        // SetUpStage asserts that this record, and it alone, ends up in Stage.Player; the Walker
        // records that other tests add land in Stage.CharaList instead.
        cEdChara hero;
        hero.nControl = 0;
        hero.nGraphic = 1;
        hero.nSide = 0;
        hero.nFacing = 1;
        hero.nMaxHp = 10;
        hero.nPlaceX = 2;
        hero.nPlaceY = 12;
        hero.nPlaceValue = -1;
        st.vecChara.push_back(hero);
        // Failing asserts in SetUp skip the test body, so every test may use game without a null
        // check.
        SceneMgr.PrepareScene(SCENE_GAME);
        game = lpGame;
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override { TearDownWorld(); }

    // Builds the stage from whatever EdStageWork holds at the moment of the call, so every record
    // edit has to come before it.
    void SetUpStage() {
        game->SetStage(0, 1);
        ASSERT_FALSE(game->SetStageFailed());
        ASSERT_EQ(Stage.Player.Size(), 1u);
    }

    // A computer character of group 1 worth 100 points.
    static cEdChara Walker() {
        cEdChara r;
        r.nControl = 1;
        r.nGraphic = 2;
        r.nSide = 1;
        r.nFacing = 0;
        r.nMaxHp = 3;
        r.nScore = 100;
        r.nPlaceValue = -1;
        return r;
    }
    static cEdItem Coin() {
        cEdItem r;
        r.nGraphic = 1;
        return r;
    }
    // Tests tell cells apart by graphic: 6 is the summoned block, 9 or 5 is what the cell held
    // before, and 0 is empty.
    static cEdBlock SolidBlock(int graphic) {
        cEdBlock b;
        b.nGraphic = static_cast<std::int16_t>(graphic);
        b.nHitType = kHitSolid;
        return b;
    }
    // Left edges in list order. The placement test compares them with exact equality, so the
    // half-dot fractions have to come out exactly.
    static std::vector<double> Xs(const ObjectList<cCharaActor>& list) {
        std::vector<double> out;
        for (const cCharaActor& c : list) out.push_back(c.m_dX);
        return out;
    }
    static std::vector<int> Serials(const ObjectList<cCharaActor>& list) {
        std::vector<int> out;
        for (const cCharaActor& c : list) out.push_back(c.m_nSerial);
        return out;
    }
    // Copies group g's list in its own order, so a test can check the order with one EXPECT_EQ.
    std::vector<cActorBase*> Group(int g) const {
        return {game->GroupLists()[g].begin(), game->GroupLists()[g].end()};
    }
    // Map cell (column, row).
    static cBlock& Cell(int column, int row) {
        // Returns a reference into the live block map, so a test can preset a cell and later read
        // what a summon did to that same cell.
        return Stage.BlockMap.Cell(Stage.BlockMap.CellIndex(column, row));
    }
    // The flat index that CheckBlockOverlap and BlockMap.HitType take.
    static int Index(int column, int row) { return Stage.BlockMap.CellIndex(column, row); }

    // Set from lpGame in SetUp and used by every test after SetUpStage.
    cGameScene* game = nullptr;
};

TEST_F(PlacementTest, PlaceCharaMakesEachCopyThatLiesInsideTheStage) {
    SetUpStage();
    struct Case {
        const char* name;
        int offsetX, stepX;
        int facing, mirror;
        std::vector<double> xs;
    };
    // Stage block 5 begins at map dot 480; the 16-dot box is centred in it.
    const double x0 = 480 + 8 + 0.5;
    // Copies go offsetX, offsetX + stepX, offsetX + 2·stepX from x0. In "first outside" they fall
    // at -11.5, 288.5 and 588.5; the first starts left of dot 0 and is dropped. In "third outside"
    // the third lands at 1688.5, past 1600.
    const Case cases[] = {
        {"all three", 0, 64, 0, 0, {x0, x0 + 64, x0 + 128}},
        // The third copy's right edge passes the map's far edge (1600).
        {"third outside", 0, 600, 0, 0, {x0, x0 + 600}},
        // The first copy lies left of the map.
        {"first outside", -500, 300, 0, 0, {x0 - 200, x0 + 100}},
        // Facing right with the mirror flag: the copies go left.
        {"mirrored", 0, 64, 1, 1, {x0, x0 - 64, x0 - 128}},
    };
    for (const Case& c : cases) {
        Stage.CharaList.Clear();
        cEdChara r = Walker();
        // Two clones means three copies in all, as the "all three" case shows.
        r.nClones = 2;
        r.nPlaceOffsetX = static_cast<std::int16_t>(c.offsetX);
        r.nPlaceStepX = static_cast<std::int16_t>(c.stepX);
        r.nFacing = static_cast<std::int8_t>(c.facing);
        r.bPlaceMirrorX = static_cast<std::int8_t>(c.mirror);
        // One item, made from a heart record with graphic 2, is handed to PlaceChara; each copy's
        // m_CarriedItem is then expected to show that graphic.
        cItemObject carried;
        cEdItem heart = Coin();
        heart.nGraphic = 2;
        ASSERT_EQ(carried.Init(9, heart, 1), 0);
        // Passed by reference. Each copy actually made takes the next serial, and a dropped copy
        // takes none. So "first outside" gives serials 5 and 6 and leaves the counter at 7.
        std::int32_t serial = 5;
        EXPECT_EQ(game->PlaceChara(Stage.CharaList, 5, 12, serial, r, &carried), 0) << c.name;
        EXPECT_EQ(Xs(Stage.CharaList), c.xs) << c.name;
        std::vector<int> serials;
        for (int i = 0; i < static_cast<int>(c.xs.size()); ++i) serials.push_back(5 + i);
        EXPECT_EQ(Serials(Stage.CharaList), serials) << c.name;
        EXPECT_EQ(serial, 5 + static_cast<int>(c.xs.size())) << c.name;
        for (const cCharaActor& chara : Stage.CharaList) {
            // The home point is the centre of the placement block; all share the item.
            EXPECT_DOUBLE_EQ(chara.m_dHomeX, 480 + 16) << c.name;
            // Row 22 ends at 704 + 31 = 735, the dot just above map row 23, where the floor
            // begins.
            EXPECT_DOUBLE_EQ(chara.m_dHomeY, 704 + 16) << c.name;
            EXPECT_DOUBLE_EQ(chara.m_dBottom, 735) << c.name;
            EXPECT_EQ(chara.m_CarriedItem.m_Item.nGraphic, 2) << c.name;
        }
    }
}

TEST_F(PlacementTest, PlaceItemPutsTheItemOnItsBlockByItsOffsets) {
    SetUpStage();
    struct Case {
        int column, row;
        int dx, dy;
        bool added;
    };
    // The 28-dot item box is centred in its cell: block (5, 12) at map dots (482.5, 706).
    const Case cases[] = {
        {5, 12, 0, 0, true},
        {5, 12, 4, -2, true},
        {0, 0, -500, 0, false},
        {5, 12, 0, 1000, false},
    };
    // Not reset between cases: the two placed items take 3 and 4, and the two refused ones leave
    // the counter at 5.
    std::int32_t serial = 3;
    for (const Case& c : cases) {
        Stage.ItemList.Clear();
        cEdItem r = Coin();
        // nField5 and nField6 carry the x and y offsets, as the expected positions 482.5 + dx and
        // 706 + dy show. A 500-dot shift left of column 0 or 1000 dots down puts the item off the
        // map, and it is not added.
        r.nField5 = static_cast<std::int16_t>(c.dx);
        r.nField6 = static_cast<std::int16_t>(c.dy);
        const std::int32_t before = serial;
        EXPECT_EQ(game->PlaceItem(Stage.ItemList, c.column, c.row, serial, r), 0);
        ASSERT_EQ(Stage.ItemList.Size(), c.added ? 1u : 0u) << c.dx << "," << c.dy;
        EXPECT_EQ(serial, before + (c.added ? 1 : 0)) << c.dx << "," << c.dy;
        if (!c.added) continue;
        const cItemObject& item = *Stage.ItemList.begin();
        EXPECT_EQ(item.m_nSerial, before);
        EXPECT_DOUBLE_EQ(item.m_dX, 482.5 + c.dx) << c.dx;
        EXPECT_DOUBLE_EQ(item.m_dY, 706 + c.dy) << c.dy;
        // Edges are inclusive: a 28-dot box ends 27 dots after its start.
        EXPECT_DOUBLE_EQ(item.m_dRight, item.m_dX + 27);
        EXPECT_DOUBLE_EQ(item.m_dBottom, item.m_dY + 27);
    }
}

TEST_F(PlacementTest, SpawnCharaStandsAtTheDotPositionWithItsHomePointBeyondTheMargin) {
    SetUpStage();
    cEdShot params;
    const cEdChara record = Walker();
    std::int32_t serial = 4;
    // The arguments 2 and 1 are the summon's group and facing, as the checks below show. The
    // record's own nSide 1 and nFacing 0 are overridden.
    game->SpawnChara(Stage.CharaList, 600, 500, 2, 1, params, record, serial);
    ASSERT_EQ(Stage.CharaList.Size(), 1u);
    const cCharaActor& c = *Stage.CharaList.begin();
    EXPECT_EQ(c.m_nSerial, 4);
    EXPECT_EQ(serial, 5);
    EXPECT_DOUBLE_EQ(c.m_dX, 600 + c.m_nOffsetX);
    EXPECT_DOUBLE_EQ(c.m_dY, 500 + c.m_nOffsetY);
    EXPECT_DOUBLE_EQ(c.m_dRight, c.m_dX + c.m_nBoxW - 1);
    EXPECT_DOUBLE_EQ(c.m_dBottom, c.m_dY + c.m_nBoxH - 1);
    EXPECT_EQ(c.m_nBoxW, 16);
    EXPECT_EQ(c.m_nBoxH, 24);
    // Unlike m_dX, the home point adds 320, the ten-cell gap between map and stage, and then half
    // a block: 936 and 836.
    EXPECT_DOUBLE_EQ(c.m_dHomeX, 320 + 600 + 16);
    EXPECT_DOUBLE_EQ(c.m_dHomeY, 320 + 500 + 16);
    // The summon's group and facing, not the record's.
    EXPECT_EQ(c.m_nGroup, 2);
    EXPECT_EQ(c.m_Chara.nSide, 2);
    EXPECT_EQ(c.m_Chara.nFacing, 1);
    EXPECT_EQ(c.m_nLifeFrames, kLifeUnlimited);
    // c is a const reference, while the group list holds non-const pointers, hence the cast.
    EXPECT_EQ(Group(2), (std::vector<cActorBase*>{const_cast<cCharaActor*>(&c)}));
}

TEST_F(PlacementTest, SpawnCharaLifeAndScoreComeFromTheSummon) {
    SetUpStage();
    struct Case {
        int lifeFlag, life, level;
        int noScore;
        std::int32_t lifeFrames;
        std::int32_t score;
    };
    const Case cases[] = {
        {1, 10, 10, 0, 600, 100},  // 10 tenths × b 10 × 6 frames
        {1, 10, 13, 1, 180, 0},    // b = 3
        {1, 1, 10, 0, 60, 100},
        {0, 10, 10, 1, kLifeUnlimited, 0},
    };
    for (const Case& c : cases) {
        Stage.CharaList.Clear();
        // The level changes the factor in the life: at level 10, life 10 gives 600 frames, and at
        // level 13 it gives 180.
        EdStageWork.SetGameSpeed(c.level);
        cEdShot params;
        params.bLifeLimit = static_cast<std::int8_t>(c.lifeFlag);
        params.nLife = static_cast<std::int16_t>(c.life);
        params.bNoScore = static_cast<std::int8_t>(c.noScore);
        const cEdChara record = Walker();
        std::int32_t serial = 0;
        game->SpawnChara(Stage.CharaList, 600, 500, 1, 0, params, record, serial);
        ASSERT_EQ(Stage.CharaList.Size(), 1u);
        EXPECT_EQ(Stage.CharaList.begin()->m_nLifeFrames, c.lifeFrames) << c.life << " " << c.level;
        EXPECT_EQ(Stage.CharaList.begin()->m_Chara.nScore, c.score) << c.noScore;
        // The record is taken by const reference; bNoScore zeroes only the copy's score.
        EXPECT_EQ(record.nScore, 100);
        // Each spawn joins group 1's list; emptying it lets the next case begin with no leftover
        // pointer.
        game->GroupLists()[1].clear();
    }
}

TEST_F(PlacementTest, SpawnedCharactersGoToTheFrontOfTheirGroupAndPlacedOnesToTheBack) {
    // Pushed before SetUpStage, so the stage places it from the start; it takes serial 1.
    cEdChara placed = Walker();
    placed.nPlaceX = 20;
    placed.nPlaceY = 12;
    EdStageWork.vecChara.push_back(placed);
    SetUpStage();
    ASSERT_EQ(Stage.CharaList.Size(), 1u);
    cCharaActor* first = &*Stage.CharaList.begin();
    ASSERT_EQ(Group(1), (std::vector<cActorBase*>{first}));

    cEdChara summoned = Walker();
    summoned.nClones = 1;
    summoned.nPlaceStepX = 40;
    cEdShot params;
    // Passing the game's own counter shows that spawned copies continue after the placed one: they
    // take 2 and 3.
    game->SpawnChara(Stage.CharaList, 600, 500, 1, 0, params, summoned, game->CharaSerial());
    ASSERT_EQ(Stage.CharaList.Size(), 3u);
    auto it = Stage.CharaList.begin();
    cCharaActor* copy0 = &*++it;
    cCharaActor* copy1 = &*++it;
    EXPECT_EQ(copy0->m_nSerial, 2);
    EXPECT_EQ(copy1->m_nSerial, 3);
    EXPECT_DOUBLE_EQ(copy1->m_dX, copy0->m_dX + 40);
    // Each spawned copy goes in front of the group, so the later copy1 stands before copy0, and
    // both stand before the placed character.
    EXPECT_EQ(Group(1), (std::vector<cActorBase*>{copy1, copy0, first}));
}

TEST_F(PlacementTest, SpawnIntoAWallOrOutsideTheStageMakesNothing) {
    SetUpStage();
    struct Case {
        const char* name;
        double x, y;
        bool made;
    };
    const Case cases[] = {
        {"in the air", 600, 500, true},
        // The box reaches into the floor (map row 23 begins at 736).
        {"in the floor", 600, 720, false},
        {"right of the map", 1590, 500, false},
        {"left of the map", -20, 500, false},
    };
    for (const Case& c : cases) {
        Stage.CharaList.Clear();
        game->GroupLists()[1].clear();
        cEdShot params;
        params.bLifeLimit = 1;
        params.nLife = 10;
        std::int32_t serial = 7;
        game->SpawnChara(Stage.CharaList, c.x, c.y, 1, 0, params, Walker(), serial);
        EXPECT_EQ(Stage.CharaList.Size(), c.made ? 1u : 0u) << c.name;
        // A refused spawn leaves the serial counter and the group list untouched.
        EXPECT_EQ(serial, c.made ? 8 : 7) << c.name;
        EXPECT_EQ(game->GroupLists()[1].size(), c.made ? 1u : 0u) << c.name;
    }
}

TEST_F(PlacementTest, SpawnItemStandsAtTheDotPositionWithItsLife) {
    SetUpStage();
    struct Case {
        const char* name;
        double x, y;
        int dx;
        int lifeFlag;
        bool made;
        std::int32_t lifeFrames;
    };
    const Case cases[] = {
        {"plain", 600, 500, 0, 0, true, kLifeUnlimited},
        {"offset and life", 600, 500, 6, 1, true, 300},
        {"outside", 1590, 500, 0, 1, false, 0},
        {"pushed outside by its offset", 600, 500, 1200, 0, false, 0},
    };
    for (const Case& c : cases) {
        Stage.ItemList.Clear();
        cEdShot params;
        params.bLifeLimit = static_cast<std::int8_t>(c.lifeFlag);
        // With the limit on, nLife 5 gives 300 frames here; with it off the item lives without
        // limit.
        params.nLife = 5;
        cEdItem r = Coin();
        r.nField5 = static_cast<std::int16_t>(c.dx);
        std::int32_t serial = 2;
        game->SpawnItem(Stage.ItemList, c.x, c.y, params, r, serial);
        ASSERT_EQ(Stage.ItemList.Size(), c.made ? 1u : 0u) << c.name;
        EXPECT_EQ(serial, c.made ? 3 : 2) << c.name;
        if (!c.made) continue;
        const cItemObject& item = *Stage.ItemList.begin();
        EXPECT_EQ(item.m_nSerial, 2);
        EXPECT_DOUBLE_EQ(item.m_dX, c.x + item.m_nOffsetX + c.dx) << c.name;
        EXPECT_DOUBLE_EQ(item.m_dY, c.y + item.m_nOffsetY) << c.name;
        EXPECT_DOUBLE_EQ(item.m_dRight, item.m_dX + item.m_nBoxW - 1) << c.name;
        EXPECT_EQ(item.m_nLifeFrames, c.lifeFrames) << c.name;
    }
}

TEST_F(PlacementTest, SpawnBlockTakesTheNearestCell) {
    SetUpStage();
    struct Case {
        double x, y;
        int column, row;
    };
    // The cell is x/32 and y/32 rounded half up. For example, 624/32 = 19.5 goes to 20, 623/32 ≈
    // 19.47 stays 19, 655.4/32 ≈ 20.48 gives 20, and 656/32 = 20.5 gives 21.
    const Case cases[] = {
        {640, 480, 20, 15}, {624, 464, 20, 15},  // half a block up and left still rounds to it
        {623, 463, 19, 14}, {655.4, 495.4, 20, 15}, {656, 496, 21, 16},
    };
    for (const Case& c : cases) {
        cEdShot params;
        game->SpawnBlock(c.x, c.y, params, SolidBlock(40));
        EXPECT_EQ(Cell(c.column, c.row).nGraphic, 40) << c.x << "," << c.y;
        // Four of the five cases hit cell (20, 15); clearing it keeps one case's block from
        // passing the next case's check.
        Cell(c.column, c.row) = cBlock();
    }
}

TEST_F(PlacementTest, SpawnBlockPlacesOrErasesByMode) {
    SetUpStage();
    cEdBlock empty;
    empty.nGraphic = 0;
    empty.nHitType = kHitNone;
    empty.strName = "common empty";
    // Mode 1 copies the common palette's first block into the cell, so its name "common empty"
    // marks an erase.
    EdCommonPalette.vecBlock.Clear();
    EdCommonPalette.vecBlock.push_back(empty);

    cBlock& cell = Cell(20, 15);
    // Set beforehand to show that both placing and erasing clear the latch.
    cell.m_bLatch = 1;
    cEdShot params;
    params.nBlockSummonMode = 0;
    cEdBlock block = SolidBlock(6);
    block.strName = "summoned";
    game->SpawnBlock(640, 480, params, block);
    EXPECT_EQ(cell.nGraphic, 6);
    EXPECT_EQ(cell.nHitType, kHitSolid);
    EXPECT_EQ(cell.strName, "summoned");
    EXPECT_EQ(cell.m_bLatch, 0);
    // The collision code's reading of the map follows the summon.
    EXPECT_EQ(Stage.BlockMap.HitType(Index(20, 15), 0), kHitSolid);

    cell.m_bLatch = 1;
    params.nBlockSummonMode = 1;
    game->SpawnBlock(640, 480, params, block);
    EXPECT_EQ(cell.nGraphic, 0);
    EXPECT_EQ(cell.nHitType, kHitNone);
    EXPECT_EQ(cell.strName, "common empty");
    EXPECT_EQ(cell.m_bLatch, 0);
    EXPECT_EQ(Stage.BlockMap.HitType(Index(20, 15), 0), kHitNone);

    // An unknown mode leaves the cell alone.
    params.nBlockSummonMode = 3;
    // Mode 3 is not one of the modes this test uses.
    game->SpawnBlock(640, 480, params, block);
    EXPECT_EQ(cell.strName, "common empty");
}

TEST_F(PlacementTest, ToggleChangesACellOnlyOncePerSummon) {
    SetUpStage();
    cEdBlock empty;
    empty.nHitType = kHitNone;
    empty.strName = "common empty";
    EdCommonPalette.vecBlock.Clear();
    EdCommonPalette.vecBlock.push_back(empty);
    cBlock& cell = Cell(20, 15);
    cell.CopyBlock(SolidBlock(5));
    const int index = Index(20, 15);

    cEdShot params;
    params.nBlockSummonMode = 2;
    // Starts a new summon. Within one summon, SummonedBlocks records each cell a toggle changed,
    // and a second toggle on a recorded cell does nothing.
    game->ForgetSummonedBlocks();
    game->SpawnBlock(640, 480, params, SolidBlock(6));  // a block is there: erased
    game->SpawnBlock(640, 480, params, SolidBlock(6));  // the same summon: no change
    EXPECT_EQ(cell.nGraphic, 0);
    EXPECT_EQ(cell.strName, "common empty");
    // Two toggles, one recorded index.
    EXPECT_EQ(std::vector<int>(game->SummonedBlocks().begin(), game->SummonedBlocks().end()),
              std::vector<int>{index});

    // The next summon: the empty cell gets the block.
    game->ForgetSummonedBlocks();
    game->SpawnBlock(640, 480, params, SolidBlock(6));
    game->SpawnBlock(640, 480, params, SolidBlock(6));
    EXPECT_EQ(cell.nGraphic, 6);
    EXPECT_EQ(game->SummonedBlocks().Size(), 1u);

    // A toggle that puts a block over the hero with the refusal set is taken back and not
    // recorded, so the cell stays free for the rest of the summon.
    cHeroActor& hero = Stage.Player[0];
    // Shifting by 5 divides by 32, giving the map cell of the hero's top-left corner; times 32
    // below, it lands exactly on that cell.
    const int heroColumn = static_cast<int>(hero.m_dX) >> 5;
    const int heroRow = static_cast<int>(hero.m_dY) >> 5;
    params.bNoSummonOnHero = 1;
    game->ForgetSummonedBlocks();
    game->SpawnBlock(heroColumn * 32, heroRow * 32, params, SolidBlock(6));
    // The hero's cell is empty; the toggle placed a block there and took it back, so the cell is
    // empty again and nothing was recorded.
    EXPECT_EQ(Cell(heroColumn, heroRow).nGraphic, 0);
    EXPECT_TRUE(game->SummonedBlocks().empty());
}

TEST_F(PlacementTest, GuardedCellsKeepTheirBlock) {
    SetUpStage();
    struct Case {
        int compat;  // the System's block-guard setting
        int guarded;
        int graphic;  // what the cell holds
        bool changed;
    };
    // With compat 1 the guard holds whatever the cell holds. With compat 0 it holds only while the
    // cell shows a graphic, so an empty guarded cell takes the block.
    const Case cases[] = {
        {1, 1, 0, false}, {1, 1, 5, false},  // always guarded
        {0, 1, 5, false}, {0, 1, 0, true},   // guarded only while a block is there
        {0, 0, 5, true},  {1, 0, 5, true},
    };
    for (const Case& c : cases) {
        EdSystem.bCompat637 = c.compat;
        cBlock& cell = Cell(20, 15);
        cell = cBlock();
        cell.nGraphic = static_cast<std::int16_t>(c.graphic);
        cell.bProtected = static_cast<std::int8_t>(c.guarded);
        // Place and then erase: a guarded cell has to keep its graphic through both. A cell that
        // may change is checked once, after the place mode has put graphic 6 there.
        for (int mode : {0, 1}) {
            cEdShot params;
            params.nBlockSummonMode = static_cast<std::int8_t>(mode);
            game->SpawnBlock(640, 480, params, SolidBlock(6));
            if (c.changed) break;  // the cell now differs; the erase mode is covered above
            EXPECT_EQ(cell.nGraphic, c.graphic) << c.compat << c.guarded << c.graphic << mode;
        }
        if (c.changed) {
            EXPECT_EQ(cell.nGraphic, 6) << c.compat << c.guarded << c.graphic;
        }
    }
}

TEST_F(PlacementTest, BlockOverTheHeroHoldsItsCrushAndIsTakenBackWhenRefused) {
    SetUpStage();
    cHeroActor& hero = Stage.Player[0];
    // The hero's box (392.5 .. 407.5, 712 .. 735) lies in map cell (12, 22).
    ASSERT_EQ(static_cast<int>(hero.m_dX) >> 5, 12);
    ASSERT_EQ(static_cast<int>(hero.m_dY) >> 5, 22);
    struct Case {
        const char* name;
        int refuseHero, refuseChara;
        int hitType;
        int graphic, latch, hold;
    };
    // The hold of 2 comes from any solid block over the hero, refused or not. Refusing brings back
    // the cell's earlier graphic 9 and latch 1. Only the hero flag refuses here, and a non-solid
    // block neither holds nor is refused.
    const Case cases[] = {
        {"refused", 1, 0, kHitSolid, 9, 1, 2},
        {"placed", 0, 0, kHitSolid, 6, 0, 2},
        {"refused for characters only", 0, 1, kHitSolid, 6, 0, 2},
        {"not solid", 1, 0, kHitNone, 6, 0, 0},
    };
    for (const Case& c : cases) {
        cBlock& cell = Cell(12, 22);
        // Reset each case to graphic 9 with the latch set, so a taken-back block shows as those
        // values coming back.
        cell = cBlock();
        cell.nGraphic = 9;
        cell.m_bLatch = 1;
        hero.m_nHoldFrames = 0;
        cEdShot params;
        params.bNoSummonOnHero = static_cast<std::int8_t>(c.refuseHero);
        params.bNoSummonOnChara = static_cast<std::int8_t>(c.refuseChara);
        cEdBlock block = SolidBlock(6);
        block.nHitType = static_cast<std::int8_t>(c.hitType);
        game->SpawnBlock(12 * 32, 22 * 32, params, block);
        EXPECT_EQ(cell.nGraphic, c.graphic) << c.name;
        EXPECT_EQ(cell.m_bLatch, c.latch) << c.name;
        EXPECT_EQ(hero.m_nHoldFrames, c.hold) << c.name;
        // A refused block is taken back from what the collision code reads too.
        EXPECT_EQ(Stage.BlockMap.HitType(Index(12, 22), 0), c.graphic == 6 ? c.hitType : kHitNone)
            << c.name;
    }
}

TEST_F(PlacementTest, OverlapIsTestedOnTheClosedSquareOfTheCell) {
    SetUpStage();
    const int column = 40;
    const int row = 10;
    cBlock& cell = Cell(column, row);
    cell.CopyBlock(SolidBlock(6));
    cHeroActor& hero = Stage.Player[0];
    struct Case {
        double left;
        int result;
    };
    // The square is 1280 .. 1311.9 across; the hero's box is 16 dots wide.
    const Case cases[] = {
        {1311.9, 1}, {1311.95, 0}, {1312, 0}, {1280 - 15, 1}, {1280 - 15.05, 0},
    };
    for (const Case& c : cases) {
        hero.m_dX = c.left;
        hero.m_dRight = c.left + 15;
        // Rows 330 to 353 overlap row 10's square, 320 to 351.9, so in these cases only the
        // horizontal position decides.
        hero.m_dY = 330;
        hero.m_dBottom = 353;
        hero.m_nHoldFrames = 0;
        cEdShot params;
        // With the refusal flag set, an overlap returns 1 and also holds the hero for 2 frames.
        params.bNoSummonOnHero = 1;
        EXPECT_EQ(game->CheckBlockOverlap(Index(column, row), column, row, params), c.result)
            << c.left;
        EXPECT_EQ(hero.m_nHoldFrames, c.result ? 2 : 0) << c.left;
    }
    // Vertically the same: the hero's bottom on the square's top edge, or its top 0.1 below.
    cEdShot params;
    params.bNoSummonOnHero = 1;
    hero.m_dX = 1290;
    hero.m_dRight = 1305;
    hero.m_dY = 320 - 23;
    hero.m_dBottom = 320;
    EXPECT_EQ(game->CheckBlockOverlap(Index(column, row), column, row, params), 1);
    hero.m_dY = 352;
    hero.m_dBottom = 375;
    EXPECT_EQ(game->CheckBlockOverlap(Index(column, row), column, row, params), 0);
    // A dying hero is passed over.
    hero.m_dY = 330;
    hero.m_dBottom = 353;
    // A dying hero gives no overlap and keeps its hold at 0.
    hero.m_bDying = 1;
    hero.m_nHoldFrames = 0;
    EXPECT_EQ(game->CheckBlockOverlap(Index(column, row), column, row, params), 0);
    EXPECT_EQ(hero.m_nHoldFrames, 0);
}

TEST_F(PlacementTest, OverlapCountsOnlyPresentLivingCharacters) {
    SetUpStage();
    const int column = 40;
    const int row = 10;
    Cell(column, row).CopyBlock(SolidBlock(6));
    std::int32_t serial = 1;
    // No carried item; the character is then moved by hand into cell (40, 10).
    ASSERT_EQ(game->PlaceChara(Stage.CharaList, 5, 12, serial, Walker(), nullptr), 0);
    ASSERT_EQ(Stage.CharaList.Size(), 1u);
    cCharaActor& chara = *Stage.CharaList.begin();
    chara.m_dX = 1290;
    chara.m_dRight = 1305;
    chara.m_dY = 330;
    chara.m_dBottom = 353;
    struct Case {
        int present, dying, refuse;
        int result, hold;
    };
    // A present, living character that overlaps is held for 2 frames whatever the flag says. The
    // result is 1 only when bNoSummonOnChara is set. An absent or dying character gives neither.
    const Case cases[] = {
        {1, 0, 1, 1, 2},
        {1, 0, 0, 0, 2},
        {0, 0, 1, 0, 0},
        {1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        chara.m_bPresent = c.present;
        chara.m_bDying = c.dying;
        chara.m_nHoldFrames = 0;
        cEdShot params;
        params.bNoSummonOnChara = static_cast<std::int8_t>(c.refuse);
        EXPECT_EQ(game->CheckBlockOverlap(Index(column, row), column, row, params), c.result)
            << c.present << c.dying << c.refuse;
        EXPECT_EQ(chara.m_nHoldFrames, c.hold) << c.present << c.dying << c.refuse;
    }
    // A block the character's group passes through does not cover it.
    Cell(column, row).nExemptSide = 1;
    chara.m_bPresent = 1;
    chara.m_bDying = 0;
    cEdShot params;
    params.bNoSummonOnChara = 1;
    EXPECT_EQ(game->CheckBlockOverlap(Index(column, row), column, row, params), 0);
}

TEST_F(PlacementTest, SummonedBlockOverACharacterIsRefusedOnlyWithTheCharacterFlag) {
    SetUpStage();
    std::int32_t serial = 1;
    ASSERT_EQ(game->PlaceChara(Stage.CharaList, 10, 12, serial, Walker(), nullptr), 0);
    cCharaActor& chara = *Stage.CharaList.begin();
    chara.m_bPresent = 1;
    // The character's top-left map cell, the same one the summon below lands on.
    const int column = static_cast<int>(chara.m_dX) >> 5;
    const int row = static_cast<int>(chara.m_dY) >> 5;
    for (int refuse : {1, 0}) {
        Cell(column, row) = cBlock();
        chara.m_nHoldFrames = 0;
        cEdShot params;
        params.bNoSummonOnHero = 1;  // no hero there: does not decide
        params.bNoSummonOnChara = static_cast<std::int8_t>(refuse);
        game->SpawnBlock(column * 32, row * 32, params, SolidBlock(6));
        EXPECT_EQ(Cell(column, row).nGraphic, refuse ? 0 : 6) << refuse;
        // The hold comes either way: the character is held whether the block is refused and taken
        // back or placed.
        EXPECT_EQ(chara.m_nHoldFrames, 2) << refuse;
    }
}

}  // namespace
