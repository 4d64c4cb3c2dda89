// The shots' presence marks, noted by the presence pass and written by the projectiles' walk
// (or by whatever reads them first), against the presence pass writing them itself: the same
// marks on every shot, whatever happens between the two.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stage/play/actor_services.h"
#include "stage/projectile_world.h"

namespace {

using ShotPresenceTest = ProjectileWorld;

// What happens between the presence pass and the projectiles' walk.
enum class Between {
    Nothing,
    FireMore,         // new shots, made after the pass: they keep the marks they were made with
    RemoveSome,       // gaps in the list
    ScrollTheView,    // the marks are those of the view at the pass
    DestroyOnScreen,  // a command that ends the shots the pass found on screen
    DrawFirst,        // the draw reads the marks before any walk (a tick that ended early)
};

struct Mark {
    std::int32_t serial;  // counted from the run's first shot
    std::int32_t present;
    std::int32_t onScreen;
    double x;
    bool operator==(const Mark&) const = default;
};

TEST_F(ShotPresenceTest, TheMarksWrittenLateAreThoseOfThePassItself) {
    struct Case {
        const char* name;
        Between between;
    };
    const Case cases[] = {
        {"nothing in between", Between::Nothing},
        {"shots fired in between", Between::FireMore},
        {"shots removed in between", Between::RemoveSome},
        {"the view scrolled in between", Between::ScrollTheView},
        {"the shots on screen destroyed in between", Between::DestroyOnScreen},
        {"the draw first", Between::DrawFirst},
    };
    // The second pass's view spans map dots 360..999 across: shots on both sides of each edge,
    // moving 2 dots a tick either way, so that some cross it in the tick's step and a mark taken
    // after the move would differ; and some far from it.
    std::vector<double> places{200, 600, 1300};
    std::vector<double> speeds{0, 0, 0};
    for (double from : {330.0, 960.0}) {
        for (double x = from; x < from + 70; x += 1.5) {
            places.push_back(x);
            speeds.push_back(places.size() % 2 ? 20 : -20);
        }
    }
    auto play = [&](Between between, bool general) {
        game->Projectiles().Clear();
        game->ShotGroupLists().Clear();
        game->ShotGroupLists().resize(kActorGroupCount);
        game->ScrollX().m_dPos = kView;
        game->UseGeneralShotPresence(general);
        // Not the first tick of a frame: no shot leaves by its area.
        game->SetTick(2);
        const std::int32_t firstSerial = game->ShotSerial();
        for (std::size_t i = 0; i < places.size(); ++i)
            Fire(Stage.Player[0], Record(), Spawn(places[i], 400, speeds[i], 0));
        // A first tick, so that every shot has marks from an earlier pass to keep or lose.
        game->MarkPresentItemsAndShots();
        game->RunProjectiles();
        game->ScrollX().m_dPos = kView + 40;
        game->MarkPresentItemsAndShots();
        switch (between) {
            case Between::Nothing:
                break;
            case Between::FireMore:
                Fire(Stage.Player[0], Record(), Spawn(600, 400, 0, 0));
                Fire(Stage.Player[0], Record(), Spawn(100, 400, 0, 0));
                break;
            case Between::RemoveSome: {
                const std::vector<ObjectId> ids = game->Projectiles().IdsInOrder();
                game->RemoveProjectile(ids[1]);
                game->RemoveProjectile(ids[4]);
                break;
            }
            case Between::ScrollTheView:
                game->ScrollX().m_dPos = kView - 200;
                break;
            case Between::DestroyOnScreen:
                DestroyGroupShots(0, 0);
                break;
            case Between::DrawFirst:
                game->DrawProjectiles(-1, 0);
                break;
        }
        // The draw is where the marks are read: they are taken right after it.
        if (between != Between::DrawFirst) game->RunProjectiles();
        std::vector<Mark> marks;
        for (const cProjectile& shot : game->Projectiles())
            marks.push_back({shot.m_nSerial - firstSerial, shot.m_bPresent, shot.m_bOnScreen, shot.m_dX});
        game->UseGeneralShotPresence(false);
        return marks;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Mark> general = play(c.between, true);
        const std::vector<Mark> late = play(c.between, false);
        EXPECT_EQ(late, general);
        // The case shows something: shots on screen and off it (once those on screen are
        // destroyed, some shots gone and some left).
        int on = 0;
        for (const Mark& m : general) on += m.onScreen;
        if (c.between == Between::DestroyOnScreen) {
            EXPECT_GT(general.size(), 0u);
            EXPECT_LT(general.size(), places.size());
        } else {
            EXPECT_GT(on, 0);
            EXPECT_LT(on, static_cast<int>(general.size()));
        }
    }
}

}  // namespace
