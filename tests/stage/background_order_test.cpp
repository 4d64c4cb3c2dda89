// A layer's backgrounds are drawn in list order in every configuration: a plain colour
// between two pictures covers the one before it and lies under the one after it, whatever
// the back end queues and what it draws at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "data/project/stage_record.h"
#include "data/project/stage_sub_records.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface.h"
#include "gfx/surfaces/surface_tables.h"
#include "stage/play/engine_globals.h"
#include "stage/play/game_scene.h"
#include "stage_display.h"

namespace {

class BackgroundOrderTest : public ::testing::TestWithParam<DisplayConfig>, public StageDisplay {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenStage(GetParam()));
        SetTestPalette();
        ASSERT_TRUE(DDCreateSurface(&m_screen, 640, 480, 0, 0, 0, nullptr, 0));
    }
    void TearDown() override {
        DDReleaseSurface(&m_screen);
        CloseStage();
    }
    // Background i on a layer: a picture of 8 x 8 dots in one colour whose left `keyed`
    // columns are transparent, or a plain colour when picture is 0.
    void Add(int i, int layer, std::uint32_t picture, int keyed, std::uint32_t plain = 0) {
        EdStageWork.vecBackground.resize(i + 1);
        cEdBackground& bg = EdStageWork.vecBackground[i];
        bg.SetDefaults();
        bg.nLayer = layer;
        bg.dRateX = 1.0;
        bg.dRateY = 1.0;
        if (picture == 0) {
            bg.bPlainColour = 1;
            bg.nColour = static_cast<int>(plain);
            return;
        }
        DDSURFACEDATA* sd = &StdSD[kBackgroundSurfaceFirst + i];
        DDReleaseSurface(sd);
        ASSERT_TRUE(DDCreateSurface(sd, 8, 8, 1, 0, 0, nullptr, 0));
        DDFillSurface(sd, picture);
        if (keyed > 0) DDFillRect(sd, 0, 0, keyed, 8, 0);
    }

    DDSURFACEDATA m_screen;
};

TEST_P(BackgroundOrderTest, PlainColourLiesBetweenThePicturesAroundIt) {
    // Near layer: red picture, green plain colour, blue picture keyed in its left half. The
    // green covers the red everywhere; the blue covers the green where it has ink.
    Add(0, 1, 5, 0);
    Add(1, 1, 0, 0, 6);
    Add(2, 1, 7, 4);
    DDFillSurface(&m_screen, 8);
    m_scene->DrawBackgrounds(&m_screen, 1);
    for (int x : {0, 3, 8, 11, 632}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(Colour(&m_screen, x, 10), Argb(kGreen));
        EXPECT_EQ(Colour(&m_screen, x + 4, 10), Argb(kBlue));
    }
    // Far layer, a picture after the plain colour and one before it.
    EdStageWork = cEdStage{};
    Add(0, 0, 7, 0);
    Add(1, 0, 0, 0, 5);
    Add(2, 0, 6, 6);
    DDFillSurface(&m_screen, 8);
    m_scene->DrawBackgrounds(&m_screen, 0);
    EXPECT_EQ(Colour(&m_screen, 0, 0), Argb(kRed));
    EXPECT_EQ(Colour(&m_screen, 6, 0), Argb(kGreen));
    EXPECT_EQ(Colour(&m_screen, 639, 479), Argb(kGreen));
    EXPECT_EQ(Colour(&m_screen, 637, 479), Argb(kRed));
}

INSTANTIATE_TEST_SUITE_P(Configs, BackgroundOrderTest, ::testing::ValuesIn(kDisplayConfigs),
                         GfxConfigName);

}  // namespace
