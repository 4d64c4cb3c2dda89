// A shot or a sword of the running stage. A shot flies by itself with its own velocity, its
// acceleration, its range and its time, may aim or home (homing.h) and ends on blocks, at the
// edge of its area or when spent in the hit pass; a sword follows its owner frame by frame
// and ends with its last frame.
//
// Projectiles live in place in the game scene's projectile list, and only there: the list
// element is what joins its group's shot list and its target's homing list, so a projectile
// is never copied. Its destructor leaves its target's homing list; an actor that dies or is
// removed lets go of the projectiles homing on it, so neither keeps a pointer to the other
// once one is gone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/checked_list.h"
#include "base/prefetch_ahead.h"
#include "data/flows/move_shot_records.h"
#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"
#include "stage/actors/serial_index.h"

struct DDSURFACEDATA;
struct SpawnInfo;

// The command types that make projectiles.
inline constexpr int kCmdShot = 11;
inline constexpr int kCmdSword = 12;

class cProjectile final : public cGameObject {
public:
    cProjectile() = default;
    // A projectile made for a shot record starts with its parameters as a copy of it, so that
    // no default record is built only to be overwritten: a volley makes thousands a tick. The
    // Init without a record completes it.
    explicit cProjectile(const cEdShot& shot) : m_Shot(shot) {}
    cProjectile(const cProjectile&) = delete;
    cProjectile& operator=(const cProjectile&) = delete;
    ~cProjectile() override;

    using cGameObject::Init;
    // A new shot (type kCmdShot) or sword (kCmdSword) of the firer from the shot record and
    // the spawn description: size, boxes, position, velocity, acceleration, range and time.
    // The firer's target is remembered but not joined: SetHomingTarget does that once the
    // projectile has its place in the scene's list.
    void Init(int serial, cActorBase& firer, int type, const cEdShot& shot, const SpawnInfo& spawn);
    // The same from the record the projectile already holds (made with it, or set by the
    // Init above, which runs this).
    void Init(int serial, cActorBase& firer, int type, const SpawnInfo& spawn);
    // One tick: 1 when it is over and must be removed.
    int Update();
    // The motion of a tick along each axis (velocity plus acceleration, the speed limit,
    // the map's edges). Always 0.
    int StepX();
    int StepY();
    // Keeps the box inside the map horizontally: 3 when clamped, else 0.
    int ClampStageX();
    // 1 when the box touches a block that is solid for its group.
    int HitsBlock();
    // The projectile onto the target; hold keeps the shot's animation still.
    void Draw(DDSURFACEDATA* target, int hold);
    // A sword's tick: follows its owner, advances its frames; 1 when over. A sword that stays
    // put keeps its edges, box and cells as they stand, unless `placeAlways` asks for the clamps
    // that would find them so (the general path, against which the other is tested).
    int UpdateSword(bool placeAlways = false);
    // Whether a sword placed at (x, y) in this tick is where it stands, inside the map, in the
    // frame it was in: its clamps would then change nothing.
    bool SwordStaysPut(double x, double y) const;
    // The acceleration fields along (vx, vy) at the projectile's acceleration.
    void AimAccel(double vx, double vy);

    // Homes on `target` from now on (null: on nothing): joins its homing list, once.
    void SetHomingTarget(cActorBase* target);
    // Leaves its target's homing list and forgets the target.
    void ReleaseTarget();

    // The hit box's offsets and sizes follow the giant size.
    void ScaleHitBoxes(int scale) override { m_HitBox.Scale(scale); }
    // A shot grows around its middle: half the growth of the box goes up.
    void AdjustForScale(int newScale, int oldScale) override {
        if (newScale == oldScale) return;
        m_dY -= WrapMul(newScale - oldScale, m_nBaseBoxH >> 1);
        ClampY(2);
    }
    // The hit box follows the position. Vertically it is written only when it moved to another
    // dot: a falling volley's walk then writes back the box's line only for the shots that
    // did, and StepY pays for the compares with the second hold it no longer makes.
    // Horizontally nothing pays for them, and a shot that flies sideways is stored as it
    // moves. SetPos, MoveTo and the centre operations stay the root's, which ignore a
    // projectile.
    void UpdateHitBoxX() override { m_HitBox.FollowX(m_dX); }
    void UpdateHitBoxY() override { m_HitBox.FollowDotYIfChanged(plat::TruncToInt(m_dY)); }

    // What a shot's tick reads and writes follows the root's motion and place (game_object.h)
    // without a gap, up to its hit box: three cache lines, and the shots' list puts the first
    // of them at the start of a line (ArenaLineStart below), so that a tick of a shot that
    // flies straight touches those three lines of it and no other. A volley of a hundred
    // thousand shots is walked a few times a tick, and the cost of a walk is the memory it
    // touches. The counters and switches are as narrow as their values allow, to fit. What
    // only a sword, a homing shot, the draw or a hit reads lies after the box.
    std::int32_t m_nRangeTicks = 0;
    std::int32_t m_nLifeTicks = 0;
    // Shot: ticks since its homing started counting; sword: ticks in the current frame.
    std::int32_t m_nTick = 0;
    // What the draw reads of the parameters, copied from them by Init: a volley draws hundreds
    // of thousands of shots a frame, and the parameters lie on lines that nothing else of the
    // draw reads. Nothing changes them after Init.
    std::int8_t m_bInvisible = 0;
    std::int8_t m_nGiant = 1;  // 1 to 10
    std::int8_t m_nZ = 0;
    // 1 a shot, 0 a sword. A shot that hits is spent unless it pierces; a sword stays. Only
    // shots leave by their area.
    std::int8_t m_bIsShot = 0;
    // 1 while the shot accelerates: only then are the root's move velocities its acceleration
    // per axis, and only then does its tick read them.
    std::int8_t m_bAccel = 0;
    // The scene's shot list it joined (-1: none), so that it leaves the list it joined even
    // when its group is changed afterwards; the projectiles' pass notes the bounds of each
    // list's boxes.
    std::int8_t m_nShotList = -1;
    // The switches of the shot parameters that every tick reads, copied likewise: the
    // parameters themselves lie far out. The homing kind is the parameters' own
    // (m_Shot.nHomingKind) in every tick; a shot stopped by its range turns both straight.
    std::int8_t m_nHomingKind = 0;
    std::int8_t m_bLifeLimit = 0;
    std::int8_t m_bRangeLimit = 0;
    std::int8_t m_bStopAtRange = 0;
    std::int8_t m_nShotBlockMode = 0;
    // Its own velocity, to which the auto-scroll part is added every tick.
    double m_dOwnVX = 0;
    double m_dOwnVY = 0;
    // The box that hits actors, which the hit pass reads of every shot in every tick (with
    // the root's on-screen flag), and nothing else of the shots that meet no one. Its scale-1
    // sizes, last in it, lie past the tick's lines.
    HitBoxSet m_HitBox;

    // What a homing shot's tick reads besides.
    std::int32_t m_bHomingDone = 0;
    std::int32_t m_nHomingStart = 0;
    std::int32_t m_nHomingEnd = 0;
    // Its place in the target's homing list (-1: not there), so that it leaves the list at
    // once however many shots home on the target. The list's order is nobody's concern: the
    // one who reads it lets every shot in it go.
    std::int32_t m_nHomingSlot = -1;
    // Speed per tick of aiming and homing.
    double m_dHomingSpeed = 0;
    double m_dWavePhase = 0;
    double m_dWaveSpare = 0;
    double m_dWaveSin = 0;
    double m_dWaveCos = 0;
    // Acceleration per tick; the acceleration fields of the root hold it per axis.
    double m_dAccel = 0;
    // The actor it homes on (homing kinds 3 and 6), null otherwise or once that actor died
    // or went. Set only through SetHomingTarget, so that the actor lists it.
    cActorBase* m_pTarget = nullptr;
    // Its own copy of the shot parameters.
    cEdShot m_Shot;
    // The serial of the actor that fired or swings it, and a sword's owner as last found.
    std::int32_t m_nOwnerSerial = 0;
    std::int32_t m_nSwordFrame = 0;
    HeldSerial m_HeldOwner;
    // The actors it has hit and will not hit again, by id: one may be gone before the
    // projectile is.
    CheckedList<ObjectId> m_listHit;
    // Its place in the shot list it joined, so that it leaves that list at once however long
    // the list is. Whoever takes it out of that list destroys it too.
    CheckedList<cProjectile*>::iterator m_itShotList{};
};

// The bytes of a shot that its tick reads: from the root's velocities to the hit box's current
// sizes. (offsetof of a class with virtual members is an extension GCC and clang both give.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline constexpr std::size_t kShotTickFirst = offsetof(cProjectile, m_dVX);
inline constexpr std::size_t kShotTickEnd =
    offsetof(cProjectile, m_HitBox) + offsetof(HitBoxSet, nBaseOffsetX);
inline constexpr std::size_t kShotTickLines = 3;
static_assert(kShotTickEnd - kShotTickFirst <= kShotTickLines * kCacheLineBytes,
              "a shot's tick reads three lines");
namespace shot_tick_layout {
constexpr bool Inside(std::size_t at, std::size_t size) {
    return at >= kShotTickFirst && at + size <= kShotTickEnd;
}
// Every member a straight shot's tick reads or writes (RunProjectiles, Update, StepX, StepY,
// HitsBlock, the presence marks).
#define K4_SHOT_TICK_READS(member) \
    static_assert(Inside(offsetof(cProjectile, member), sizeof(cProjectile::member)), #member)
K4_SHOT_TICK_READS(m_dVX);
K4_SHOT_TICK_READS(m_dVY);
K4_SHOT_TICK_READS(m_nOperator);
K4_SHOT_TICK_READS(m_nGroup);
K4_SHOT_TICK_READS(m_nCellLeft);
K4_SHOT_TICK_READS(m_nCellTop);
K4_SHOT_TICK_READS(m_nCellRight);
K4_SHOT_TICK_READS(m_nCellBottom);
K4_SHOT_TICK_READS(m_bFacingRight);
K4_SHOT_TICK_READS(m_bScrollSync);
K4_SHOT_TICK_READS(m_nBoxW);
K4_SHOT_TICK_READS(m_nBoxH);
K4_SHOT_TICK_READS(m_bFlying);
K4_SHOT_TICK_READS(m_dX);
K4_SHOT_TICK_READS(m_dY);
K4_SHOT_TICK_READS(m_dRight);
K4_SHOT_TICK_READS(m_dBottom);
K4_SHOT_TICK_READS(m_bPresent);
K4_SHOT_TICK_READS(m_bOnScreen);
K4_SHOT_TICK_READS(m_nRangeTicks);
K4_SHOT_TICK_READS(m_nLifeTicks);
K4_SHOT_TICK_READS(m_bIsShot);
K4_SHOT_TICK_READS(m_bAccel);
K4_SHOT_TICK_READS(m_nShotList);
K4_SHOT_TICK_READS(m_nHomingKind);
K4_SHOT_TICK_READS(m_bLifeLimit);
K4_SHOT_TICK_READS(m_bRangeLimit);
K4_SHOT_TICK_READS(m_bStopAtRange);
K4_SHOT_TICK_READS(m_nShotBlockMode);
K4_SHOT_TICK_READS(m_dOwnVX);
K4_SHOT_TICK_READS(m_dOwnVY);
K4_SHOT_TICK_READS(m_HitBox.dLeft);
K4_SHOT_TICK_READS(m_HitBox.dTop);
K4_SHOT_TICK_READS(m_HitBox.dRight);
K4_SHOT_TICK_READS(m_HitBox.dBottom);
K4_SHOT_TICK_READS(m_HitBox.nOffsetX);
K4_SHOT_TICK_READS(m_HitBox.nOffsetY);
K4_SHOT_TICK_READS(m_HitBox.nWidth);
K4_SHOT_TICK_READS(m_HitBox.nHeight);
#undef K4_SHOT_TICK_READS
}  // namespace shot_tick_layout
#pragma GCC diagnostic pop

// The shots' list puts the first byte of the tick's lines at the start of a line.
template <>
struct ArenaLineStart<cProjectile> {
    static constexpr std::size_t value = kShotTickFirst;
};

// The number of frames of the sword type (0 for a type outside the database's table).
int SwordFrameCount(int swordType);
