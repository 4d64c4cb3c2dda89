// A stage drawn by Z order: the shots on screen gathered once and sorted into their passes draw
// what every pass's own walk over every shot draws, in the same order, also when shots come,
// go or change their marks between the passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/display/display.h"
#include "gfx/display_fixture.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface.h"
#include "gfx/surfaces/surface_tables.h"
#include "stage/play/z_passes.h"
#include "stage/projectile_world.h"

namespace {

class ShotDrawOrderTest : public ProjectileWorld {
protected:
    void SetUp() override {
        ProjectileWorld::SetUp();
        // The shot sheets of both facings, every cell row in a colour of its own, so that the
        // shot drawn last shows where two overlap.
        for (int sheet : {20, 21}) {
            DDReleaseSurface(&StdSD[sheet]);
            ASSERT_TRUE(DDCreateSurface(&StdSD[sheet], 64, 480, 1, 0, 0, nullptr, 0));
            for (int row = 0; row < 30; ++row)
                D3DFillRect(&StdSD[sheet], 0, row * 16, 64, 16, 0x00102030u + 0x00040404u * row);
        }
    }
    void TearDown() override {
        for (int sheet : {20, 21}) DDReleaseSurface(&StdSD[sheet]);
        ProjectileWorld::TearDown();
    }
    // The k-th shot, in Z order z: on screen (overlapping its neighbours) or far below it.
    cProjectile& Shot(int k, bool onScreen, int z) {
        cEdShot record = Record();
        record.nGraphic = static_cast<std::int16_t>(k % 30);
        record.nZ = static_cast<std::int8_t>(z);
        const double x = kView + 8 * (k % 60);
        const double y = kView + (onScreen ? 100 : 500) + 4 * (k / 60);
        return Fire(Stage.Player[0], record, Spawn(x, y, 0, 1));
    }
    std::vector<std::uint32_t> Pixels() {
        std::vector<std::uint32_t> pixels;
        pixels.reserve(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(RawPixel(&Screen.BackBuffer, x, y));
        return pixels;
    }
};

// What happens in the middle of the draw, after pass 2.
enum class Meanwhile { Nothing, RemoveOnScreen, AddOnScreen, MarkAfterMoving };

TEST_F(ShotDrawOrderTest, EveryPassDrawsWhatItsOwnWalkOverEveryShotDraws) {
    const struct {
        const char* name;
        Meanwhile meanwhile;
    } cases[] = {
        {"nothing in between", Meanwhile::Nothing},
        // A gathering kept past the removal would draw the removed shot's slot, which happens
        // to draw nothing here: the sanitizer build finds the read of the freed slot.
        {"a shot on screen removed after pass 2", Meanwhile::RemoveOnScreen},
        {"shots made on screen after pass 2, marked by a presence pass", Meanwhile::AddOnScreen},
        {"shots moved on and off the screen and marked after pass 2", Meanwhile::MarkAfterMoving},
    };
    // Z orders of every pass and outside them (drawn in the nearest), on screen and off it.
    const int zs[] = {0, 3, 7, 1, -2, 5, 9, 2, 4, 6, 0, 7};
    auto draw = [&](Meanwhile meanwhile, bool general) {
        game->Projectiles().Clear();
        game->UseGeneralShotDraw(general);
        std::vector<cProjectile*> shots;
        for (int k = 0; k < 96; ++k) shots.push_back(&Shot(k, k % 5 != 3, zs[k % 12]));
        game->MarkPresentItemsAndShots();
        game->SettleShotPresence();
        D3DFillSurface(&Screen.BackBuffer, 0x00010203u);
        std::vector<std::vector<std::uint32_t>> afterEachPass;
        for (int pass = 0; pass < ZPassOrder::kPasses; ++pass) {
            game->DrawProjectiles(pass, 1);
            afterEachPass.push_back(Pixels());
            if (pass != 2) continue;
            switch (meanwhile) {
                case Meanwhile::Nothing:
                    break;
                case Meanwhile::RemoveOnScreen:
                    // Of pass 3 and of pass 7, both still to be drawn.
                    EXPECT_TRUE(game->RemoveProjectile(shots[1]->Id()));
                    EXPECT_TRUE(game->RemoveProjectile(shots[14]->Id()));
                    break;
                case Meanwhile::AddOnScreen:
                    for (int k = 96; k < 100; ++k) Shot(k, true, zs[k % 12]);
                    game->MarkPresentItemsAndShots();
                    game->SettleShotPresence();
                    break;
                case Meanwhile::MarkAfterMoving:
                    // Every other shot off screen comes onto it, every seventh on it leaves.
                    for (int k = 0; k < 96; ++k) {
                        cProjectile& shot = *shots[static_cast<std::size_t>(k)];
                        const bool off = k % 5 == 3;
                        if (off && k % 2 == 0)
                            shot.m_dY = kView + 120;
                        else if (!off && k % 7 == 0)
                            shot.m_dY = kView + 600;
                        shot.m_dBottom = shot.m_dY + 15;
                    }
                    game->MarkPresentItemsAndShots();
                    game->SettleShotPresence();
                    break;
            }
        }
        game->UseGeneralShotDraw(false);
        return afterEachPass;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto general = draw(c.meanwhile, true);
        const auto gathered = draw(c.meanwhile, false);
        ASSERT_EQ(gathered.size(), general.size());
        for (std::size_t pass = 0; pass < general.size(); ++pass) {
            SCOPED_TRACE("after pass " + std::to_string(pass));
            EXPECT_TRUE(gathered[pass] == general[pass]);
            // Every pass draws something.
            if (pass > 0) {
                EXPECT_FALSE(general[pass] == general[pass - 1]);
            }
        }
    }
}

}  // namespace
