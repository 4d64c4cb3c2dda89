// A shot record over hostile bytes: the first byte chooses the world (which way the firer
// faces, whether it has a target, the thunder-spacing setting, where the view stands, and
// whether the live objects' budget is lowered to room for a few objects), the rest is the
// body of the record as a command stores it. Every position function is asked for every
// direction with the record as it is; then the shot command fires the volley and its shots
// fly for a few frames. Whatever the record holds, the volley is made and flown without a
// crash and without arithmetic that leaves its type. Under the lowered budget the volley is
// fired whole, however many objects it asks for: it stops at the first one past the budget,
// with one memory-error box.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "data/flows/command_record.h"
#include "data/flows/move_shot_records.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "flow/flow_instance.h"
#include "flow/shot_commands.h"
#include "platform/os/clock.h"
#include "platform/seams/seams.h"
#include "platform/ui/message_box.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/live_object_budget.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_map.h"
#include "stage/play/engine_globals.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"
#include "stage/projectiles/formation.h"
#include "stage/projectiles/projectile.h"

namespace {

constexpr int kDirections[] = {2, 3, 6, 7, 8, 9, 10, 11};
constexpr int kTicksPerFrame = 10;
constexpr int kFramesFlown = 3;
// A volley of more objects than this is cut down to its first rows and columns: the counts
// of a record may ask for millions, which costs time and memory and finds nothing the first
// few do not (the position functions see the full counts).
constexpr long kMaxVolley = 2048;
// The room a lowered budget leaves: 1 to 64 objects by the choice byte's high bits.
constexpr unsigned kBudgetRun = 16;

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

// A 32 × 32 actor (box and sprite) at map dots (x, y).
void Shape(cActorBase& a, int serial, int op, int group, double x, double y, int facing) {
    a.Init(serial, op, group, 0, nullptr, 0, 0, 0, 32, 32, 32, 32, facing, 0, 0);
    a.m_dX = x;
    a.m_dY = y;
    a.m_dRight = x + 31;
    a.m_dBottom = y + 31;
    a.m_bPresent = 1;
    a.m_bOnScreen = 1;
    a.UpdateScreenRect();
}

void Axis(ScrollAxis& a, int extent, double pos) {
    a.m_dPos = pos;
    a.m_nMargin = 10;
    a.m_nLow = a.m_nAreaLow = 320;
    a.m_nHigh = a.m_nAreaHigh = extent - 320;
    a.m_nExtent = extent;
    a.m_dAutoSpeed = 0;
    a.m_bAtLimit = 0;
}

// A stage of 40 × 20 empty blocks with its lists, a hero and a computer character to fire,
// once per process.
struct World {
    std::unique_ptr<cGameScene> scene;
    cEdCommand command;
    cCommandInstance cmd;

    World() {
        plat::Seams seams;
        seams.headless = true;
        plat::SetSeams(seams);
        plat::UseVirtualClock(0x00010000);
        ResetEngineGlobals();
        scene = std::make_unique<cGameScene>();
        lpGame = scene.get();
        command.nCmdType = kCmdShot;
        cmd.m_pCmd = &command;
        if (!Stage.BlockMap.Build(40, 20)) Fail("no block map");
    }

    cCharaActor& Reset(unsigned choice) {
        cGameScene& game = *scene;
        game.Projectiles().Clear();
        Stage.CharaList.Clear();
        Stage.Player.Clear();
        EdStageWork.dGravity = 0.4;
        EdStageWork.SetGameSpeed(10);
        EdSystem.bCompat214 = 0;
        EdSystem.bCompat555 = (choice & 4) ? 1 : 0;
        // The view at the stage's first block, or scrolled to its far end.
        const double view = (choice & 8) ? 1000 : 320;
        Axis(game.ScrollX(), (40 + 20) * 32, view);
        Axis(game.ScrollY(), (20 + 20) * 32, view);
        SetGeometryAxes(&game.ScrollX(), &game.ScrollY());
        game.GroupLists().Clear();
        game.GroupLists().resize(kActorGroupCount);
        game.ShotGroupLists().Clear();
        game.ShotGroupLists().resize(kActorGroupCount);
        game.SetTick(1);
        Stage.Player.Reset(1);
        Shape(Stage.Player[0], 0, 0, 0, 900, 640, 0);
        game.GroupLists()[0].push_back(&Stage.Player[0]);
        cCharaActor& firer = Stage.CharaList.Add();
        Shape(firer, 5, 1, 1, 640, 640, (choice & 1) ? 1 : 0);
        game.GroupLists()[1].push_back(&firer);
        firer.m_pTarget = (choice & 2) ? &Stage.Player[0] : nullptr;
        plat::ClearShownBoxes();
        return firer;
    }
};

// Every position function for every direction, with the counts and parameters as they are.
void PlaceEverywhere(cCharaActor& firer, const cEdShot& shot) {
    for (int direction : kDirections) {
        for (int angle : {0, static_cast<int>(shot.nAngleOffset)}) {
            SpawnInfo spawn;
            spawn.nWidth = spawn.nHeight = 16;
            spawn.dSpeed = shot.nSpeed * 0.1;
            spawn.nDirection = direction;
            spawn.nAngle = angle;
            spawn.nOffsetX = shot.SpawnOffsetX(0, firer.m_bFacingRight);
            spawn.nOffsetY = shot.SpawnOffsetY(0, firer.m_bFacingRight);
            SpawnInfo s = spawn;
            PlaceRowA(s, firer, shot);
            s = spawn;
            PlaceRowAAngled(s, firer, shot);
            s = spawn;
            PlaceStackB(s, firer, shot);
            s = spawn;
            PlaceStackBAngled(s, firer, shot);
            s = spawn;
            PlaceFan(s, firer, shot);
            s = spawn;
            PlaceFanAngled(s, firer, shot);
            s = spawn;
            PlaceThunder(s, firer, shot);
            s = spawn;
            PlaceThunderAngled(s, firer, shot);
            s = spawn;
            PlaceCentre(s, firer);
        }
    }
}

// The volley's size as the command would make it.
long VolleySize(const cEdShot& shot) {
    const long passes = shot.nClonesPerCount + 1L;
    const long count = shot.nCount > 0 ? shot.nCount : 0;
    const long columns =
        shot.nFormation == 3 && shot.nFormationParam[1] > 0 ? shot.nFormationParam[1] : 1;
    return (passes > 0 ? passes : 0) * count * columns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 2) return 0;
    const unsigned choice = data[0];
    RecordReader reader(std::vector<std::uint8_t>(data + 1, data + size), kCurrentDataVersion);
    cEdShot shot;
    shot.Load(reader);

    cCharaActor& firer = world.Reset(choice);
    PlaceEverywhere(firer, shot);

    cGameScene& game = *world.scene;
    const bool budgetRun = (choice & kBudgetRun) != 0;
    long room = 0;
    if (budgetRun) {
        room = 1 + static_cast<long>(choice >> 5) * 9;
        SetLiveObjectBudget(LiveObjectsWeight() + room * LiveObjectBytes(LiveKind::Projectile));
    } else if (VolleySize(shot) > kMaxVolley) {
        shot.nFormationParam[1] = static_cast<std::int16_t>(shot.nFormationParam[1] % 16);
        shot.nClonesPerCount = static_cast<std::int8_t>(shot.nClonesPerCount % 4);
        if (VolleySize(shot) > kMaxVolley) shot.nCount = 8;
    }
    FireShot(game.Projectiles(), firer, world.cmd, shot);
    SetLiveObjectBudget(kLiveObjectBudgetBytes);
    long made = 0;
    for (const cProjectile& p : game.Projectiles()) made += p.m_bIsShot ? 1 : 0;
    if (made > VolleySize(shot)) Fail("more shots than the volley holds");
    if (budgetRun) {
        const std::size_t boxes = plat::ShownBoxes().size();
        if (made > room) Fail("more shots than the budget holds");
        if (boxes > 1) Fail("more than one memory-error box for one volley");
        if (boxes == 1 && made != room) Fail("a memory-error box with room left");
    }
    for (int frame = 0; frame < kFramesFlown; ++frame) {
        for (int tick = 1; tick <= kTicksPerFrame; ++tick) {
            game.SetTick(tick);
            game.RunProjectiles();
        }
    }
    game.Projectiles().Clear();
    return 0;
}
