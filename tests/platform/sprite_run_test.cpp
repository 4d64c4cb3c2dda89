// The run of keyed sprites: once a sprite blit has drawn a keyed sprite, the blits after it
// in the same target, stage and vertex colour go straight to the keyed rows, and the device
// looks only at what may differ from one sprite to the next. Random runs seldom line up the
// one change each of those checks is for, so each case here is a run begun by plain sprites,
// that one change, and the blit that shows it. Every case is played three times, each on a
// device of its own: as it stands, with the run broken before every blit (the answer and the
// pixels the run must give), and through the general path (the pixels both must give).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "platform/device/d3d9.h"
#include "platform/device/soft_device.h"
#include "platform/os/platform_state.h"
#include "platform/seams/seams.h"

namespace {

using namespace plat;

constexpr int kW = 40, kH = 20, kSheetW = 64, kSheetH = 32;

// One blit of the drawing layer: sheet -1 is no texture, sheets 0 and 1 are keyed, sheet 2
// is target 2's own texture.
struct Sprite {
    int sheet = 0, target = 0;
    int x = 5, y = 3;
    int sx = 8, sy = 4, w = 12, h = 9;  // the cell, left to right; mirrored reads it back
    bool mirrored = false, clear = false, whole = true;
    DWORD colorOp = D3DTOP_MODULATE, alphaOp = D3DTOP_SELECTARG1;
    D3DCOLOR diffuse = 0xFFFFFFFFu;
    int texW = kSheetW, texH = kSheetH;
};

enum class Way { AsItStands, RunBroken, General };

// A device of its own with two keyed sheets and three targets: 0 and 1 of X8R8G8B8, 2 of
// A8R8G8B8 whose texels are keyed too (a target drawn from as a sheet).
class Play {
public:
    explicit Play(Way way) : way_(way) {}
    ~Play() {
        UseGeneralQuadPath(false);
        UseTriangleQuadPath(false);
        if (!device) return;
        for (IDirect3DSurface9* s : levels)
            if (s) s->Release();
        for (IDirect3DTexture9* t : targets)
            if (t) t->Release();
        for (IDirect3DTexture9* t : sheets)
            if (t) t->Release();
        for (IDirect3DSurface9* s : kept) s->Release();
        if (vb) vb->Release();
        if (back) back->Release();
        device->Release();
        d3d->Release();
    }

    void Start() {
        OpenHeadlessDevice(0, &d3d, &device, &back, &vb, &params);
        if (::testing::Test::HasFatalFailure()) return;
        device->SetStreamSource(0, vb, 0, sizeof(D3DTLVERTEX));
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        std::uint32_t seed = 17;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        // Both sheets get as many writes, so that their counts of changes are the same.
        for (IDirect3DTexture9*& sheet : sheets) {
            ASSERT_EQ(device->CreateTexture(kSheetW, kSheetH, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, &sheet, nullptr),
                      D3D_OK);
            for (int y = 0; y < kSheetH; ++y)
                for (int x = 0; x < kSheetW; ++x)
                    sheet->Pixels().SetPixel(x, y, (next() % 3 ? 0xFF000000u : 0u) | next());
        }
        const D3DFORMAT formats[3] = {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(device->CreateTexture(kW, kH, 1, D3DUSAGE_RENDERTARGET, formats[i],
                                            D3DPOOL_DEFAULT, &targets[i], nullptr),
                      D3D_OK);
            ASSERT_EQ(targets[i]->GetSurfaceLevel(0, &levels[i]), D3D_OK);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    targets[i]->Pixels().SetPixel(
                        x, y, i == 2 ? (next() % 3 ? 0xFF000000u : 0u) | next() : next());
        }
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        BeginScene();
    }

    IDirect3DTexture9* Sheet(int i) const {
        return i < 0 ? nullptr : i == 2 ? targets[2] : sheets[static_cast<std::size_t>(i)];
    }

    // The blit as the drawing layer makes it: handed over in one record, and, refused, as its
    // vertices. Its answer is kept.
    void Draw(const Sprite& s) {
        if (way_ == Way::RunBroken) {
            // Both ways a run ends: a state changed and back, and the scene ended.
            device->SetRenderState(D3DRS_ZENABLE, 0);
            device->SetRenderState(D3DRS_ZENABLE, 1);
            if (inScene_) {
                device->EndScene();
                device->BeginScene();
            }
        }
        if (way_ == Way::General) UseGeneralQuadPath(true);
        IDirect3DSurface9* target = levels[static_cast<std::size_t>(s.target)];
        const RECT r{s.x, s.y, s.x + s.w, s.y + s.h};
        const int sx = s.mirrored ? s.sx + s.w : s.sx;
        const bool drawn = device->DrawSpriteBlit(SpriteBlit{.texture = Sheet(s.sheet),
                                                             .target = target,
                                                             .dst = r,
                                                             .sx = sx,
                                                             .sy = s.sy,
                                                             .texWidth = s.texW,
                                                             .texHeight = s.texH,
                                                             .colorOp = s.colorOp,
                                                             .alphaOp = s.alphaOp,
                                                             .diffuse = s.diffuse,
                                                             .clearColour = kClear,
                                                             .whole = s.whole,
                                                             .clear = s.clear,
                                                             .mirrored = s.mirrored});
        answers.push_back(drawn);
        if (!drawn) {
            const float l = static_cast<float>(s.x) - 0.5f, t = static_cast<float>(s.y) - 0.5f;
            const float tw = static_cast<float>(s.texW), th = static_cast<float>(s.texH);
            const float u0 = static_cast<float>(sx) / tw,
                        u1 = static_cast<float>(s.mirrored ? sx - s.w : sx + s.w) / tw,
                        v0 = static_cast<float>(s.sy) / th,
                        v1 = static_cast<float>(s.sy + s.h) / th;
            const D3DCOLOR d = s.diffuse;
            const float fw = static_cast<float>(s.w), fh = static_cast<float>(s.h);
            const D3DTLVERTEX q[4] = {{l, t, 0, 1, d, u0, v0},
                                      {l, t + fh, 0, 1, d, u0, v1},
                                      {l + fw, t, 0, 1, d, u1, v0},
                                      {l + fw, t + fh, 0, 1, d, u1, v1}};
            device->DrawQuadOnto(target, q, s.clear ? &r : nullptr, kClear);
        }
        if (way_ == Way::General) UseGeneralQuadPath(false);
    }
    // The sprite three times: the first finds its rows keyed, the second begins the run, the
    // third is a sprite of it. The run then stands for the sprite.
    void Run(const Sprite& s) {
        for (int i = 0; i < 3; ++i) Draw(s);
        if (way_ == Way::AsItStands) {
            EXPECT_TRUE(device->InSpriteRun(levels[static_cast<std::size_t>(s.target)], s.colorOp,
                                            s.alphaOp, s.diffuse))
                << "the case does not reach the run";
        }
    }
    // A quad of vertices onto target 1 in whatever states the blits left, the texture among
    // them.
    void Probe() {
        const D3DTLVERTEX q[4] = {{9.5f, 1.5f, 0, 1, 0xC0FFFFFFu, 0.1f, 0.2f},
                                  {9.5f, 7.5f, 0, 1, 0xC0FFFFFFu, 0.1f, 0.5f},
                                  {19.5f, 1.5f, 0, 1, 0xC0FFFFFFu, 0.4f, 0.2f},
                                  {19.5f, 7.5f, 0, 1, 0xC0FFFFFFu, 0.4f, 0.5f}};
        if (way_ == Way::General) UseGeneralQuadPath(true);
        answers.push_back(device->DrawQuadOnto(levels[1], q, nullptr, 0) == D3D_OK);
        if (way_ == Way::General) UseGeneralQuadPath(false);
    }
    void BeginScene() {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        inScene_ = true;
    }
    void EndScene() {
        device->EndScene();
        inScene_ = false;
    }
    // A surface object of another kind made where target 0's was (the run knows its target by
    // its address alone): make is tried until the allocator hands that address out again.
    // False when it does not.
    bool ReplaceTarget0(const std::function<IDirect3DSurface9*()>& make) {
        IDirect3DSurface9* const old = levels[0];
        old->Release();
        levels[0] = nullptr;
        for (int i = 0; i < 8; ++i) {
            IDirect3DSurface9* made = make();
            if (!made) return false;
            if (made == old) {
                levels[0] = made;
                return true;
            }
            kept.push_back(made);
        }
        return false;
    }

    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> out;
        for (IDirect3DTexture9* t : targets)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) out.push_back(t->Pixels().Pixel(x, y));
        if (levels[0] && !levels[0]->IsRenderTarget())
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) out.push_back(levels[0]->Pixels().Pixel(x, y));
        return out;
    }

    static constexpr D3DCOLOR kClear = 0x00406080u;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* back = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;
    D3DPRESENT_PARAMETERS params{};
    IDirect3DTexture9* sheets[2] = {};
    IDirect3DTexture9* targets[3] = {};
    IDirect3DSurface9* levels[3] = {};
    std::vector<IDirect3DSurface9*> kept;
    std::vector<bool> answers;
    bool skipped = false;  // the case could not be set up on this allocator

private:
    Way way_;
    bool inScene_ = false;
};

struct Case {
    const char* name;
    std::function<void(Play&)> steps;
};

Sprite With(std::function<void(Sprite&)> change) {
    Sprite s;
    change(s);
    return s;
}

const Sprite kPlain{};
const Sprite kMirrored = With([](Sprite& s) { s.mirrored = true; });

// A sprite after a run of plain ones, the run standing, changed in one way.
Case After(const char* name, std::function<void(Sprite&)> change) {
    return Case{name, [change](Play& p) {
                    p.Run(kPlain);
                    p.Draw(With(change));
                }};
}

const Case kCases[] = {
    // What the sprite asks for differs from what the run was begun with.
    After("tinted", [](Sprite& s) { s.diffuse = 0xFFFF8080u; }),
    After("onto another target", [](Sprite& s) { s.target = 1; }),
    After("its colour the vertex colour", [](Sprite& s) { s.colorOp = D3DTOP_SELECTARG2; }),
    After("its coverage the vertex alpha", [](Sprite& s) { s.alphaOp = D3DTOP_DISABLE; }),
    After("with a clear under it", [](Sprite& s) { s.clear = true; }),
    After("handed over as vertices", [](Sprite& s) { s.whole = false; }),
    After("without a texture", [](Sprite& s) { s.sheet = -1; }),
    After("from the sheet taken for twice its width", [](Sprite& s) { s.texW = 2 * kSheetW; }),
    After("from the sheet taken for twice its height", [](Sprite& s) { s.texH = 2 * kSheetH; }),
    // Where it lies: each side out of the target or the sheet, and empty.
    After("reaching out of the target's left", [](Sprite& s) { s.x = -3; }),
    After("reaching out of the target's top", [](Sprite& s) { s.y = -2; }),
    After("reaching out of the target's right", [](Sprite& s) { s.x = kW - 5; }),
    After("reaching out of the target's bottom", [](Sprite& s) { s.y = kH - 4; }),
    After("reading left of the sheet", [](Sprite& s) { s.sx = -3; }),
    After("reading mirrored left of the sheet",
          [](Sprite& s) {
              s.mirrored = true;
              s.sx = -3;
          }),
    After("reading above the sheet", [](Sprite& s) { s.sy = -2; }),
    After("reading right of the sheet", [](Sprite& s) { s.sx = kSheetW - 5; }),
    After("reading below the sheet", [](Sprite& s) { s.sy = kSheetH - 4; }),
    // Far enough below that the rows' bits would be read from past their last word.
    After("reading below the sheet, past its 64th row", [](Sprite& s) { s.sy = 60; }),
    After("no pixels across", [](Sprite& s) { s.w = 0; }),
    After("no rows", [](Sprite& s) { s.h = 0; }),
    // What stands around it changed since the run began.
    {"the blend turned off",
     [](Play& p) {
         p.Run(kPlain);
         p.device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
         p.Draw(kPlain);
     }},
    {"the scene ended",
     [](Play& p) {
         p.Run(kPlain);
         p.EndScene();
         p.Draw(kPlain);
         p.BeginScene();
     }},
    {"the device lost",
     [](Play& p) {
         p.Run(kPlain);
         p.device->SimulateDeviceLoss();
         p.Draw(kPlain);
     }},
    {"a reset refused while video memory is held",
     [](Play& p) {
         p.Run(kPlain);
         D3DPRESENT_PARAMETERS pp = p.params;
         EXPECT_EQ(p.device->Reset(&pp), D3DERR_INVALIDCALL);
         p.Draw(kPlain);
     }},
    {"the general path asked for",
     [](Play& p) {
         p.Run(kPlain);
         UseGeneralQuadPath(true);
         p.Draw(kPlain);
         UseGeneralQuadPath(false);
     }},
    {"triangles asked for",
     [](Play& p) {
         p.Run(kPlain);
         UseTriangleQuadPath(true);
         p.Draw(kPlain);
         UseTriangleQuadPath(false);
     }},
    {"the target locked",
     [](Play& p) {
         p.Run(kPlain);
         ASSERT_TRUE(p.targets[0]->Pixels().TryLock());
         p.Draw(kPlain);
         p.targets[0]->Pixels().Unlock();
     }},
    {"the sheet locked",
     [](Play& p) {
         p.Run(kPlain);
         ASSERT_TRUE(p.sheets[0]->Pixels().TryLock());
         p.Draw(kPlain);
         p.sheets[0]->Pixels().Unlock();
     }},
    {"a texel of its rows half transparent",
     [](Play& p) {
         p.Run(kPlain);
         p.sheets[0]->Pixels().SetPixel(kPlain.sx + 3, kPlain.sy + 2, 0x80336699u);
         p.Draw(kPlain);
     }},
    {"a row taller than the rows found keyed, that row half transparent",
     [](Play& p) {
         p.sheets[0]->Pixels().SetPixel(kPlain.sx + 5, kPlain.sy + kPlain.h, 0x80336699u);
         p.Run(kPlain);
         p.Draw(With([](Sprite& s) { s.h += 1; }));
     }},
    {"a texel of its rows half transparent, other rows found keyed since",
     [](Play& p) {
         p.Run(kPlain);
         p.sheets[0]->Pixels().SetPixel(kPlain.sx + 3, kPlain.sy + 2, 0x80336699u);
         p.Draw(With([](Sprite& s) { s.sy = 20; }));
         p.Draw(kPlain);
     }},
    // The texture it leaves set is its own: a quad of vertices after it reads it.
    {"from the other sheet, a quad after it",
     [](Play& p) {
         p.Draw(With([](Sprite& s) { s.sheet = 1; }));
         p.Run(kPlain);
         p.Draw(With([](Sprite& s) { s.sheet = 1; }));
         p.Probe();
     }},
    // A sprite of vertex alpha draws no keyed rows, and begins no run.
    {"after sprites of vertex alpha",
     [](Play& p) {
         p.Run(kPlain);
         const Sprite faint = With([](Sprite& s) {
             s.alphaOp = D3DTOP_DISABLE;
             s.diffuse = 0x80FFFFFFu;
         });
         p.Draw(faint);
         p.Draw(faint);
     }},
    // The target drawn from as its own sheet, its rows found keyed by a quad onto another.
    {"from the target itself",
     [](Play& p) {
         const Sprite own = With([](Sprite& s) {
             s.sheet = 2;
             s.target = 2;
             s.sx = 4;
             s.sy = 3;
             s.x = 5;
             s.w = 8;
             s.h = 8;
             s.texW = kW;
             s.texH = kH;
         });
         p.Run(With([](Sprite& s) { s.target = 2; }));
         p.device->SetTexture(0, p.targets[2]);
         const D3DTLVERTEX q[4] = {{4.5f, 2.5f, 0, 1, 0xFFFFFFFFu, 4.0f / kW, 3.0f / kH},
                                   {4.5f, 10.5f, 0, 1, 0xFFFFFFFFu, 4.0f / kW, 11.0f / kH},
                                   {12.5f, 2.5f, 0, 1, 0xFFFFFFFFu, 12.0f / kW, 3.0f / kH},
                                   {12.5f, 10.5f, 0, 1, 0xFFFFFFFFu, 12.0f / kW, 11.0f / kH}};
         p.device->DrawQuadOnto(p.levels[1], q, nullptr, 0);
         p.device->SetTexture(0, p.sheets[0]);
         p.Draw(own);
     }},
    // The block of a mirrored sprite turned round is kept for the next one of the same cell.
    {"mirrored after a texel of its cell was written",
     [](Play& p) {
         p.Run(kMirrored);
         p.sheets[0]->Pixels().SetPixel(kPlain.sx + 4, kPlain.sy + 3, 0xFF00FF00u);
         // The rows found keyed again, by a sprite read forwards.
         p.Draw(kPlain);
         p.Draw(kMirrored);
     }},
    {"mirrored from the other sheet",
     [](Play& p) {
         p.Draw(With([](Sprite& s) { s.sheet = 1; }));
         p.Run(kMirrored);
         p.Draw(With([](Sprite& s) {
             s.sheet = 1;
             s.mirrored = true;
         }));
     }},
    {"mirrored, a texel further across",
     [](Play& p) {
         p.Draw(With([](Sprite& s) { s.w = 20; }));
         p.Run(kMirrored);
         p.Draw(With([](Sprite& s) {
             s.mirrored = true;
             s.sx += 1;
         }));
     }},
    {"mirrored, a row further down",
     [](Play& p) {
         p.Draw(With([](Sprite& s) { s.h = 14; }));
         p.Run(kMirrored);
         p.Draw(With([](Sprite& s) {
             s.mirrored = true;
             s.sy += 1;
         }));
     }},
    {"mirrored, narrower",
     [](Play& p) {
         p.Run(kMirrored);
         p.Draw(With([](Sprite& s) {
             s.mirrored = true;
             s.w -= 2;
         }));
     }},
    {"mirrored, taller",
     [](Play& p) {
         // A larger block turned round elsewhere first, so that what lies past the rows of
         // the block kept is texels of another cell.
         p.Draw(With([](Sprite& s) {
             s.mirrored = true;
             s.sx = 30;
             s.sy = 10;
             s.h = 16;
         }));
         p.Draw(With([](Sprite& s) { s.h = 14; }));
         p.Run(kMirrored);
         p.Draw(With([](Sprite& s) {
             s.mirrored = true;
             s.h = 14;
         }));
     }},
    // The run's target object gone, another made where it was.
    {"onto a surface made where the target was, of another format",
     [](Play& p) {
         IDirect3DTexture9* t16 = nullptr;
         ASSERT_EQ(p.device->CreateTexture(kW, kH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5,
                                           D3DPOOL_DEFAULT, &t16, nullptr),
                   D3D_OK);
         p.Run(kPlain);
         p.skipped = !p.ReplaceTarget0([t16] {
             IDirect3DSurface9* s = nullptr;
             t16->GetSurfaceLevel(0, &s);
             return s;
         });
         t16->Release();
         if (!p.skipped) p.Draw(kPlain);
     }},
    {"onto a surface made where the target was, no render target",
     [](Play& p) {
         p.Run(kPlain);
         p.skipped = !p.ReplaceTarget0([&p] {
             IDirect3DSurface9* s = nullptr;
             p.device->CreateOffscreenPlainSurface(kW, kH, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &s,
                                                   nullptr);
             return s;
         });
         if (!p.skipped) p.Draw(kPlain);
     }},
};

class SpriteRun : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        saved = GetSeams();
        Seams seams;
        seams.headless = true;
        SetSeams(seams);
        ResetPlatformState();
    }
    void TearDown() override {
        ResetPlatformState();
        SetSeams(saved);
    }
    Seams saved;
};

TEST_P(SpriteRun, DrawsWhatTheBlitDrawsWithoutTheRun) {
    const Case& c = GetParam();
    struct Seen {
        std::vector<bool> answers;
        std::vector<std::uint32_t> pixels;
        bool skipped;
    };
    auto play = [&c](Way way) {
        Play p(way);
        p.Start();
        if (!::testing::Test::HasFatalFailure()) c.steps(p);
        return Seen{p.answers, p.Pixels(), p.skipped};
    };
    const Seen run = play(Way::AsItStands);
    ASSERT_FALSE(HasFatalFailure());
    if (run.skipped) GTEST_SKIP() << "the allocator made no object where the target was";
    const Seen broken = play(Way::RunBroken);
    const Seen general = play(Way::General);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(run.answers, broken.answers);
    EXPECT_TRUE(run.pixels == broken.pixels) << "the run draws other pixels";
    EXPECT_TRUE(broken.pixels == general.pixels) << "the blits draw other pixels than the "
                                                    "general path";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    bool upper = true;
    for (const char* ch = info.param.name; *ch; ++ch) {
        if (*ch == '\'') continue;
        if (*ch == ' ' || *ch == ',') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*ch))) : *ch;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EachCheck, SpriteRun, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
