// The long walks of a tick over the projectiles stop at their exit point when the game thread
// has been told to end (the close's forced exit): a close in a frame of a million shots then
// ends the thread within a few dozen shots, instead of after the rest of the frame. Each walk
// runs on a thread of the runtime that is terminated before the walk begins; a walk with no
// exit point would run to its end and return.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>

#include "data/project/stage_record.h"
#include "platform/os/threads.h"
#include "scene/scene_fixture.h"
#include "stage/actors/stage_objects.h"
#include "stage/files/post_load_tables.h"
#include "stage/play/stage_state.h"

namespace {

constexpr int kShots = 1000;
constexpr int kShotGroups = 2;

struct Walk {
    const char* name;
    std::function<void(cGameScene&)> run;
};

void PrintTo(const Walk& walk, std::ostream* os) {
    *os << walk.name;
}

std::atomic<bool> go{false};
std::atomic<bool> returned{false};
const Walk* walking = nullptr;
cGameScene* scene = nullptr;

// Waits for the terminate, then walks.
unsigned WalkAfterTheTerminate(void*) {
    while (!go) {
    }
    walking->run(*scene);
    returned = true;
    return 0;
}

class LongWalkExit : public ::testing::TestWithParam<Walk>, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        scene = OpenGameScene();
        ASSERT_NE(scene, nullptr);
        EdStageWork.SetGameSpeed(10);
        EdStageWork.nHitFrequency = 0;
        EdStageWork.bActorMeet = 0;
        scene->GroupLists().Clear();
        scene->GroupLists().resize(kActorGroupCount);
        scene->ShotGroupLists().Clear();
        scene->ShotGroupLists().resize(kActorGroupCount);
        scene->SetTick(1);
        scene->Projectiles().Clear();
        BuildHitTicks(scene->HitTicks(), 10, 0);
        Stage.Player.Reset(1);
        Stage.CharaList.Clear();
        // Shots of two groups over one another, breaking on contact, and a character of each
        // group among them: every pass of the hit pass has pairs to walk.
        for (int group = 0; group < kShotGroups; ++group) {
            cCharaActor& chara = Stage.CharaList.Add();
            chara.m_nGroup = group;
            chara.m_nOperator = 1;
            chara.m_bPresent = 1;
            chara.m_bOnScreen = 1;
            chara.m_nHp = chara.m_Chara.nMaxHp = 10;
            chara.m_ShotBox = chara.m_BodyBox = HitBoxSet{100, 100, 131, 131};
            chara.m_dX = chara.m_dY = 100;
            chara.m_dRight = chara.m_dBottom = 131;
            scene->GroupLists()[group].push_back(&chara);
        }
        for (int i = 0; i < kShots; ++i) {
            cProjectile& shot = scene->Projectiles().Add();
            const int group = i % kShotGroups;
            shot.m_nGroup = group;
            shot.m_bIsShot = 1;
            shot.m_bOnScreen = 1;
            shot.m_dVX = 1;
            shot.m_Shot.nSide = static_cast<std::int8_t>(group);
            shot.m_Shot.bClash = 1;
            shot.m_HitBox = HitBoxSet{100, 100, 115, 115};
            shot.m_dX = shot.m_dY = 100;
            shot.m_dRight = shot.m_dBottom = 115;
            scene->AddProjectile(shot);
        }
    }
    // What the walks change of the shots: their places and fall, and their number.
    static double ShotsState() {
        double sum = 0;
        for (const cProjectile& shot : scene->Projectiles())
            sum += shot.m_dX + shot.m_dY + shot.m_dVY;
        return sum;
    }
    void TearDown() override {
        Stage.CharaList.Clear();
        Stage.Player.Clear();
        TearDownWorld();
    }
};

TEST_P(LongWalkExit, StopsAtItsExitPointOnceTheThreadIsToldToEnd) {
    const Walk& walk = GetParam();
    go = false;
    returned = false;
    walking = &walk;
    plat::HANDLE thread = plat::BeginThread(WalkAfterTheTerminate, nullptr, nullptr);
    ASSERT_TRUE(thread);
    plat::TerminateThread(thread, 0);
    go = true;
    EXPECT_EQ(plat::WaitForSingleObject(thread, 10000), plat::WAIT_OBJECT_0);
    plat::CloseHandle(thread);
    EXPECT_FALSE(returned) << walk.name << " ran to its end";
    // Nothing the walk does to the shots was done: none moved or fell, none broke.
    const double before = ShotsState();
    EXPECT_EQ(before, kShots * 200.0);

    // The same walk on a thread told nothing runs to its end and does its work.
    walk.run(*scene);
    EXPECT_NE(ShotsState(), before);
}

const Walk kWalks[] = {
    {"RunProjectiles", [](cGameScene& s) { s.RunProjectiles(); }},
    {"ResolveHits", [](cGameScene& s) { s.ResolveHits(); }},
};

INSTANTIATE_TEST_SUITE_P(Walks, LongWalkExit, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
