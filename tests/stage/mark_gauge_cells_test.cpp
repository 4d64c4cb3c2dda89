// The mark and the gauges over a character, the way a crowd's run of keyed sprites takes them
// (the mark a sprite of the run, a gauge's parts keyed cells of their sheet drawn together),
// against the same draws with every blit on the drawing layer's general path and the device's
// general arithmetic: exact pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/display_fixture.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface.h"
#include "gfx/surfaces/surface_tables.h"
#include "platform/device/d3d9.h"
#include "stage/actors/actor.h"
#include "stage/play/engine_globals.h"
#include "support/display_config_params.h"

namespace {

class MarkGaugeCells : public ::testing::TestWithParam<DisplayConfig>, public DisplayFixture {
protected:
    void SetUp() override {
        ResetEngineGlobals();
        Prepare();
        ASSERT_TRUE(Open(GetParam()));
        EdSystem.vecHudItems.resize(kHudItemCount);
    }
    void TearDown() override {
        UseGeneralBlitPath(false);
        plat::UseGeneralQuadPath(false);
        for (int i : {kMarkSheet, kAccessorySurface}) DDReleaseSurface(&StdSD[i]);
        Close();
        EdSystem = cEdSystem{};
        ResetEngineGlobals();
    }
};

// The pixels of the whole storage behind a surface (beyond its size too), as one number.
std::uint64_t StorageHash(DDSURFACEDATA* sd) {
    const plat::SoftSurface* s = Storage(sd);
    std::uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) h = (h ^ s->Pixel(x, y)) * 1099511628211ull;
    return h;
}

// One character a round on the back buffer, from the same start each play:
// its own sprite first (plain, tinted, or facing the other way through a mirrored sheet), so
// that the mark begins or joins a run or finds none; then the mark (every index), the HP and
// SP gauges (every fill level, gains and losses of whole dots, of less, past the ends, the
// warning row, both sheet layouts). Places inside the target, across each of its edges and
// off it, at both corners. Now and then something a run must not survive: a texel of a sheet's
// cell half transparent (its rows no longer keyed), a sheet or the back buffer locked, an open
// sprite batch, the virtual back buffer, the scene ended, a sheet taken for twice its width,
// the sheets drawing with another's texture, the blend off, a tint over the mark and
// gauges. Played once through the cells and once with every blit general: the pixels after
// every round (of the whole storage) and the gauges' animations must agree.
TEST_P(MarkGaugeCells, DrawTheGeneralPathsPixels) {
    DDSURFACEDATA* const target = &Screen.BackBuffer;
    const int width = target->nWidth, height = target->nHeight;
    DDSURFACEDATA chara, mirror, otherSheet;
    ASSERT_TRUE(DDCreateSurface(&chara, 64, 32, 1, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&mirror, 64, 32, 1, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&otherSheet, 256, 480, 1, 0, 0, nullptr, 0));
    mirror.lpShareSD = &chara;
    mirror.nMirrorWidth = 32;
    DDSURFACEDATA* const marks = &StdSD[kMarkSheet];
    DDSURFACEDATA* const accessories = &StdSD[kAccessorySurface];
    struct Seen {
        std::uint64_t pixels;
        double shown;
        int frames;
    };
    int inRuns = 0;
    auto play = [&](bool general, int sheetHeight) {
        UseGeneralBlitPath(general);
        plat::UseGeneralQuadPath(general);
        std::mt19937 random(sheetHeight * 31 + 7);
        auto pick = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(random);
        };
        auto texel = [&](plat::SoftSurface* s, int x, int y, std::uint32_t alpha) {
            const auto rgb = static_cast<std::uint32_t>(pick(0, 0xFFFFFF));
            s->SetPixel(x, y, plat::ArgbToPixel(s->Format(), alpha << 24 | rgb));
        };
        // Keyed sheets of opaque and transparent texels, in the same start each play.
        for (DDSURFACEDATA* sd : {marks, accessories}) DDReleaseSurface(sd);
        EXPECT_TRUE(DDCreateSurface(marks, 256, 480, 1, 0, 0, nullptr, 0));
        EXPECT_TRUE(DDCreateSurface(accessories, 128, sheetHeight, 1, 0, 0, nullptr, 0));
        for (DDSURFACEDATA* sd : {marks, accessories, &chara, &otherSheet}) {
            plat::SoftSurface* s = Storage(sd);
            for (int y = 0; y < sd->nHeight; ++y)
                for (int x = 0; x < sd->nWidth; ++x) texel(s, x, y, pick(0, 3) ? 0xFFu : 0u);
        }
        // The back buffer and the virtual one, which takes the draws while it is on.
        for (DDSURFACEDATA* sd : {target, &Screen.VirBackBuffer}) {
            plat::SoftSurface* const pixels = Storage(sd);
            for (int y = 0; y < pixels->Height(); ++y)
                for (int x = 0; x < pixels->Width(); ++x)
                    pixels->SetPixel(x, y,
                                     plat::ArgbToPixel(pixels->Format(),
                                                       0xFF000000u | static_cast<std::uint32_t>(
                                                                         x * 3 + y * 900)));
        }
        D3DResetDiffuse();
        D3DResetColorOp();
        D3DResetAlphaOp();
        D3DBeginScene();
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
        std::vector<Seen> seen;
        for (int round = 0; round < 400; ++round) {
            const int change = pick(0, 23);
            switch (change) {
                case 0:
                case 1: {
                    DDSURFACEDATA* sd = change == 0 ? marks : accessories;
                    texel(Storage(sd), pick(0, sd->nWidth - 1), pick(0, sd->nHeight - 1), 0x80u);
                    break;
                }
                case 2:
                    Storage(accessories)->TryLock();
                    break;
                case 3:
                    Storage(target)->TryLock();
                    break;
                case 4:
                    DDBeginSpriteBatch(0);
                    break;
                case 5:
                    D3DSetVirBackBuffer(1);
                    break;
                case 6:
                    D3DEndScene();
                    break;
                case 7:
                    accessories->nTexWidth *= 2;
                    break;
                case 8:
                    marks->lpShareSD = accessories->lpShareSD = &otherSheet;
                    break;
                case 9:
                    Screen.lpDevice->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 0);
                    break;
                default:  // nothing: the run goes on
                    break;
            }
            cCharaActor c;
            // Near a corner, mostly inside.
            const int reach = pick(0, 3) ? 0 : 40;
            int left = pick(-reach, 100), top = pick(0, 2) ? pick(8, 100) : pick(-40, 100);
            if (pick(0, 1)) {
                left = width - 32 - left;
                top = height - 32 - top;
            }
            c.m_rcScreen = {left, top, left + 31, top + 31};
            c.m_nSpriteW = c.m_nSpriteH = 32;
            c.m_Chara.bEmblem = 1;
            c.m_Chara.nEmblem = static_cast<std::int16_t>(pick(0, 119));
            c.m_Chara.nMaxHp = c.m_Chara.nMaxSp = 100;
            c.m_nHp = pick(0, 100);
            c.m_nSp = pick(0, 100);
            EdSystem.vecHudItems[2].nLowThreshold = pick(0, 100);
            EdSystem.vecHudItems[3].nLowThreshold = pick(0, 100);
            const int form = pick(0, 2);
            auto shown = [&] {
                return form == 0   ? pick(-60, 60)
                       : form == 1 ? pick(-10, 10) / 10.0
                                   : pick(-60, 60) + pick(1, 9) / 10.0;
            };
            c.m_HpGauge = GaugeAnim{pick(1, 120), shown(), 0.1, pick(-3, 53)};
            c.m_SpGauge = GaugeAnim{pick(0, 1) ? pick(1, 120) : 0, shown(), 0.3, pick(-3, 53)};
            switch (pick(0, 3)) {
                case 0:  // tinted
                    D3DSetDiffuse(0xFF80C040u);
                    DDBltRect(target, left, top, 32, 32, &chara, 32, 0, DDBLT_COLORKEY);
                    D3DResetDiffuse();
                    break;
                case 1:  // facing the other way
                    DDBltRect(target, left, top, 32, 32, &mirror, 0, 0, DDBLT_COLORKEY);
                    break;
                default:
                    DDBltRect(target, left, top, 32, 32, &chara, 0, 0, DDBLT_COLORKEY);
                    break;
            }
            if (change == 10) D3DSetDiffuse(0xC040C080u);
            c.DrawMark(target);
            const int paused = pick(0, 1);
            c.DrawHpGauge(target, paused);
            c.DrawSpGauge(target, paused);
            if (change == 10) D3DResetDiffuse();
            inRuns +=
                Screen.lpDevice->LastQuadPath() == plat::IDirect3DDevice9::QuadPath::SpriteKeyed;
            switch (change) {
                case 2:
                    Storage(accessories)->Unlock();
                    break;
                case 3:
                    Storage(target)->Unlock();
                    break;
                case 4:
                    DDEndSpriteBatch();
                    break;
                case 5:
                    D3DSetVirBackBuffer(0);
                    break;
                case 6:
                    D3DBeginScene();
                    break;
                case 7:
                    accessories->nTexWidth /= 2;
                    break;
                case 8:
                    marks->lpShareSD = accessories->lpShareSD = nullptr;
                    break;
                case 9:
                    Screen.lpDevice->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 1);
                    break;
                default:
                    break;
            }
            seen.push_back(Seen{StorageHash(target), c.m_HpGauge.dShown, c.m_HpGauge.nFrames});
        }
        D3DEndScene();
        UseGeneralBlitPath(false);
        plat::UseGeneralQuadPath(false);
        return seen;
    };
    for (int sheetHeight : {256, 200}) {
        SCOPED_TRACE(sheetHeight);
        inRuns = 0;
        const std::vector<Seen> cells = play(false, sheetHeight);
        const int cellRuns = inRuns;
        const std::vector<Seen> general = play(true, sheetHeight);
        ASSERT_EQ(cells.size(), general.size());
        for (std::size_t round = 0; round < cells.size(); ++round) {
            ASSERT_EQ(cells[round].pixels, general[round].pixels) << "round " << round;
            ASSERT_EQ(cells[round].shown, general[round].shown) << "round " << round;
            ASSERT_EQ(cells[round].frames, general[round].frames) << "round " << round;
        }
        // In 32 bits the last gauge drawn was often a sprite of a run.
        if (GetParam().bpp == 32) {
            EXPECT_GT(cellRuns, 120);
        }
    }
    mirror.lpShareSD = nullptr;
    for (DDSURFACEDATA* sd : {&chara, &mirror, &otherSheet}) DDReleaseSurface(sd);
}

INSTANTIATE_TEST_SUITE_P(Direct3D, MarkGaugeCells, ::testing::Values(kD3D32Window, kD3D16Window),
                         ConfigName);

}  // namespace
