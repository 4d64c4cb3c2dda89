// Record values at the int limits in the effects and display times, one row each: the frame
// is drawn without undefined behaviour (the sanitizer build halts on any), and what shows is
// what the value means: a shake or lens that moves the picture wholly off the screen leaves
// the uncovered colour, a picture of a time below zero goes at its first draw.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>

#include "data/database/database.h"
#include "data/player/game_progress.h"
#include "data/project/stage_record.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface.h"
#include "gfx/surfaces/surface_tables.h"
#include "stage/actors/actor.h"
#include "stage/files/post_load_tables.h"
#include "stage/play/count_down.h"
#include "stage/play/engine_globals.h"
#include "stage/play/game_scene.h"
#include "stage/presentation/chara_effect_draw.h"
#include "stage/presentation/graphic_source.h"
#include "stage/presentation/picture_object.h"
#include "stage/presentation/screen_effect_draw.h"
#include "stage_display.h"

namespace {

constexpr std::uint32_t kPicture = 5;
constexpr std::uint32_t kGround = 9;
constexpr std::uint32_t kUncovered = 16;

class ValueLimits : public ::testing::Test, public StageDisplay {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenStage(kDD8Full));
        lpGame = m_scene.get();
        for (int i : {67, 68, 70})
            ASSERT_TRUE(DDCreateSurface(&StdSD[i], 640, 480, 1, 1, 0, nullptr, 0));
        ASSERT_TRUE(DDCreateSurface(&m_sheet, 64, 64, 1, 0, 0, nullptr, 0));
        DDFillSurface(&m_sheet, kPicture);
    }
    void TearDown() override {
        DDReleaseSurface(&m_sheet);
        CloseStage();
    }
    template <typename Table>
    static void Record(Table& table, int kind, const std::array<std::int32_t, 5>& params) {
        table.resize(2);
        table[1].nKind = kind;
        for (int i = 0; i < 5; ++i) table[1].anParam[i] = params[i];
        BuildPostLoadTables();
    }
    // Pixels of the back buffer that are not `colour`, on a coarse grid.
    static int Unlike(std::uint32_t colour) {
        int n = 0;
        for (int y = 0; y < 480; y += 16)
            for (int x = 0; x < 640; x += 16) n += RawPixel(&Screen.BackBuffer, x, y) != colour;
        return n;
    }

    DDSURFACEDATA m_sheet;
};

TEST_F(ValueLimits, ScreenEffectsMovedPastTheScreenShowTheUncoveredColour) {
    struct Row {
        const char* name;
        int kind;
        std::array<std::int32_t, 5> params;
    };
    const Row rows[] = {
        {"shake across, amplitude at the lowest int", 2, {10, INT32_MIN, 100, 0, 0}},
        {"shake across, amplitude at the highest int", 2, {10, INT32_MAX, 100, 0, 0}},
        {"shake up and down, amplitude at the lowest int", 3, {10, INT32_MIN, 100, 0, 0}},
        {"lens shifted by the highest int", 12, {10, 0, 10, INT32_MAX, INT32_MAX}},
        {"lens shifted by the lowest int", 12, {10, 0, 10, INT32_MIN, INT32_MIN}},
        {"lens shifted across only", 12, {10, 0, 10, INT32_MIN, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Record(EdDatabase.vecScrEffect, row.kind, row.params);
        m_scene->ScreenEffect().Start(1, 0, 0);
        // The first frame of a shake still shows the picture where it is; from the second the
        // offset is past the screen.
        for (int frame = 0; frame < 3; ++frame) {
            DDFillSurface(&Screen.BackBuffer, kGround);
            m_scene->RunScreenEffect(0);
        }
        EXPECT_NE(m_scene->ScreenEffect().nNumber, 0);
        EXPECT_EQ(Unlike(kUncovered), 0);
    }
}

TEST_F(ValueLimits, CharacterEffectsAtTheIntLimits) {
    struct Row {
        const char* name;
        int kind;
        std::array<std::int32_t, 5> params;
        bool pictureAtItsPlace;   // the sprite's own rectangle shows the picture
        bool pictureAtTheCorner;  // so does the screen's top-left corner
    };
    const Row rows[] = {
        {"rows split into the highest int of strips", 2, {10, 0, 0, INT32_MAX, 0}, true, false},
        {"columns split so", 3, {10, 0, 0, INT32_MAX, 0}, true, false},
        {"lens shifted by the lowest int", 12, {10, 0, 10, INT32_MIN, 0}, false, false},
        {"lens shifted by the highest int", 12, {10, 0, 10, INT32_MAX, INT32_MIN}, false, false},
        {"zoom to the highest int", 11, {10, INT32_MAX, INT32_MAX, 0, 0}, false, false},
        {"zoom to the lowest int", 11, {10, INT32_MIN, INT32_MIN, 0, 0}, false, false},
        // Grown over the whole screen: drawn.
        {"zoom to 2032", 11, {10, 2032, 2032, 0, 0}, true, true},
        // Within the int range, but a dot of the picture is wider than the screen: the
        // stretch's clipping leaves no source column, as in DirectDraw.
        {"zoom to 2^30", 11, {10, 1 << 30, 1 << 30, 0, 0}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Record(EdDatabase.vecCharaEffect, row.kind, row.params);
        cCharaActor actor;
        actor.m_rcScreen = {200, 200, 232, 232};
        actor.m_nSpriteW = actor.m_nSpriteH = 32;
        actor.m_nBaseSpriteW = actor.m_nBaseSpriteH = 32;
        actor.m_CharaEffect.Start(1, 0, 0);
        GraphicSource src;
        src.lpOwn1 = src.lpOwn2 = src.lpOther1 = src.lpOther2 = &m_sheet;
        src.lpStretchOwn = src.lpStretchOther = &m_sheet;
        DDFillSurface(&Screen.BackBuffer, kGround);
        EXPECT_EQ(CharaEffectDrawTable[row.kind](actor, &Screen.BackBuffer, src, 0, 1), 0);
        EXPECT_EQ(RawPixel(&Screen.BackBuffer, 216, 216) == kPicture, row.pictureAtItsPlace);
        EXPECT_EQ(RawPixel(&Screen.BackBuffer, 0, 0) == kPicture, row.pictureAtTheCorner);
    }
}

TEST_F(ValueLimits, DisplayTimesAtTheLowestIntAreSpent) {
    struct Row {
        std::int32_t frames, after;
        bool spent;
    };
    const Row rows[] = {
        {INT32_MIN, INT32_MIN, true},
        {INT32_MIN + 1, INT32_MIN, true},
        {-1, -2, true},
        {0, -1, true},
        {1, 0, false},
        {INT32_MAX, INT32_MAX - 1, false},
    };
    for (const Row& row : rows) {
        std::int32_t frames = row.frames;
        EXPECT_EQ(CountDownFrame(frames), row.spent) << row.frames;
        EXPECT_EQ(frames, row.after) << row.frames;
    }

    // A picture shown for the lowest time goes at its first draw.
    PictureObject picture;
    picture.Set(1, 0, 0, 8, 8, 0, 0, 100, PICTURE_FOR_TIME, INT32_MIN, 0, 0, 0);
    m_scene->Pictures().push_back(picture);
    DDSURFACEDATA& sd = m_scene->PictureSurfaces().emplace_back();
    ASSERT_TRUE(DDCreateSurface(&sd, 8, 8, 1, 0, 0, nullptr, 0));
    m_scene->PictureDefs().emplace_back();
    m_scene->DrawPictures(&Screen.BackBuffer, 0, 0);
    EXPECT_TRUE(m_scene->Pictures().empty());
}

TEST(LivesPlus, HoldsAtTheIntLimits) {
    struct Row {
        std::int32_t lives;
        int step;
        std::int32_t want;
    };
    const Row rows[] = {{3, 1, 4},
                        {0, -1, -1},
                        {INT32_MAX, 1, INT32_MAX},
                        {INT32_MIN, -1, INT32_MIN},
                        {INT32_MAX - 1, 1, INT32_MAX}};
    for (const Row& row : rows) EXPECT_EQ(LivesPlus(row.lives, row.step), row.want) << row.lives;
}

}  // namespace
