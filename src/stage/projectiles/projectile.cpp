#include "stage/projectiles/projectile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "base/store_changed.h"
#include "data/database/database.h"
#include "data/player/system_ini.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface_tables.h"
#include "platform/os/trunc.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/slot_list.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_map.h"
#include "stage/play/game_scene.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"
#include "stage/presentation/graphic_source.h"
#include "stage/projectiles/formation.h"
#include "stage/projectiles/homing.h"

namespace {

// The shot sheet's animation: a sword cycles three cells of 7 steps and ends; a shot
// alternates two cells of 8 steps for ever.
const ANIMSTEPDEF kSwordSteps[] = {{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {-4, 0, 0}};
const ANIMSTEPDEF kShotSteps[] = {{0, 8, 0}, {1, 8, 0}, {-2, 0, 0}};
const ANIMSTEPDEF* const kProjectileSteps[] = {kSwordSteps, kShotSteps, nullptr};

// A shot's cell and box.
constexpr int kShotDots = 16;
// Sword frame attach kinds.
constexpr int kAttachFront = 0;
constexpr int kAttachBehind = 1;
constexpr int kAttachAbove = 2;
constexpr int kAttachBelow = 3;
// Shot sheets: the sheet of a facing is the standard surface 20 + facing.
constexpr int kShotSheetFirst = 20;
constexpr int kShotSheetColumns = 30;

const GameSpeedConstants& Speed() {
    return EdStageWork.speed;
}

// x / b, 0 while no tick runs.
double PerTick(double v) {
    const double b = Speed().dSubSteps;
    return b > 0 ? v / b : 0.0;
}

cEdSwordType& SwordType(int type) {
    return EdDatabase.vecSwordType[type];
}

// Whether stretched draws use the second copy of a surface: always, except on the DirectDraw
// back end with its video-memory stretch.
bool StretchUsesCopy() {
    return !(Screen.lpDDCon && !Screen.lpDTCon && SystemIni.DD_VideoStretch);
}

// The cells sampled along one side of a box: from `start` every 32 dots, the last at the far
// edge; limited to the map, so that a box of damaged size costs no more than the map.
template <class F>
bool SampleSide(double start, std::int32_t size, double mapEnd, F&& test) {
    const double last = start + size - 1;
    double from = start < 0 ? 0.0 : start;
    const double to = last > mapEnd - 1 ? mapEnd - 1 : last;
    if (size <= kBlockDots) {
        // The two ends only.
        return test(start) || test(last);
    }
    for (double v = from; v < to; v += kBlockDots)
        if (test(v)) return true;
    return test(to);
}

// Puts a box of `size` dots back inside the map's `extent` on one axis, as the clamps of the
// root do at their map edges (mode 2): a place before the map, or not a number after damaged
// speeds, becomes 0; one whose far edge reaches the end or beyond, end − size.
bool HoldInMap(double& pos, std::int32_t size, std::int32_t extent) {
    if (!(pos >= 0)) {
        pos = 0;
        return true;
    }
    if (pos + size - 1 >= extent) {
        pos = static_cast<double>(extent) - size;
        return true;
    }
    return false;
}

// Whether a box wider than a block touches a block that is solid for its group: sampled on a
// grid of 32 dots with the last samples at the far edges. Apart from the corner test of the
// common 16-dot shot, which then needs none of this.
[[gnu::noinline]] bool WideBoxHitsBlock(const cProjectile& p) {
    auto solid = [&p](double x, double y) {
        return Stage.BlockMap.HitTypeAt(x, y, p.m_nGroup) != 0;
    };
    const double mapW = GeomAxisX().m_nExtent;
    const double mapH = GeomAxisY().m_nExtent;
    return SampleSide(p.m_dX, p.m_nBoxW, mapW, [&](double x) {
        return SampleSide(p.m_dY, p.m_nBoxH, mapH, [&](double y) { return solid(x, y); });
    });
}

// The shot's place in its target's homing list.
std::int32_t& HomingSlotOf(cProjectile* shot) {
    return shot->m_nHomingSlot;
}

}  // namespace

int SwordFrameCount(int swordType) {
    if (swordType < 0 || swordType >= static_cast<int>(EdDatabase.vecSwordType.size())) return 0;
    return static_cast<int>(EdDatabase.vecSwordType[swordType].vecFrame.size());
}

cProjectile::~cProjectile() {
    ReleaseTarget();
}

void cProjectile::SetHomingTarget(cActorBase* target) {
    if (target == m_pTarget) {
        if (!target) return;
    } else {
        ReleaseTarget();
    }
    m_pTarget = target;
    if (!target) return;
    JoinSlotList(target->m_vecHomingShots, this, HomingSlotOf);
}

void cProjectile::ReleaseTarget() {
    if (!m_pTarget) return;
    cActorBase* target = m_pTarget;
    LeaveSlotList(target->m_vecHomingShots, this, HomingSlotOf,
                  [target](cProjectile* other) { return other->m_pTarget == target; });
    m_pTarget = nullptr;
}

void cProjectile::Init(int serial, cActorBase& firer, int type, const cEdShot& shot,
                       const SpawnInfo& spawn) {
    m_Shot = shot;
    Init(serial, firer, type, spawn);
}

void cProjectile::Init(int serial, cActorBase& firer, int type, const SpawnInfo& spawn) {
    // The record as given: its size and side are changed in place below, after their reads.
    const cEdShot& shot = m_Shot;
    const double b = Speed().dSubSteps;
    const std::int32_t g = GiantScale(shot.nGiant);
    m_Shot.nGiant = static_cast<std::int8_t>(g);
    m_nHomingKind = shot.nHomingKind;
    m_bLifeLimit = shot.bLifeLimit;
    m_bRangeLimit = shot.bRangeLimit;
    m_bStopAtRange = shot.bStopAtRange;
    m_nShotBlockMode = shot.nBlockMode;
    m_bInvisible = shot.bInvisible;
    m_nGiant = static_cast<std::int8_t>(g);
    m_nZ = shot.nZ;

    const std::int32_t facing = spawn.dVX > 0 ? 1 : (spawn.dVX == 0 ? firer.m_bFacingRight : 0);
    const bool sword = type == kCmdSword;
    std::int32_t w = kShotDots;
    std::int32_t h = kShotDots;
    if (sword) {
        const cEdSwordFrame& frame = SwordType(shot.nHomingKind).vecFrame[0];
        w = frame.nCutWidth;
        h = frame.nCutHeight;
    }
    m_bIsShot = sword ? 0 : 1;
    m_nOwnerSerial = firer.m_nSerial;

    cGameObject::Init(serial, firer.m_nOperator, shot.nSide, shot.nGraphic, kProjectileSteps,
                      sword ? 0 : 1, 0, 0, w, h, w, h, facing, 1, spawn.nClone);
    if (m_Shot.bUserSide) {
        m_Shot.nSide = static_cast<std::int8_t>(firer.m_nGroup);
        m_nGroup = firer.m_nGroup;
    }

    if (sword) {
        m_HitBox.nOffsetX = m_HitBox.nBaseOffsetX = 0;
        m_HitBox.nOffsetY = m_HitBox.nBaseOffsetY = 0;
        m_HitBox.nWidth = m_HitBox.nBaseWidth = w;
        m_HitBox.nHeight = m_HitBox.nBaseHeight = h;
    } else {
        const bool player = firer.m_nOperator == 0;
        const std::int32_t bw = player ? EdStageWork.nHeroShotRangeW : EdStageWork.nCharaShotRangeW;
        const std::int32_t bh = player ? EdStageWork.nHeroShotRangeH : EdStageWork.nCharaShotRangeH;
        m_HitBox.nOffsetX = m_HitBox.nBaseOffsetX = Wrap32(8 - (std::int64_t{bw} >> 1));
        m_HitBox.nOffsetY = m_HitBox.nBaseOffsetY = Wrap32(8 - (std::int64_t{bh} >> 1));
        m_HitBox.nWidth = m_HitBox.nBaseWidth = bw;
        m_HitBox.nHeight = m_HitBox.nBaseHeight = bh;
    }
    SetScale(g, 1);

    m_dX = spawn.nX;
    ClampStageX();
    m_dY = spawn.nY;
    ClampY(2);
    m_dOwnVX = PerTick(spawn.dVX);
    m_dOwnVY = PerTick(spawn.dVY);

    if (m_Shot.bAccel) {
        m_bAccel = 1;
        m_dAccel =
            PerTick((m_Shot.nAccel + m_Shot.nAccelInc * static_cast<double>(m_nCloneValue)) * 0.1);
        AimAccel(spawn.dVX, spawn.dVY);
    } else {
        m_bAccel = 0;
        m_dAccel = 0;
        m_dMoveVX = m_dMoveVY = 0;
    }
    m_dVX = m_dVY = 0;
    m_bScrollSync = m_Shot.bGuided;

    const std::int64_t tenth = Speed().nSubSteps6;
    if (m_Shot.bLifeLimit) m_nLifeTicks = Wrap32(std::int64_t{spawn.nTime} * tenth);
    if (m_Shot.bRangeLimit) {
        double a = static_cast<double>(spawn.nRange) * kHalfBlockDots - m_nBoxW;
        if (a < 0) a = 0;
        const double d = std::fabs(PerTick(spawn.dSpeed));
        const std::int32_t bi = plat::TruncToInt(b);
        if (a > 0 && d > 0) {
            m_nRangeTicks = plat::TruncToInt(std::min(a / d, 2147483647.0));
        } else {
            m_nRangeTicks = bi;
            if (d > 0 && m_nBoxW < plat::TruncToInt(d * b))
                m_nRangeTicks = plat::TruncToInt(m_nBoxW / d);
        }
        if (m_nRangeTicks < b) {
            // The distance is covered in the b ticks of one frame. A spawn velocity of 0 (a
            // direction without a course) keeps its own velocity 0.
            const double sum = std::fabs(spawn.dVX) + std::fabs(spawn.dVY);
            if (sum > 0 && b > 0) {
                m_dOwnVX = (a / b) * spawn.dVX / sum;
                m_dOwnVY = (a / b) * spawn.dVY / sum;
            } else {
                m_dOwnVX = m_dOwnVY = 0;
            }
            m_nRangeTicks = bi;
        }
    }

    m_nTick = 0;
    m_nSwordFrame = 0;
    m_nHomingStart = 0;
    m_nHomingEnd = 0;
    m_bHomingDone = 0;
    // Only the kinds that home on the firer's target keep it.
    const bool homesOnTarget = !sword && (m_Shot.nHomingKind == kHomingAimTarget ||
                                          m_Shot.nHomingKind == kHomingSteerTarget);
    SetHomingTarget(homesOnTarget ? firer.m_pTarget : nullptr);
}

int cProjectile::Update() {
    if (!m_bIsShot) return UpdateSword();

    // The velocity of the tick is made in locals and stored only where it changed: a shot
    // flying on at one speed then leaves the line of its velocities and cells clean
    // (store_changed.h).
    const bool sync = EdSystem.bCompat214 == 0 && m_bScrollSync;
    double vx = sync ? ActiveScrollSpeed(GeomAxisX()) : 0.0;
    double vy = !m_bFlying ? m_dVY : (sync ? ActiveScrollSpeed(GeomAxisY()) : 0.0);

    // A straight shot has no homing step (its entry in the table does nothing). Homing reads
    // and sets the velocity members themselves.
    if (m_nHomingKind != kHomingStraight) {
        m_dVX = vx;
        m_dVY = vy;
        RunHoming(*this);
        vx = m_dVX;
        vy = m_dVY;
    }

    if (m_bAccel) {
        m_dOwnVX += m_dMoveVX;
        if (m_bFlying)
            m_dOwnVY += m_dMoveVY;
        else
            vy += m_dMoveVY;
    }
    vx += m_dOwnVX;
    if (m_bFlying) vy += m_dOwnVY;
    StoreChanged(m_dVX, vx);
    StoreChanged(m_dVY, vy);

    if (m_bLifeLimit) {
        if (m_nLifeTicks < 1) return 1;
        --m_nLifeTicks;
    }
    if (m_dVX != 0) m_bFacingRight = m_dVX >= 0 ? 1 : 0;

    if (m_bRangeLimit) {
        if (m_nRangeTicks >= 1) {
            --m_nRangeTicks;
        } else if (!m_bStopAtRange) {
            return 1;
        } else {
            // Stopped for good where its range ended; it only drifts with the scroll.
            m_dOwnVX = m_dOwnVY = 0;
            m_Shot.nHomingKind = m_nHomingKind = kHomingStraight;
            if (m_bScrollSync) {
                const ScrollAxis& ax = GeomAxisX();
                const ScrollAxis& ay = GeomAxisY();
                if (!ax.m_bAtLimit) m_dVX = ax.m_dAutoSpeed;
                if (m_bFlying && !ay.m_bAtLimit) m_dVY = ay.m_dAutoSpeed;
            } else {
                m_dVX = m_dVY = 0;
            }
        }
    }
    return 0;
}

// The move velocities are read only while the shot accelerates: without, they are 0
// (Init), and they lie outside the lines of the tick (projectile.h).
int cProjectile::StepX() {
    if (m_bAccel && m_dMoveVX != 0) m_dVX += m_dMoveVX;
    if (m_dVX != 0) {
        const double vmax = Speed().dStepSpeedLimit;
        StoreChanged(m_dVX, std::clamp(m_dVX, -vmax, vmax));
        m_dX += m_dVX;
        ClampStageX();
    }
    return 0;
}

int cProjectile::StepY() {
    if (m_bAccel && m_dMoveVY != 0) m_dVY += m_dMoveVY;
    if (m_dVY != 0) {
        // MoveY (2), then ClampY (2): of what the root does there a projectile keeps the speed
        // limit, the step and the map's edges, and no code. The edges are held twice, as the
        // two clamps do: a box taller than the map goes above it at the first and back to 0
        // at the second. A box the first left where it was, the second leaves there too.
        LimitSpeed(m_dVY, Speed().dStepSpeedLimit);
        m_dY += m_dVY;
        const std::int32_t end = GeomAxisY().m_nExtent;
        if (HoldInMap(m_dY, m_nBoxH, end)) HoldInMap(m_dY, m_nBoxH, end);
        m_dBottom = m_nBoxH + m_dY - 1;
        // What UpdateHitBoxY does, from the dot the top cell is found from too.
        const std::int32_t dot = plat::TruncToInt(m_dY);
        m_HitBox.FollowDotYIfChanged(dot);
        StoreChanged(m_nCellTop, dot >> 5);
        StoreChanged(m_nCellBottom, plat::TruncToInt(m_dBottom) >> 5);
    }
    return 0;
}

int cProjectile::ClampStageX() {
    const int code = HoldInMap(m_dX, m_nBoxW, GeomAxisX().m_nExtent) ? 3 : 0;
    m_dRight = m_dX + m_nBoxW - 1;
    UpdateHitBoxX();
    StoreChanged(m_nCellLeft, plat::TruncToInt(m_dX) >> 5);
    StoreChanged(m_nCellRight, plat::TruncToInt(m_dRight) >> 5);
    return code;
}

void cProjectile::AimAccel(double vx, double vy) {
    if (vx != 0 && vy != 0) {
        const double l = std::sqrt(vx * vx + vy * vy);
        m_dMoveVX = PerFrameSpeed(vx / l * m_dAccel);
        m_dMoveVY = PerFrameSpeed(vy / l * m_dAccel);
    } else if (vx != 0) {
        m_dMoveVX = vx > 0 ? PerFrameSpeed(m_dAccel) : -PerFrameSpeed(m_dAccel);
        m_dMoveVY = 0;
    } else if (vy != 0) {
        m_dMoveVX = 0;
        m_dMoveVY = vy > 0 ? PerFrameSpeed(m_dAccel) : -PerFrameSpeed(m_dAccel);
    } else {
        m_dMoveVX = m_dMoveVY = 0;
    }
}

namespace {

// A sword's owner, as FindActorBySerial finds it: a hero of the serial first, then the
// character held from the last search while the list has gained and lost nobody and that
// character still holds the serial. Asked here first, as every sword asks in every tick; any
// other answer is that function's.
cActorBase* SwordOwner(std::int32_t serial, HeldSerial& held) {
    for (cHeroActor& hero : Stage.Player)
        if (hero.m_nSerial == serial) return &hero;
    if (held.chara && held.stamp == Stage.CharaList.Stamp() && held.chara->m_nSerial == serial)
        return held.chara;
    return FindActorBySerial(serial, held);
}

}  // namespace

int cProjectile::UpdateSword(bool placeAlways) {
    cActorBase* owner = SwordOwner(m_nOwnerSerial, m_HeldOwner);
    if (!owner) return 1;
    cEdSwordType& type = SwordType(m_Shot.nHomingKind);
    // A type without frames shows nothing and ends at once.
    if (m_nSwordFrame < 0 || m_nSwordFrame >= static_cast<int>(type.vecFrame.size())) return 1;

    // The owner's screen rectangle as UpdateScreenRect makes it, the view asked once for both.
    ViewPlace view;
    view.sx = GeomAxisX().m_dPos;
    view.sy = GeomAxisY().m_dPos;
    view.ix = plat::TruncToInt(view.sx);
    view.iy = plat::TruncToInt(view.sy);
    owner->UpdateScreenRect(view);
    m_bFacingRight = owner->m_bFacingRight;
    const cEdSwordFrame& f = type.vecFrame[m_nSwordFrame];
    const std::int32_t g = GiantScale(m_Shot.nGiant);
    if (m_nTick == 0) {
        m_nBaseSpriteW = m_nBaseBoxW = m_HitBox.nBaseWidth = f.nCutWidth;
        m_nBaseSpriteH = m_nBaseBoxH = m_HitBox.nBaseHeight = f.nCutHeight;
        m_nSpriteW = m_nBoxW = m_HitBox.nWidth = WrapMul(f.nCutWidth, g);
        m_nSpriteH = m_nBoxH = m_HitBox.nHeight = WrapMul(f.nCutHeight, g);
    }

    const double sx = view.sx;
    const double sy = view.sy;
    const double left = owner->m_rcScreen.left + sx;
    const double right = owner->m_rcScreen.right + sx;
    const double top = owner->m_rcScreen.top + sy;
    const double bottom = owner->m_rcScreen.bottom + sy;
    const bool right_ = owner->m_bFacingRight != 0;
    // A place the frame does not name keeps the sword where it is, its offset added again.
    double x = m_dX;
    double y = m_dY;
    switch (f.nPlace) {
        case kAttachFront:
            x = right_ ? right + 1 : left - m_nSpriteW;
            y = top + (owner->m_nSpriteH >> 1) - (m_nSpriteH >> 1);
            break;
        case kAttachBehind:
            m_bFacingRight = right_ ? 0 : 1;
            x = right_ ? left - m_nSpriteW : right + 1;
            y = top + (owner->m_nSpriteH >> 1) - (m_nSpriteH >> 1);
            break;
        case kAttachAbove:
            x = left + (owner->m_nSpriteW >> 1) - (m_nSpriteW >> 1);
            y = top - m_nSpriteH;
            break;
        case kAttachBelow:
            x = left + (owner->m_nSpriteW >> 1) - (m_nSpriteW >> 1);
            y = bottom + 1;
            break;
        default:
            break;
    }
    const double ox = static_cast<double>(f.nOffsetX) * g;
    const double oy = static_cast<double>(f.nOffsetY) * g;
    if (!right_) {
        x += ox;
        y += oy;
    } else {
        x += f.bFlipX ? -ox : ox;
        y += f.bFlipY ? -oy : oy;
    }
    // A sword held still is where its last tick left it: its far edges, hit box and cells,
    // which only follow the place and the sizes, stand as they are.
    if (placeAlways || !SwordStaysPut(x, y)) {
        m_dX = x;
        m_dY = y;
        ClampStageX();
        ClampY(2);
    }

    ++m_nTick;
    if (m_nTick > std::int64_t{f.nTime} * Speed().nSubSteps6) {
        m_nTick = 0;
        if (++m_nSwordFrame >= static_cast<int>(type.vecFrame.size())) return 1;
    }
    return 0;
}

bool cProjectile::SwordStaysPut(double x, double y) const {
    // The sizes change as a frame begins, and the box follows them. The place is compared bit
    // for bit: a zero of the other sign would be stored anew.
    auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    if (m_nTick == 0 || !same(x, m_dX) || !same(y, m_dY)) return false;
    // Inside the map the clamps move nothing; only then does the rest follow the place alone.
    auto inMap = [](double pos, std::int32_t size, std::int32_t extent) {
        return pos >= 0 && pos + size - 1 < extent;
    };
    return inMap(x, m_nBoxW, GeomAxisX().m_nExtent) && inMap(y, m_nBoxH, GeomAxisY().m_nExtent);
}

int cProjectile::HitsBlock() {
    if (m_nShotBlockMode == 1) return 0;
    if (m_nBoxW > kBlockDots) return WideBoxHitsBlock(*this) ? 1 : 0;
    return Stage.BlockMap.CornersHit(m_dX, m_dY, m_dX + m_nBoxW - 1, m_dY + m_nBoxH - 1, m_nGroup)
               ? 1
               : 0;
}

void cProjectile::Draw(DDSURFACEDATA* target, int hold) {
    if (m_bInvisible) return;
    const std::int32_t g = m_nGiant;
    const bool stretched = g > 1;
    DDSURFACEDATA* surface = nullptr;
    int sx = 0;
    int sy = 0;
    if (!m_bIsShot) {
        if (!lpGame) return;
        cEdSwordType& type = SwordType(m_Shot.nHomingKind);
        if (m_nSwordFrame < 0 || m_nSwordFrame >= static_cast<int>(type.vecFrame.size())) return;
        const cEdSwordFrame& f = type.vecFrame[m_nSwordFrame];
        sx = f.nSrcX;
        sy = f.nSrcY;
        const std::int64_t index = std::int64_t{m_Shot.nHomingKind} * 4 + (m_bFacingRight ? 1 : 0) +
                                   (stretched && StretchUsesCopy() ? 2 : 0);
        // A type whose images were not loaded is not drawn; its swing still hits.
        if (index < 0 || index >= static_cast<std::int64_t>(lpGame->SwordImages().size())) return;
        surface = &lpGame->SwordImages()[static_cast<int>(index)];
    } else {
        const int p = hold ? m_AnimPattern.GetPattern() : m_AnimPattern.Next();
        const int n = m_nGraphicNo;
        sx = (p + (n / kShotSheetColumns) * 2) * kShotDots;
        sy = (n % kShotSheetColumns) * kShotDots;
        const int sheet = PickCharacterSheet(kShotSheetFirst + (m_bFacingRight ? 1 : 0),
                                             stretched && StretchUsesCopy() ? 1 : 0);
        surface = &StdSD[sheet];
    }
    if (!stretched)
        DDBltRect(target, m_rcScreen.left, m_rcScreen.top, m_nSpriteW, m_nSpriteH, surface, sx, sy,
                  DDBLT_COLORKEY);
    else
        DDBltScale(target, m_rcScreen.left, m_rcScreen.top, m_nSpriteW, m_nSpriteH, surface, sx, sy,
                   m_nBaseSpriteW, m_nBaseSpriteH, DDBLT_COLORKEY);
}
