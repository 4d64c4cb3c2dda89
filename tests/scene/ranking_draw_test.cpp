// The ranking table and the result box as the player sees them, against a golden frame:
// the Japanese and the English title, values right-aligned on one column, the clear times,
// the table-switch hint only when the play mode enables two tables, the highlighted place,
// and the result box with a cursor per table that took the value; and the number texts
// of both.
#include "scene/ranking_draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "data/player/ranking.h"
#include "gen/project.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/palette_file.h"
#include "gfx/text/font_tables.h"
#include "platform/device/ddraw.h"
#include "platform/device/image_decoder.h"
#include "platform/os/host_path.h"
#include "platform/seams/png_writer.h"
#include "scene/menu_window.h"
#include "scene_fixture.h"

namespace {

class RankingDrawTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        std::string error;
        gen::ProjectOptions options;
        options.data = true;
        ASSERT_TRUE(gen::MakeProject("project", options, &error)) << error;
        std::filesystem::current_path("project");
        plat::ClearPathCache();
        ASSERT_TRUE(OpenDisplay(kDD32Window));
        ASSERT_TRUE(DDLoadPaletteFromFile(Palette, SurfaceDef[0].szFileName, 1));
        for (int i = 0; i < 256; ++i) PaletteOrg[i] = Palette[i];
        ASSERT_TRUE(DDSetTransmit(SurfaceDef[0].szFileName));
        const int sheets[] = {45, 49, 50};
        ASSERT_TRUE(DDLoadSurfaceSet(StdSD, sheets, 3));
        ASSERT_TRUE(InitFonts(Fonts, FontDef, kFontCount));
        EdSystem.SetDefaults();
        SceneMgr.m_nPlayMode = PLAYMODE_FREE;
    }
    void TearDown() override {
        for (Font& font : Fonts) font.Release();
        SystemIni.English = 0;
        bTestPlay = 0;
        TearDownWorld();
    }
    static void EnableTables(std::initializer_list<int> on) {
        cEdSystemSubC& rule = EdSystem.vecRankingRules[PLAYMODE_FREE];
        rule.bEnabled = 1;
        rule.vecTableOn.Clear();
        rule.vecTableOn.resize(kRankTables, 0);
        for (int t : on) rule.vecTableOn[t] = 1;
    }
    void ExpectGolden(const char* name) {
        const plat::SoftSurface& back = Screen.BackBuffer.lpDS->lpDDSurface->Pixels();
        std::vector<std::uint32_t> pixels(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels[y * 640 + x] = back.Pixel(x, y) | 0xFF000000u;
        const std::string golden = std::string(K4_GOLDEN_DIR) + "/" + name;
        if (std::getenv("K4_UPDATE_GOLDEN") != nullptr) {
            ASSERT_TRUE(plat::WritePng(golden, pixels.data(), 640, 480, 640, nullptr));
            std::printf("golden written: %s\n", golden.c_str());
            return;
        }
        const std::string bytes = ReadFile(golden.c_str());
        plat::DecodedImage expected;
        ASSERT_TRUE(plat::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                      bytes.size(), expected, nullptr))
            << golden << " is missing; K4_UPDATE_GOLDEN=1 writes it";
        ASSERT_EQ(expected.width, 640);
        int differing = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            differing += (expected.argb[i] | 0xFF000000u) != pixels[i];
        if (differing != 0) {
            const std::string actual =
                (std::filesystem::temp_directory_path() / (std::string("actual_") + name)).string();
            plat::WritePng(actual, pixels.data(), 640, 480, 640, nullptr);
            ADD_FAILURE() << differing << " pixels differ from " << golden << "; actual in "
                          << actual;
        }
    }
};

TEST_F(RankingDrawTest, TablesAndResultBox) {
    RankSet set;
    set.m_vecTable[0].Add("abc", 900);
    set.m_vecTable[0].Add("xy", 55);
    set.m_vecTable[0].Add("z", 7);
    set.m_vecTable[2].Add("abc", 12345);
    set.m_vecTable[2].Add("def", 600000);
    DDFillRect(&Screen.BackBuffer, 0, 0, 640, 480, 16);
    Font16.bIcons = 1;
    // Two tables on: the hint; Japanese title; place 1 highlighted.
    EnableTables({0, 2});
    DrawRankTable(&Screen.BackBuffer, set, 8, 8, 0, 1);
    // One table on: no hint; English title; no highlight.
    EnableTables({2});
    SystemIni.English = 1;
    DrawRankTable(&Screen.BackBuffer, set, 330, 8, 2, -1);
    SystemIni.English = 0;
    // A table the set does not hold draws nothing.
    DrawRankTable(&Screen.BackBuffer, set, 330, 8, 7, 0);

    // The result box of a direct play: every line the stage shows, cursors for the score
    // and the clear time.
    bTestPlay = 1;
    EdStageWork.vecResultLine.Clear();
    EdStageWork.vecResultLine.resize(kRankTables, 1);
    EdStageWork.vecResultLine[4] = 0;
    Progress.m_nScore = 1234;
    Progress.m_nRestTime = 56;
    Progress.m_nClearTime = 12345;
    Progress.m_nRestHP = 7;
    CheckedVector<std::int32_t> places(kRankTables, -1);
    places[0] = 2;
    places[2] = 0;
    DrawStageResult(&Screen.BackBuffer, 16, 376, places);
    // The letters were written with the font's icon setting off for a moment only.
    EXPECT_EQ(Font16.bIcons, 1);
    ExpectGolden("ranking_tables_DD32Window.png");
}

// The menus draw on this fixture's display with its fonts, but only while start-up's switch
// is on: a menu of no rows draws nothing either way.
TEST_F(RankingDrawTest, MenusDrawOnlyWhileTheMenuFontIsOn) {
    const plat::SoftSurface& back = Screen.BackBuffer.lpDS->lpDDSurface->Pixels();
    const auto snapshot = [&] {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(back.Pixel(x, y));
        return pixels;
    };
    DDFillRect(&Screen.BackBuffer, 0, 0, 640, 480, 0);
    const std::vector<std::uint32_t> blank = snapshot();
    const int x = EdSystem.MenuLeft(320, 19, 3, 1);
    bMenuWindowFont = 0;
    DrawMenu(EdSystem, x, 272, 19, 3, 1);
    EXPECT_EQ(snapshot(), blank);
    bMenuWindowFont = 1;
    DrawMenu(EdSystem, x, 272, 19, 0, 1);
    EXPECT_EQ(snapshot(), blank);
    DrawMenu(EdSystem, x, 272, 19, 3, 1);
    bMenuWindowFont = 0;
    const std::vector<std::uint32_t> drawn = snapshot();
    EXPECT_NE(drawn, blank);
    // Nothing outside the window the record lays out and the frame around it.
    cEdSystem::MenuWindow window;
    std::string text;
    ASSERT_TRUE(EdSystem.LayoutMenu(x, 272, 19, 3, 1, window, text));
    const int frame = Font16.nFrameWidth;
    int changedOutside = 0;
    for (int py = 0; py < 480; ++py) {
        for (int px = 0; px < 640; ++px) {
            const bool inside = px >= window.x - frame && px < window.x + window.nWidth + frame &&
                                py >= window.y - frame && py < window.y + window.nHeight + frame;
            if (!inside) changedOutside += drawn[py * 640 + px] != blank[py * 640 + px];
        }
    }
    EXPECT_EQ(changedOutside, 0);
}

TEST(RankingText, FormatRankTimeAndCountDigits) {
    const std::pair<std::int32_t, const char*> times[] = {
        {12345, "02:03.45"},       {600000, "100:00.00"},
        {5, "00:00.05"},           {0, "00:00.00"},
        {-5, "00:00.-05"},         {-12345, "-02:-03.-45"},
        {INT_MAX, "357913:56.47"}, {INT_MIN, "-357913:-56.-48"},
    };
    for (const auto& [h, text] : times) EXPECT_EQ(FormatRankTime(h), text) << h;
    const std::pair<std::int32_t, int> digits[] = {{0, 1},        {9, 1},           {10, 2},
                                                   {-45, 2},      {99999, 5},       {INT_MAX, 10},
                                                   {INT_MIN, 10}, {-1000000000, 10}};
    for (const auto& [v, d] : digits) EXPECT_EQ(CountDigits(v), d) << v;
    CheckedVector<std::int32_t> places;
    for (int v : {-1, 3, -1, -1, 0}) places.push_back(v);
    EXPECT_EQ(CountValue(places, -1), 3);
    EXPECT_EQ(CountValue(places, 7), 0);
}

}  // namespace
