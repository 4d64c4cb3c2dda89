// The way into the sprite lane: DDBltRect and DDBltScale hand a blit straight to the device,
// and to the device's run of keyed sprites, only when every step the general path would take
// for it changes nothing. Random runs of blits seldom line up the one change each of those
// checks is for, so each case here begins a run of keyed sprites, makes that one change, and
// blits the sprite that shows it. Every case is played twice from the same start, through the
// lane and with every blit on the general path (the drawing layer's and the device's): both
// answer alike, leave the same pixels, the screen the render target and the scene as open.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "draw_fixture.h"
#include "gfx/display/display.h"
#include "gfx/display/restore.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/blit.h"
#include "platform/device/d3d9.h"

namespace {

constexpr int kSheetW = 64, kSheetH = 32, kTargetW = 48, kTargetH = 32;
// What the cases read of the back buffer and the virtual one: where their sprites land.
constexpr int kScreenW = 64, kScreenH = 40;

// The surfaces of one play, made anew for it, and what its blits answered and left.
struct Play {
    DDSURFACEDATA keyed, opaque, mirror, target, second, system, unloaded, empty;
    std::vector<int> seen;  // per blit: its answer, the screen the render target, in a scene
    bool reached = false;   // the run stood after Run

    // The keyed sprite every run is made of: a cell of the keyed sheet inside the target.
    int Sprite(DDSURFACEDATA* dst = nullptr, int x = 5, int y = 3, DDSURFACEDATA* src = nullptr,
               int sx = 8, int sy = 4, int w = 12, int h = 9,
               std::uint32_t flags = DDBLT_COLORKEY) {
        return Note(DDBltRect(dst ? dst : &target, x, y, w, h, src ? src : &keyed, sx, sy, flags));
    }
    int Scaled(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx,
               int sy, int sw, int sh, std::uint32_t flags = DDBLT_COLORKEY) {
        return Note(DDBltScale(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags));
    }
    // Three keyed sprites onto dst: the first finds the sheet's rows keyed, the second begins
    // the run, the third is a sprite of it.
    void Run(DDSURFACEDATA* dst = nullptr) {
        for (int i = 0; i < 3; ++i) Sprite(dst);
        const DTCONTEXT& con = *Screen.lpDTCon;
        reached = Screen.lpDevice->InSpriteRun((dst ? dst : &target)->lpDT->lpSurface,
                                               con.dwColorOp, con.dwAlphaOp, con.dwDiffuse);
    }
    int Note(int answer) {
        seen.push_back(answer);
        seen.push_back(Screen.lpDevice->RenderTargetPixels() ==
                       Storage(Screen.lpDTCon->lpScreenSD));
        seen.push_back(Screen.lpDTCon->bInScene);
        return answer;
    }
};

struct LaneCase {
    const char* name;
    std::function<void(Play&)> steps;
};

using Step = std::function<void(Play&)>;

// A run of keyed sprites onto the target, then one sprite blitted after a change made by
// change and undone by undo.
LaneCase After(
    const char* name, Step blit, Step change = [](Play&) {}, Step undo = [](Play&) {}) {
    return LaneCase{name, [blit, change, undo](Play& p) {
                        p.Run();
                        change(p);
                        blit(p);
                        undo(p);
                    }};
}

const LaneCase kCases[] = {
    // The stage and the vertex colour the run was begun with, changed.
    After(
        "tinted", [](Play& p) { p.Sprite(); }, [](Play&) { D3DSetDiffuse(0xFFFF8080u); },
        [](Play&) { D3DResetDiffuse(); }),
    After(
        "its coverage the vertex alpha", [](Play& p) { p.Sprite(); },
        [](Play&) { D3DSetAlphaOp(plat::D3DTOP_DISABLE); }, [](Play&) { D3DResetAlphaOp(); }),
    After(
        "its colour the vertex colour", [](Play& p) { p.Sprite(); },
        [](Play&) { D3DSetColorOp(plat::D3DTOP_SELECTARG2); }, [](Play&) { D3DResetColorOp(); }),
    // A keyed sheet copied without its key: transparent where it is, over a clear.
    After("opaque, a clear under it",
          [](Play& p) { p.Sprite(nullptr, 5, 3, nullptr, 8, 4, 12, 9, 0); }),
    // A mirrored sheet's cells read backwards, from the keyed sheet's texture.
    After("mirrored, a whole cell",
          [](Play& p) { p.Sprite(nullptr, 5, 3, &p.mirror, 16, 4, 16, 9); }),
    After("mirrored, a whole cell's width from its middle",
          [](Play& p) { p.Sprite(nullptr, 5, 3, &p.mirror, 20, 4, 16, 9); }),
    After("mirrored, part of a cell",
          [](Play& p) { p.Sprite(nullptr, 5, 3, &p.mirror, 20, 4, 9, 9); }),
    After(
        "mirrored down", [](Play& p) { p.Sprite(nullptr, 5, 3, &p.mirror, 16, 0, 16, 16); },
        [](Play& p) { p.mirror.nMirrorHeight = 16; }, [](Play& p) { p.mirror.nMirrorHeight = 0; }),
    // The block of a mirrored cell turned round is kept for the next sprite of that cell: one
    // of the cell left of it is another cell.
    {"mirrored, the cell left of the one turned round before",
     [](Play& p) {
         p.Run();
         for (int i = 0; i < 3; ++i) p.Scaled(&p.target, 5, 3, 12, 9, &p.keyed, 32, 4, -12, 9);
         p.Scaled(&p.target, 20, 10, 12, 9, &p.keyed, 20, 4, -12, 9);
     }},
    After("mirrored, stretched",
          [](Play& p) { p.Scaled(&p.target, 5, 3, 14, 9, &p.mirror, 24, 4, -12, 9); }),
    After("mirrored, reading left of the sheet",
          [](Play& p) { p.Scaled(&p.target, 5, 3, 12, 9, &p.keyed, 6, 4, -12, 9); }),
    After("mirrored, reading right of the sheet",
          [](Play& p) { p.Scaled(&p.target, 5, 3, 12, 9, &p.keyed, kSheetW + 3, 4, -12, 9); }),
    After("mirrored, its right edge past the largest position",
          [](Play& p) { p.Scaled(&p.target, INT_MAX - 5, 3, 12, 9, &p.keyed, 20, 4, -12, 9); }),
    After("mirrored, its bottom edge past the largest position",
          [](Play& p) { p.Scaled(&p.target, 5, INT_MAX - 5, 12, 9, &p.keyed, 20, 4, -12, 9); }),
    // Where it lies: each side out of the target or the sheet, squeezed, and empty.
    After("reaching out of the target's left", [](Play& p) { p.Sprite(nullptr, -3); }),
    After("reaching out of the target's top", [](Play& p) { p.Sprite(nullptr, 5, -2); }),
    After("reaching out of the target's right", [](Play& p) { p.Sprite(nullptr, kTargetW - 5); }),
    After("reaching out of the target's bottom",
          [](Play& p) { p.Sprite(nullptr, 5, kTargetH - 4); }),
    // Wholly outside, it draws nothing and says so.
    After("wholly left of the target", [](Play& p) { p.Sprite(nullptr, -20); }),
    After("wholly above the target", [](Play& p) { p.Sprite(nullptr, 5, -12); }),
    After("wholly right of the target", [](Play& p) { p.Sprite(nullptr, kTargetW + 2); }),
    After("wholly below the target", [](Play& p) { p.Sprite(nullptr, 5, kTargetH + 2); }),
    After("reading left of the sheet", [](Play& p) { p.Sprite(nullptr, 5, 3, nullptr, -3); }),
    After("reading above the sheet", [](Play& p) { p.Sprite(nullptr, 5, 3, nullptr, 8, -2); }),
    After("reading right of the sheet",
          [](Play& p) { p.Sprite(nullptr, 5, 3, nullptr, kSheetW - 5); }),
    After("reading below the sheet",
          [](Play& p) { p.Sprite(nullptr, 5, 3, nullptr, 8, kSheetH - 4); }),
    After("squeezed", [](Play& p) { p.Scaled(&p.target, 5, 3, 12, 7, &p.keyed, 8, 4, 12, 9); }),
    After("no pixels across",
          [](Play& p) { p.Scaled(&p.target, 5, 3, 0, 9, &p.keyed, 8, 4, 0, 9); }),
    After("no rows", [](Play& p) { p.Scaled(&p.target, 5, 3, 12, 0, &p.keyed, 8, 4, 12, 0); }),
    // The sheet's texture taken for larger than the device made it: read by that size.
    After(
        "from the sheet taken for twice its width", [](Play& p) { p.Sprite(); },
        [](Play& p) { p.keyed.nTexWidth *= 2; }, [](Play& p) { p.keyed.nTexWidth /= 2; }),
    After(
        "from the sheet taken for twice its height", [](Play& p) { p.Sprite(); },
        [](Play& p) { p.keyed.nTexHeight *= 2; }, [](Play& p) { p.keyed.nTexHeight /= 2; }),
    // Where it is drawn from and onto.
    After("from a system-memory sheet",
          [](Play& p) { p.Sprite(nullptr, 5, 3, &p.system, 8, 4, 12, 9); }),
    After("onto a texture that is no render target",
          [](Play& p) { p.Sprite(&p.system, 5, 3, &p.keyed); }),
    // Nothing to draw with or onto: the back buffer is no texture, nor is a sheet whose image
    // did not load, and a restore that found the device not yet resettable gave back every texture
    // and
    // target in video memory (the system-memory sheet keeps its texture).
    After("from the back buffer",
          [](Play& p) { p.Sprite(nullptr, 5, 3, &Screen.BackBuffer, 8, 4, 12, 9, 0); }),
    After("from a sheet whose image did not load",
          [](Play& p) { p.Sprite(nullptr, 5, 3, &p.unloaded); }),
    // A surface of a record that names no image holds nothing at all.
    After("from a surface that holds nothing", [](Play& p) { p.Sprite(nullptr, 5, 3, &p.empty); }),
    After("onto a surface that holds nothing", [](Play& p) { p.Sprite(&p.empty); }),
    {"after a restore that found the device not yet resettable",
     [](Play& p) {
         p.Run();
         Screen.lpDevice->SimulateDeviceLoss();
         p.Note(DDRestoreSurface());
         p.Note(D3DBeginScene());
         p.Sprite();
         p.Sprite(nullptr, 5, 3, &p.system);
         p.Sprite(&Screen.BackBuffer, 5, 3, &p.system);
         // Restored, so that there are pixels to compare.
         p.Note(DDRestoreSurface());
     }},
    {"onto another target than the run's, begun on the screen",
     [](Play& p) {
         p.Run(Screen.lpDTCon->lpScreenSD);
         p.Sprite();
     }},
    // What stands around it changed since the run began.
    After(
        "in a sprite batch", [](Play& p) { p.Sprite(); }, [](Play&) { DDBeginSpriteBatch(0); },
        [](Play&) { DDEndSpriteBatch(); }),
    After(
        "after the scene ended", [](Play& p) { p.Sprite(); }, [](Play&) { D3DEndScene(); }),
    {"onto the back buffer, the virtual back buffer in play",
     [](Play& p) {
         p.Run(&Screen.BackBuffer);
         D3DSetVirBackBuffer(1);
         p.Sprite(&Screen.BackBuffer);
         p.Sprite(&Screen.BackBuffer, 20, 10);
         D3DSetVirBackBuffer(0);
     }},
    After(
        "the render target elsewhere", [](Play& p) { p.Sprite(); },
        [](Play& p) { D3DSetRenderTarget(0, &p.second); }),
};

class SpriteLaneEntry : public ::testing::TestWithParam<std::tuple<DisplayConfig, LaneCase>>,
                        public DisplayFixture {
protected:
    void SetUp() override {
        Prepare();
        ASSERT_TRUE(Open(std::get<0>(GetParam())));
        SetTestPalette();
    }
    void TearDown() override {
        UseGeneralBlitPath(false);
        plat::UseGeneralQuadPath(false);
        Close();
    }

    struct Seen {
        std::vector<int> answers;
        std::vector<std::uint32_t> pixels;
        bool reached = false;
    };

    Seen PlayIt(bool general) {
        UseGeneralBlitPath(general);
        plat::UseGeneralQuadPath(general);
        Play p;
        Seen out;
        Make(p);
        if (::testing::Test::HasFatalFailure()) return out;
        D3DResetDiffuse();
        D3DResetColorOp();
        D3DResetAlphaOp();
        D3DBeginScene();
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
        std::get<1>(GetParam()).steps(p);
        out.answers = p.seen;
        out.reached = p.reached;
        for (DDSURFACEDATA* sd : {&p.target, &p.second}) Read(sd, kTargetW, kTargetH, &out.pixels);
        Read(&p.system, kSheetW, kSheetH, &out.pixels);
        Read(&Screen.BackBuffer, kScreenW, kScreenH, &out.pixels);
        Read(&Screen.VirBackBuffer, kScreenW, kScreenH, &out.pixels);
        D3DEndScene();
        UseGeneralBlitPath(false);
        plat::UseGeneralQuadPath(false);
        p.mirror.lpShareSD = nullptr;
        for (DDSURFACEDATA* sd :
             {&p.keyed, &p.opaque, &p.mirror, &p.target, &p.second, &p.system, &p.unloaded})
            DDReleaseSurface(sd);
        return out;
    }

    // The same surfaces with the same pixels for every play.
    static void Make(Play& p) {
        ASSERT_TRUE(DDCreateSurface(&p.keyed, kSheetW, kSheetH, 1, 0, 0, nullptr, 0));
        ASSERT_TRUE(DDCreateSurface(&p.opaque, kSheetW, kSheetH, 0, 0, 0, nullptr, 0));
        ASSERT_TRUE(DDCreateSurface(&p.mirror, kSheetW, kSheetH, 1, 0, 0, &p.keyed, 0));
        ASSERT_TRUE(DDCreateSurface(&p.target, kTargetW, kTargetH, 0, 0, 0, nullptr, 0));
        ASSERT_TRUE(DDCreateSurface(&p.second, kTargetW, kTargetH, 0, 0, 0, nullptr, 0));
        ASSERT_TRUE(
            DDCreateSurface(&p.system, kSheetW, kSheetH, 1, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0));
        ASSERT_EQ(p.system.lpDT->bRenderTarget, 0);
        ASSERT_EQ(DDCreateSurfaceFromFile(&p.unloaded, "bmp\\none.bmp", 1, Screen.nBpp, 0, 0,
                                          nullptr, nullptr, 0, 0, 0),
                  8);
        // The mirrored sheet draws cells of 16 across from the keyed one's texture.
        p.mirror.lpShareSD = &p.keyed;
        p.mirror.nMirrorWidth = 16;
        std::uint32_t seed = 17;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        // Keyed texels opaque or transparent, the others of any alpha.
        auto fill = [&next](DDSURFACEDATA* sd, int w, int h, bool keyed) {
            plat::SoftSurface* s = Storage(sd);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t a = keyed ? (next() % 3 ? 0xFFu : 0u) : next() & 0xFFu;
                    s->SetPixel(x, y,
                                plat::ArgbToPixel(s->Format(), a << 24 | (next() & 0xFFFFFFu)));
                }
        };
        fill(&p.keyed, kSheetW, kSheetH, true);
        fill(&p.opaque, kSheetW, kSheetH, false);
        fill(&p.system, kSheetW, kSheetH, false);
        for (DDSURFACEDATA* sd : {&p.target, &p.second}) fill(sd, kTargetW, kTargetH, false);
        for (DDSURFACEDATA* sd : {&Screen.BackBuffer, &Screen.VirBackBuffer})
            fill(sd, kScreenW, kScreenH, false);
    }

    static void Read(DDSURFACEDATA* sd, int w, int h, std::vector<std::uint32_t>* out) {
        plat::SoftSurface* s = Storage(sd);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out->push_back(s->Pixel(x, y));
    }
};

TEST_P(SpriteLaneEntry, DrawsWhatTheGeneralPathDraws) {
    const Seen lane = PlayIt(false);
    ASSERT_FALSE(HasFatalFailure());
    // The sprite loops take keyed rows in 32 bits alone.
    if (std::get<0>(GetParam()).bpp == 32) {
        EXPECT_TRUE(lane.reached) << "the case reaches no run";
    }
    const Seen general = PlayIt(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lane.answers, general.answers);
    EXPECT_TRUE(lane.pixels == general.pixels) << "the lane draws other pixels";
}

std::string Name(const ::testing::TestParamInfo<std::tuple<DisplayConfig, LaneCase>>& info) {
    std::string name = std::get<0>(info.param).gfxName;
    name += '_';
    bool upper = true;
    for (const char* ch = std::get<1>(info.param).name; *ch; ++ch) {
        if (*ch == '\'') continue;
        if (!std::isalnum(static_cast<unsigned char>(*ch))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*ch))) : *ch;
        upper = false;
    }
    return name;
}

const DisplayConfig kDirect3DConfigs[] = {kD3D16Window, kD3D16Full, kD3D32Window};

INSTANTIATE_TEST_SUITE_P(EachCheck, SpriteLaneEntry,
                         ::testing::Combine(::testing::ValuesIn(kDirect3DConfigs),
                                            ::testing::ValuesIn(kCases)),
                         Name);

}  // namespace
