/*
 * This file spawns volleys of shots, or of summoned blocks, charas and items, laid out in six
 * formations. RunFormation picks a formation function from FormationTable by the shot's formation
 * number. Each formation first calls a Place function. That function fills the shared SpawnInfo
 * with a base position, per-object steps and a velocity, computed from the firer's or a reference
 * actor's screen rectangle plus the scroll position. The formation then loops, setting nX and nY
 * (and, for fan, burst and surround, the velocity) before each SpawnFormationObject call. That
 * call launches a projectile or summons from a palette, depending on the command's flow type. The
 * first spawn that reports failure stops the volley, and false is passed up. Angles are in
 * degrees, with 0 moving left, 90 up, 180 right and 270 down.
 */
#include "stage/projectiles/formation.h"

#include <cmath>
#include <cstdint>

#include "data/palette/common_palette.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "flow/flow_instance.h"
#include "platform/os/threads.h"
#include "platform/os/trunc.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/live_object_budget.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/actor_services.h"
#include "stage/play/game_scene.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"
#include "stage/projectiles/projectile.h"

// This is 1/√2, the sine and cosine of 45°. It scales steps, distances and speeds onto the
// diagonals.
const double kFormationK = 1 / std::sqrt(2.0);

namespace {

constexpr double kDegToRad = kPi / 180;
// This is 180/π.
constexpr double kRadToDeg = 57.29577951308232;

using plat::TruncToInt;

// The formations' view of the scroll: the positions as doubles and their truncations.
struct View {
    double sx;
    double sy;
    std::int32_t ix;
    std::int32_t iy;
};
// Actor rectangles are on screen, so adding the scroll position gives stage coordinates. The
// truncated copies serve the formulas that work in integers.
View CurrentView() {
    const double sx = GeomAxisX().m_dPos;
    const double sy = GeomAxisY().m_dPos;
    return View{sx, sy, TruncToInt(sx), TruncToInt(sy)};
}

// An actor's screen rectangle and sprite size as the formations read them.
struct Rim {
    std::int32_t L, T, R, B, SW, SH;
};
Rim RimOf(const cActorBase& a) {
    return Rim{a.m_rcScreen.left,   a.m_rcScreen.top, a.m_rcScreen.right,
               a.m_rcScreen.bottom, a.m_nSpriteW,     a.m_nSpriteH};
}

void SetAngleVelocity(SpawnInfo& spawn, double angle) {
    AngleVelocity(angle, spawn.dSpeed, spawn.dVX, spawn.dVY);
}

// The sum is taken in 64 bits and wrapped back to 32, so large offsets wrap instead of
// overflowing.
void AddOffsets(SpawnInfo& spawn) {
    spawn.nBaseX = Wrap32(std::int64_t{spawn.nBaseX} + spawn.nOffsetX);
    spawn.nBaseY = Wrap32(std::int64_t{spawn.nBaseY} + spawn.nOffsetY);
}

// The two diagonal heights the row and the fan share: beside the firer's upper half (Y1)
// and its lower half (Y2).
double RowY1(const Rim& F, const View& v, std::int32_t h) {
    // The firer's centre moves up along a 45° diagonal by half the firer's height plus half the
    // object's, and h/2 is then taken off to give the object's top edge.
    const double K = kFormationK;
    return TruncToInt(v.iy + F.T + (F.SH >> 1) - K * ((F.SH >> 1) + (h >> 1)) - (h >> 1));
}
double RowY2(const Rim& F, const View& v, std::int32_t h) {
    // This reaches down from the firer's centre by K × (the distance to its bottom edge + half the
    // object + 1), and then takes off h/2.
    const double K = kFormationK;
    return TruncToInt(v.iy + F.T + (F.SH >> 1) + K * (F.B + (h >> 1) - F.T - (F.SH >> 1) + 1) -
                      (h >> 1));
}

// The reference actor of 落雷 and 包囲: the firer's target, the hero or the firer; null when
// there is none (nothing is made then).
cActorBase* ReferenceActor(cActorBase& firer, const cEdShot& shot) {
    // Aim-at values other than 0, 1 and 2 yield null.
    switch (shot.nAimAt) {
        case 0:
            return firer.m_pTarget;
        case 1:
            return FirstHero();
        case 2:
            return &firer;
        default:
            return nullptr;
    }
}

bool Angled(const cEdShot& shot, const SpawnInfo& spawn) {
    // Any extra angle, or aiming at the target, switches placement to the angled variants.
    return spawn.nAngle != 0 || shot.bAimTarget;
}

bool SpawnRow(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
              const cEdShot& shot, SpawnInfo& spawn) {
    // The objects start at the base and each next one moves by one step, wrapped to 32 bits; every
    // object in the row shares the velocity the placement set.
    spawn.nX = spawn.nBaseX;
    spawn.nY = spawn.nBaseY;
    for (int i = 0; i < shot.nCount; ++i) {
        if (!SpawnFormationObject(list, spawn, firer, cmd, shot)) return false;
        spawn.nX = Wrap32(std::int64_t{spawn.nX} + spawn.nStepX);
        spawn.nY = Wrap32(std::int64_t{spawn.nY} + spawn.nStepY);
    }
    return true;
}

bool FormationRowA(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
                   const cEdShot& shot, SpawnInfo& spawn) {
    // A count of zero or less makes nothing and counts as success.
    if (shot.nCount <= 0) return true;
    if (Angled(shot, spawn))
        PlaceRowAAngled(spawn, firer, shot);
    else
        PlaceRowA(spawn, firer, shot);
    return SpawnRow(list, firer, cmd, shot, spawn);
}

bool FormationStackB(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
                     const cEdShot& shot, SpawnInfo& spawn) {
    if (shot.nCount <= 0) return true;
    if (Angled(shot, spawn))
        PlaceStackBAngled(spawn, firer, shot);
    else
        PlaceStackB(spawn, firer, shot);
    return SpawnRow(list, firer, cmd, shot, spawn);
}

bool FormationFan(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
                  const cEdShot& shot, SpawnInfo& spawn) {
    const int n = shot.nCount;
    if (n <= 0) return true;
    if (Angled(shot, spawn))
        PlaceFanAngled(spawn, firer, shot);
    else
        PlaceFan(spawn, firer, shot);
    // The centre angle points from the base's centre at the target when aiming, or else comes from
    // the direction.
    const int c = shot.bAimTarget
                      ? AimAngle(spawn.nBaseX + (spawn.nWidth >> 1),
                                 spawn.nBaseY + (spawn.nHeight >> 1), firer, shot, spawn)
                      : DirectionAngle(spawn.nDirection);
    const int p1 = shot.nFormationParam[0];
    // This is the first angle, chosen so that n shots p1 degrees apart are centred on c + nAngle.
    // For example, with c = 0 and p1 = 15, n = 3 gives −15, 0, 15, and n = 4 gives −22.5, −7.5,
    // 7.5, 22.5.
    const double h0 = (n & 1) ? c + spawn.nAngle - static_cast<double>(p1) * (n >> 1)
                              : c + spawn.nAngle - p1 * ((n >> 1) - 0.5);
    // Every fan shot starts from the same point; only the velocity changes per shot.
    spawn.nX = spawn.nBaseX;
    spawn.nY = spawn.nBaseY;
    for (int i = 0; i < n; ++i) {
        SetAngleVelocity(spawn, h0 + static_cast<double>(i) * p1);
        if (!SpawnFormationObject(list, spawn, firer, cmd, shot)) return false;
    }
    return true;
}

bool FormationThunder(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
                      const cEdShot& shot, SpawnInfo& spawn) {
    const int n = shot.nCount;
    // The second formation parameter is the number of columns per row; both counts must be
    // positive, or nothing is made.
    const int m = shot.nFormationParam[1];
    if (n <= 0 || m <= 0) return true;
    const cActorBase* ref = ReferenceActor(firer, shot);
    if (!ref) return true;
    if (spawn.nAngle != 0)
        PlaceThunderAngled(spawn, *ref, shot);
    else
        PlaceThunder(spawn, *ref, shot);
    for (int i = 0; i < n; ++i) {
        // Object (i, k) lies i row steps and k column steps from the base. The sums stay in 64
        // bits until the final wrap.
        const std::int64_t rowX = spawn.nBaseX + std::int64_t{i} * spawn.nStepX;
        const std::int64_t rowY = spawn.nBaseY + std::int64_t{i} * spawn.nStepY;
        for (int k = 0; k < m; ++k) {
            spawn.nX = Wrap32(rowX + std::int64_t{k} * spawn.nColStepX);
            spawn.nY = Wrap32(rowY + std::int64_t{k} * spawn.nColStepY);
            if (!SpawnFormationObject(list, spawn, firer, cmd, shot)) return false;
        }
    }
    return true;
}

bool FormationBurst(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
                    const cEdShot& shot, SpawnInfo& spawn) {
    const int n = shot.nCount;
    if (n <= 0) return true;
    // All objects start at the firer's centre and spread evenly over 360°. For example, 4 objects
    // from direction 2 head at 0, 90, 180 and 270.
    PlaceCentre(spawn, firer);
    spawn.nX = spawn.nBaseX;
    spawn.nY = spawn.nBaseY;
    const double start = DirectionAngle(spawn.nDirection) + spawn.nAngle;
    for (int i = 0; i < n; ++i) {
        SetAngleVelocity(spawn, start + i * (360.0 / n));
        if (!SpawnFormationObject(list, spawn, firer, cmd, shot)) return false;
    }
    return true;
}

bool FormationSurround(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
                       const cEdShot& shot, SpawnInfo& spawn) {
    const int n = shot.nCount;
    if (n <= 0) return true;
    const cActorBase* ref = ReferenceActor(firer, shot);
    if (!ref) return true;
    const View v = CurrentView();
    const Rim Q = RimOf(*ref);
    const std::int32_t w = spawn.nWidth;
    const std::int32_t h = spawn.nHeight;
    const std::int32_t cx = TruncToInt(Q.L + (Q.SW >> 1) + v.sx - (w >> 1) + spawn.nOffsetX);
    const std::int32_t cy = TruncToInt(Q.T + (Q.SH >> 1) + v.sy - (h >> 1) + spawn.nOffsetY);
    // The circle's radius is the first parameter × 16 pixels around the reference actor's centre.
    // Each object sits at angle u on the circle and moves by −cos and −sin of u. So an object at u
    // = 0, to the right of the centre, moves left, and all of them head for the centre.
    const double r = shot.nFormationParam[0] * 16;
    const double start = DirectionAngle(spawn.nDirection) + spawn.nAngle;
    for (int i = 0; i < n; ++i) {
        const double u = (start + i * (360.0 / n)) * kDegToRad;
        // Adding 0.5 before truncation rounds non-negative offsets to the nearest pixel.
        spawn.nX = Wrap32(std::int64_t{TruncToInt(r * std::cos(u) + 0.5)} + cx);
        spawn.nY = Wrap32(std::int64_t{TruncToInt(r * std::sin(u) + 0.5)} + cy);
        spawn.dVX = -std::cos(u) * spawn.dSpeed;
        spawn.dVY = -std::sin(u) * spawn.dSpeed;
        if (!SpawnFormationObject(list, spawn, firer, cmd, shot)) return false;
    }
    return true;
}

// A record of a palette by the summon's palette choice; null for a number outside it.
template <class T>
const T* PaletteEntry(const CheckedVector<T>& common, const CheckedVector<T>& stage,
                      const cEdShot& shot) {
    const CheckedVector<T>& palette = shot.nSummonPalette == 0 ? common : stage;
    return &palette[shot.nSummonIndex];
}

}  // namespace

// The order of this table is the order of the formation numbers 0 to 5.
const FormationFn FormationTable[kFormationKinds] = {
    FormationRowA,    FormationStackB, FormationFan,
    FormationThunder, FormationBurst,  FormationSurround,
};

bool RunFormation(ObjectList<cProjectile>* list, cActorBase& firer, cCommandInstance& cmd,
                  const cEdShot& shot, SpawnInfo& spawn) {
    // A formation number outside the table makes nothing and counts as success.
    if (shot.nFormation < 0 || shot.nFormation >= kFormationKinds) return true;
    // A volley of many passes of thousands of objects takes long: a thread told to end stops
    // between two passes.
    plat::ExitPoint();
    return FormationTable[shot.nFormation](list, firer, cmd, shot, spawn);
}

// Directions 2, 3, 6 and 7 are left, right, up and down; 8 to 11 are up-left, down-left, up-right
// and down-right. Any other value gives 0.
int DirectionAngle(int direction) {
    switch (direction) {
        case 2:
            return 0;
        case 3:
            return 180;
        case 6:
            return 90;
        case 7:
            return 270;
        case 8:
            return 45;
        case 9:
            return 315;
        case 10:
            return 135;
        case 11:
            return 225;
        default:
            return 0;
    }
}

// The minus signs make angle 0 move left and 90 move up.
void AngleVelocity(double angle, double speed, double& vx, double& vy) {
    const double a = angle * kDegToRad;
    vx = -std::cos(a) * speed;
    vy = -std::sin(a) * speed;
}

int AimAngle(int x, int y, cActorBase& firer, const cEdShot& shot, SpawnInfo& spawn) {
    const cActorBase* target = firer.m_pTarget;
    // With no target, the angle is 180 (moving right) when the firer faces right, and 0 (moving
    // left) otherwise.
    if (!target) return firer.m_bFacingRight ? 180 : 0;
    const View v = CurrentView();
    const Rim T = RimOf(*target);
    const bool scrolling =
        ActiveScrollSpeed(GeomAxisX()) != 0 || ActiveScrollSpeed(GeomAxisY()) != 0;
    if (scrolling && !shot.bGuided && target->m_bScrollSync) {
        // Lead the target. It rides the scroll, so it stands still on the screen; the shot
        // does not, so what the screen shows of it is its velocity less the scroll. Aimed
        // at the target with its speed in that scrolling frame, the shot's velocity is that
        // aim plus the scroll: on screen it flies straight at the target and meets it. (A
        // move of a project before version 214 adds the scroll the same way by itself.)
        cProjectile probe(shot);
        // The probe is a projectile set up as this shot would be; here it only supplies
        // m_nCloneValue for the speed.
        probe.Init(0, firer, kCmdShot, spawn);
        const double b = EdStageWork.speed.dSubSteps;
        // The shot's speed per sub-step is (speed + increment × clone value) / 10 / sub-steps. It
        // is 0 when there are no sub-steps.
        const double speed =
            b > 0 ? (shot.nSpeed + shot.nSpeedInc * static_cast<double>(probe.m_nCloneValue)) *
                        0.1 / b
                  : 0.0;
        // The spawn point x, y is in stage coordinates, so the view is taken off to compare it
        // with the target's screen centre.
        const double dx = static_cast<double>(T.L + (T.SW >> 1)) - (x - v.ix);
        const double dy = static_cast<double>(T.T + (T.SH >> 1)) - (y - v.iy);
        double d = std::sqrt(dx * dx + dy * dy);
        // For a zero distance, the divisor becomes 1, and the aim adds nothing to the scroll
        // velocity.
        if (d == 0) d = 1;
        const double vx = speed * dx / d + ActiveScrollSpeed(GeomAxisX());
        const double vy = speed * dy / d + ActiveScrollSpeed(GeomAxisY());
        // Besides returning the angle, this rewrites the spawn speed to the combined velocity's
        // length scaled back by the sub-steps.
        spawn.dSpeed = std::sqrt(vx * vx + vy * vy) * b;
        // Adding 180 turns the direction of motion into the convention where velocity is −cos and
        // −sin. Here the angle is truncated, while the plain aim below rounds.
        return TruncToInt(std::atan2(vy, vx) * kRadToDeg + 180);
    }
    const double dx = static_cast<double>(v.ix) + (T.SW >> 1) + T.L - x;
    const double dy = static_cast<double>(v.iy) + (T.SH >> 1) + T.T - y;
    // atan2 plus 180 lies in 0 to 360, so adding 0.5 rounds. For example, a target straight to the
    // right gives 0 + 180 → 180, moving right.
    return TruncToInt(std::atan2(dy, dx) * kRadToDeg + 180 + 0.5);
}

void RotateAroundFirer(SpawnInfo& spawn, const cActorBase& firer, int angle) {
    const double K = kFormationK;
    const View v = CurrentView();
    const Rim F = RimOf(firer);
    const std::int32_t w = spawn.nWidth;
    const std::int32_t h = spawn.nHeight;
    // r and t are K × the firer's half-extents downward and rightward, each grown by half the
    // object and 1.
    const double r = (F.B + (h >> 1) - F.T - (F.SH >> 1) + 1) * K;
    const double t = K * ((w >> 1) + F.R - F.L - (F.SW >> 1) + 1);
    // Angle 0 gives θ = 225° and an offset of (−K(r + t), K(r − t)). That lies left of the centre,
    // and level with it when r equals t.
    const double theta = (angle + 225.0) * kDegToRad;
    spawn.nBaseX = TruncToInt(F.L + (F.SW >> 1) + v.sx +
                              (r * std::sin(theta) + t * std::cos(theta)) - (w >> 1));
    spawn.nBaseY = TruncToInt(F.T + (F.SH >> 1) + v.sy +
                              (t * std::sin(theta) - r * std::cos(theta)) - (h >> 1));
}

// The n objects stand side by side across the direction of travel, centred on the firer, with gaps
// of the first parameter × 16 pixels.
void PlaceRowA(SpawnInfo& spawn, const cActorBase& firer, const cEdShot& shot) {
    const double K = kFormationK;
    const View v = CurrentView();
    const Rim F = RimOf(firer);
    const std::int32_t w = spawn.nWidth;
    const std::int32_t h = spawn.nHeight;
    const std::int32_t n = shot.nCount;
    const std::int32_t sp = shot.nFormationParam[0] * 16;
    const std::int32_t hs = shot.nFormationParam[0] * 8;
    const double s = spawn.dSpeed;
    const double sK = s * K;
    // rowY is the top of the first object, set so that the column is centred. For example, n = 3,
    // h = 16 and a parameter of 1 give a span of 48 + 32 = 80, and rowY = centre − 16 − 24, which
    // is 40 above the centre.
    const std::int32_t rowY = v.iy + (F.SH >> 1) + F.T - (n - 1) * hs - n * (h >> 1);
    const std::int32_t rowX = v.ix + (F.SW >> 1) + F.L - (n - 1) * hs - n * (w >> 1);
    auto x1 = [&] {
        return TruncToInt(
            TruncToInt((F.SW >> 1) + v.ix + F.L + (1 - (F.SW >> 1) - (w >> 1)) * K - (w >> 1)) -
            K * (n - 1) * (hs + (w >> 1)));
    };
    auto x2 = [&] {
        return TruncToInt(TruncToInt((F.R + (w >> 1) - (F.SW >> 1) - F.L + 1) * K + (F.SW >> 1) +
                                     v.ix + F.L - (w >> 1)) -
                          K * (n - 1) * (hs + (w >> 1)));
    };
    const double y1 = RowY1(F, v, h);
    const double y2 = RowY2(F, v, h);
    const std::int32_t lift = (n - 1) * ((h >> 1) + hs);
    switch (spawn.nDirection) {
        case 2:
        case 3:
            // Left and right put a vertical column just outside the firer's left or right edge,
            // stepping down by h plus the gap.
            spawn.nBaseX =
                spawn.nDirection == 2 ? TruncToInt(F.L + v.sx + 1 - w) : TruncToInt(v.sx + F.R + 1);
            spawn.nBaseY = rowY;
            spawn.nStepX = 0;
            spawn.nStepY = sp + h;
            spawn.dVX = spawn.nDirection == 2 ? -s : s;
            spawn.dVY = 0;
            break;
        case 6:
        case 7:
            spawn.nBaseX = rowX;
            // Up and down put a horizontal row just above the firer's top or below its bottom.
            spawn.nBaseY = spawn.nDirection == 6 ? v.iy + F.T - h : v.iy + F.B + 1;
            spawn.nStepX = sp + w;
            spawn.nStepY = 0;
            spawn.dVX = 0;
            spawn.dVY = spawn.nDirection == 6 ? -s : s;
            break;
        case 8:
            // On the diagonals, lift pulls the first object back along the row by (n − 1)
            // half-steps, and each step runs at 90° to the motion. For example, up-left motion
            // (−1, −1) steps by (+K, −K).
            spawn.nBaseX = x1();
            spawn.nBaseY = TruncToInt(lift * K + y1);
            spawn.nStepX = TruncToInt(K * (sp + w));
            spawn.nStepY = TruncToInt(K * (-sp - h));
            spawn.dVX = -sK;
            spawn.dVY = -sK;
            break;
        case 9:
            spawn.nBaseX = x1();
            spawn.nBaseY = TruncToInt(y2 - lift * K);
            spawn.nStepX = TruncToInt(K * (sp + w));
            spawn.nStepY = TruncToInt(K * (sp + h));
            spawn.dVX = -sK;
            spawn.dVY = sK;
            break;
        case 10:
            spawn.nBaseX = x2();
            spawn.nBaseY = TruncToInt(y1 - lift * K);
            spawn.nStepX = TruncToInt(K * (sp + w));
            spawn.nStepY = TruncToInt(K * (sp + h));
            spawn.dVX = sK;
            spawn.dVY = -sK;
            break;
        case 11:
            spawn.nBaseX = x2();
            spawn.nBaseY = TruncToInt(lift * K + y2);
            spawn.nStepX = TruncToInt(K * (sp + w));
            spawn.nStepY = TruncToInt(K * (-h - sp));
            spawn.dVX = sK;
            spawn.dVY = sK;
            break;
        default:
            break;
    }
    // Offsets are added after the placement, so they shift every direction alike.
    AddOffsets(spawn);
}

void PlaceRowAAngled(SpawnInfo& spawn, cActorBase& firer, const cEdShot& shot) {
    const std::int32_t w = spawn.nWidth;
    const std::int32_t h = spawn.nHeight;
    // Without angle placement, the row keeps its unangled layout, and only the shared velocity
    // turns to c + nAngle.
    if (!shot.bAnglePlacement) {
        PlaceRowA(spawn, firer, shot);
        const int c = shot.bAimTarget ? AimAngle(spawn.nBaseX + (w >> 1), spawn.nBaseY + (h >> 1),
                                                 firer, shot, spawn)
                                      : DirectionAngle(spawn.nDirection);
        SetAngleVelocity(spawn, static_cast<double>(c) + spawn.nAngle);
        return;
    }
    const View v = CurrentView();
    const Rim F = RimOf(firer);
    const std::int32_t n = shot.nCount;
    const std::int32_t sp = shot.nFormationParam[0] * 16;
    const std::int32_t hs = shot.nFormationParam[0] * 8;
    // The first angle, taken from the firer's centre plus offsets, places the base on that side of
    // the firer. When aiming, the angle is then taken again from the new base.
    int c = shot.bAimTarget
                ? AimAngle(v.ix + (F.SW >> 1) + spawn.nOffsetX + F.L,
                           v.iy + (F.SH >> 1) + spawn.nOffsetY + F.T, firer, shot, spawn) +
                      spawn.nAngle
                : DirectionAngle(spawn.nDirection) + spawn.nAngle;
    RotateAroundFirer(spawn, firer, c);
    if (shot.bAimTarget)
        c = AimAngle(spawn.nOffsetX + (w >> 1) + spawn.nBaseX,
                     spawn.nOffsetY + (h >> 1) + spawn.nBaseY, firer, shot, spawn) +
            spawn.nAngle;
    const double d = std::sin(c * kDegToRad);
    const double e = std::cos(c * kDegToRad);
    // The row runs along (d, −e) or its reverse, at 90° to the velocity −(e, d). The base moves
    // back by (n − 1) half-steps so the row is centred on it. The sign test picks which of the two
    // ways the row is stepped.
    if ((d >= 0) == (e >= 0)) {
        spawn.nBaseX = TruncToInt(spawn.nBaseX - d * (hs + (w >> 1)) * (n - 1));
        spawn.nStepX = TruncToInt(d * (sp + w));
        spawn.nBaseY = TruncToInt(e * (hs + (h >> 1)) * (n - 1) + spawn.nBaseY);
        spawn.nStepY = TruncToInt(e * (-sp - h));
    } else {
        spawn.nBaseX = TruncToInt(d * (hs + (w >> 1)) * (n - 1) + spawn.nBaseX);
        spawn.nStepX = TruncToInt(d * (-sp - w));
        spawn.nBaseY = TruncToInt(spawn.nBaseY - e * (hs + (h >> 1)) * (n - 1));
        spawn.nStepY = TruncToInt(e * (sp + h));
    }
    AddOffsets(spawn);
    // The velocity uses the final c, so it equals what AngleVelocity would give for that angle.
    spawn.dVX = -e * spawn.dSpeed;
    spawn.dVY = -d * spawn.dSpeed;
}

// The objects stack upward from the firer's bottom edge, just outside its left or right side. Up
// and down pick the side by the firer's facing. An unknown direction leaves the base X and the
// velocity as they were.
void PlaceStackB(SpawnInfo& spawn, const cActorBase& firer, const cEdShot& shot) {
    const double K = kFormationK;
    const View v = CurrentView();
    const Rim F = RimOf(firer);
    const std::int32_t w = spawn.nWidth;
    const std::int32_t h = spawn.nHeight;
    const std::int32_t sp = shot.nFormationParam[0] * 16;
    const double s = spawn.dSpeed;
    const double sK = s * K;
    const std::int32_t left = TruncToInt(F.L + v.sx + 1 - w);
    const std::int32_t right = TruncToInt(v.sx + F.R + 1);
    spawn.nBaseY = v.iy + F.B - h + 1;
    spawn.nStepX = 0;
    spawn.nStepY = -sp - h;
    struct Course {
        int dir;
        int side;  // -1 left, 1 right, 0 by the facing
        double vx, vy;
    };
    const Course courses[] = {{2, -1, -s, 0},   {3, 1, s, 0},      {6, 0, 0, -s},
                              {7, 0, 0, s},     {8, -1, -sK, -sK}, {9, -1, -sK, sK},
                              {10, 1, sK, -sK}, {11, 1, sK, sK}};
    for (const Course& course : courses) {
        if (course.dir != spawn.nDirection) continue;
        const int side = course.side != 0 ? course.side : (firer.m_bFacingRight ? 1 : -1);
        spawn.nBaseX = side > 0 ? right : left;
        spawn.dVX = course.vx;
        spawn.dVY = course.vy;
    }
    AddOffsets(spawn);
}

void PlaceStackBAngled(SpawnInfo& spawn, cActorBase& firer, const cEdShot& shot) {
    // The stack keeps its unangled place; only the shared velocity turns.
    PlaceStackB(spawn, firer, shot);
    const int c = shot.bAimTarget
                      ? AimAngle(spawn.nBaseX + (spawn.nWidth >> 1),
                                 spawn.nBaseY + (spawn.nHeight >> 1), firer, shot, spawn)
                      : DirectionAngle(spawn.nDirection);
    SetAngleVelocity(spawn, static_cast<double>(c) + spawn.nAngle);
}

// The fan needs a single start point just outside the firer, on the side its direction names.
// Steps are not set, because FormationFan sets a velocity per shot.
void PlaceFan(SpawnInfo& spawn, const cActorBase& firer, const cEdShot& shot) {
    (void)shot;
    const double K = kFormationK;
    const View v = CurrentView();
    const Rim F = RimOf(firer);
    const std::int32_t w = spawn.nWidth;
    const std::int32_t h = spawn.nHeight;
    const std::int32_t midY = v.iy + (F.SH >> 1) + F.T - (h >> 1);
    const std::int32_t midX = v.ix + (F.SW >> 1) + F.L - (w >> 1);
    const std::int32_t xLeft =
        TruncToInt((F.SW >> 1) + v.ix + F.L + (1 - (F.SW >> 1) - (w >> 1)) * K - (w >> 1));
    const std::int32_t xRight = TruncToInt((F.SW >> 1) + v.ix + F.L +
                                           K * (F.R + (w >> 1) - (F.SW >> 1) - F.L + 1) - (w >> 1));
    const std::int32_t y1 = static_cast<std::int32_t>(RowY1(F, v, h));
    const std::int32_t y2 = static_cast<std::int32_t>(RowY2(F, v, h));
    switch (spawn.nDirection) {
        case 2:
            spawn.nBaseX = v.ix + F.L - w + 1;
            spawn.nBaseY = midY;
            break;
        case 3:
            spawn.nBaseX = v.ix + F.R + 1;
            spawn.nBaseY = midY;
            break;
        case 6:
            spawn.nBaseX = midX;
            spawn.nBaseY = v.iy + F.T - h;
            break;
        case 7:
            spawn.nBaseX = midX;
            spawn.nBaseY = v.iy + F.B + 1;
            break;
        case 8:
        case 9:
            spawn.nBaseX = xLeft;
            spawn.nBaseY = spawn.nDirection == 8 ? y1 : y2;
            break;
        case 10:
        case 11:
            spawn.nBaseX = xRight;
            spawn.nBaseY = spawn.nDirection == 10 ? y1 : y2;
            break;
        default:
            break;
    }
    AddOffsets(spawn);
}

void PlaceFanAngled(SpawnInfo& spawn, cActorBase& firer, const cEdShot& shot) {
    if (!shot.bAnglePlacement) {
        PlaceFan(spawn, firer, shot);
        return;
    }
    const View v = CurrentView();
    const Rim F = RimOf(firer);
    const int a =
        (shot.bAimTarget ? AimAngle(v.ix + (F.SW >> 1) + spawn.nOffsetX + F.L,
                                    v.iy + (F.SH >> 1) + spawn.nOffsetY + F.T, firer, shot, spawn)
                         : DirectionAngle(spawn.nDirection)) +
        spawn.nAngle;
    // With angle placement, the start point moves around the firer to the aim angle.
    RotateAroundFirer(spawn, firer, a);
    AddOffsets(spawn);
}

// Lines of objects start at the screen edge behind the direction of travel and step away from it,
// across the reference actor's centre line. The step is the object's size plus the first parameter
// × 16 pixels of spacing.
void PlaceThunder(SpawnInfo& spawn, const cActorBase& ref, const cEdShot& shot) {
    const double K = kFormationK;
    const View v = CurrentView();
    const Rim Q = RimOf(ref);
    const std::int32_t w = spawn.nWidth;
    const std::int32_t h = spawn.nHeight;
    const double s = spawn.dSpeed;
    const double sK = s * K;
    const std::int32_t t = shot.nFormationParam[0] * 16;
    const std::int32_t m = shot.nFormationParam[1];
    const std::int32_t c = shot.nFormationParam[2] * 16;
    // Half the width of the columns, which for many wide columns lies beyond 32 bits: it is
    // kept whole, and the base taken back by it wraps to 32 bits as the positions the caller
    // steps from the base do, so the middle column stays where a single one would stand.
    const std::int64_t e = std::int64_t{(m - 1) >> 1} * c;
    // f is how far the base moves back so that m columns c apart are centred. For example, with c
    // = 16, m = 3 gives f = 16 and columns at −16, 0, 16. m = 4 gives f = 24 and columns at −24,
    // −8, 8, 24.
    const std::int64_t f = (m & 1) ? e : e + std::int64_t{shot.nFormationParam[2]} * 8;
    // When this flag is set, steps use the object's size alone and leave out the spacing.
    const bool z = EdSystem.bCompat555 != 0;
    const std::int32_t qx = Q.L + (Q.SW >> 1);
    const std::int32_t qy = Q.T + (Q.SH >> 1);
    const int dir = spawn.nDirection;
    switch (dir) {
        case 2:
        case 3:
            spawn.nBaseX = dir == 2 ? TruncToInt(v.sx + 640 - w) : v.ix;
            spawn.nBaseY = v.iy + (Q.SH >> 1) + Q.T - (h >> 1);
            spawn.nStepX = dir == 2 ? -w - (z ? 0 : t) : (z ? w : t + w);
            spawn.nStepY = 0;
            spawn.dVX = dir == 2 ? -s : s;
            spawn.dVY = 0;
            if (m >= 2) {
                spawn.nColStepX = 0;
                spawn.nColStepY = c;
                spawn.nBaseY = Wrap32(std::int64_t{spawn.nBaseY} - f);
            }
            break;
        case 6:
        case 7:
            spawn.nBaseX = v.ix + (Q.SW >> 1) + Q.L - (w >> 1);
            spawn.nBaseY = dir == 6 ? TruncToInt(v.sy + 480 - h) : v.iy;
            spawn.nStepX = 0;
            spawn.nStepY = dir == 6 ? (z ? -h : -t - h) : (z ? h : t + h);
            spawn.dVX = 0;
            spawn.dVY = dir == 6 ? -s : s;
            if (m >= 2) {
                spawn.nColStepX = c;
                spawn.nColStepY = 0;
                spawn.nBaseX = Wrap32(std::int64_t{spawn.nBaseX} - f);
            }
            break;
        case 8: {
            // G and H are the screen distances from the reference's centre to the right and bottom
            // edges. The line starts where the 45° line through that centre meets the nearer edge.
            const std::int32_t G = 640 - qx;
            const std::int32_t H = 480 - qy;
            if (G < H) {
                spawn.nBaseX = TruncToInt(v.sx + 640 - w);
                spawn.nBaseY = TruncToInt(v.sy + qy + G - h);
            } else {
                spawn.nBaseX = TruncToInt(v.sx + qx + H - w);
                spawn.nBaseY = TruncToInt(v.sy + 480 - h);
            }
            spawn.nStepX = TruncToInt(K * (z ? -w : -w - t));
            spawn.nStepY = TruncToInt(K * (z ? -h : -t - h));
            spawn.dVX = -sK;
            spawn.dVY = -sK;
            break;
        }
        case 9: {
            const std::int32_t G = 640 - qx;
            const std::int32_t H = qy;
            if (G < H) {
                spawn.nBaseX = TruncToInt(v.sx + 640 - w);
                spawn.nBaseY = TruncToInt(v.sy + qy - G);
            } else {
                spawn.nBaseX = TruncToInt(v.sx + qx + H - w);
                spawn.nBaseY = TruncToInt(v.sy);
            }
            spawn.nStepX = TruncToInt(K * (z ? -w : -t - w));
            spawn.nStepY = TruncToInt(K * (z ? h : t + h));
            spawn.dVX = -sK;
            spawn.dVY = sK;
            break;
        }
        case 10: {
            const std::int32_t G = qx;
            const std::int32_t H = 480 - qy;
            if (G < H) {
                spawn.nBaseX = TruncToInt(v.sx);
                spawn.nBaseY = TruncToInt(v.sy + qy + G - h);
            } else {
                spawn.nBaseX = TruncToInt(v.sx + G - H);
                spawn.nBaseY = TruncToInt(v.sy + 480 - h);
            }
            spawn.nStepX = TruncToInt(K * (z ? w : t + w));
            spawn.nStepY = TruncToInt(K * (z ? -h : -t - h));
            spawn.dVX = sK;
            spawn.dVY = -sK;
            break;
        }
        case 11: {
            const std::int32_t G = qx;
            const std::int32_t H = qy;
            if (G < H) {
                spawn.nBaseX = TruncToInt(v.sx);
                spawn.nBaseY = TruncToInt(v.sy + qy - G);
            } else {
                spawn.nBaseX = TruncToInt(v.sx + G - H);
                spawn.nBaseY = TruncToInt(v.sy);
            }
            spawn.nStepX = TruncToInt(K * (z ? w : t + w));
            spawn.nStepY = TruncToInt(K * (z ? h : t + h));
            spawn.dVX = sK;
            spawn.dVY = sK;
            break;
        }
        default:
            break;
    }
    // Diagonal columns step by c × K on both axes, across the line, and the base moves back by K ×
    // f.
    if (m >= 2 && dir >= 8 && dir <= 11) {
        // |K × f| < 2^33: a truncation in 64 bits.
        const auto kf = static_cast<std::int64_t>(K * static_cast<double>(f));
        if (dir == 8 || dir == 11) {
            spawn.nColStepX = TruncToInt(c * K);
            spawn.nColStepY = TruncToInt(-c * K);
            spawn.nBaseX = Wrap32(std::int64_t{spawn.nBaseX} - kf);
            spawn.nBaseY = Wrap32(std::int64_t{spawn.nBaseY} + kf);
        } else {
            spawn.nColStepX = TruncToInt(c * K);
            spawn.nColStepY = TruncToInt(c * K);
            spawn.nBaseX = Wrap32(std::int64_t{spawn.nBaseX} - kf);
            spawn.nBaseY = Wrap32(std::int64_t{spawn.nBaseY} - kf);
        }
    }
    AddOffsets(spawn);
}

void PlaceThunderAngled(SpawnInfo& spawn, const cActorBase& ref, const cEdShot& shot) {
    PlaceThunder(spawn, ref, shot);
    // Thunder keeps its unangled place; only the velocity turns by the extra angle.
    SetAngleVelocity(spawn, static_cast<double>(spawn.nAngle) + DirectionAngle(spawn.nDirection));
}

void PlaceCentre(SpawnInfo& spawn, const cActorBase& firer) {
    const View v = CurrentView();
    const Rim F = RimOf(firer);
    // The object is centred on the firer in stage coordinates, and the offsets are added with a
    // 32-bit wrap.
    spawn.nBaseX = Wrap32(std::int64_t{TruncToInt(F.L + (F.SW >> 1) + v.sx - (spawn.nWidth >> 1))} +
                          spawn.nOffsetX);
    spawn.nBaseY = Wrap32(
        std::int64_t{TruncToInt(F.T + (F.SH >> 1) + v.sy - (spawn.nHeight >> 1))} + spawn.nOffsetY);
}

bool SpawnFormationObject(ObjectList<cProjectile>* list, SpawnInfo& spawn, cActorBase& firer,
                          cCommandInstance& cmd, const cEdShot& shot) {
    cGameScene* scene = lpGame;
    // With no scene or no command, nothing is made, and the volley goes on.
    if (!scene || !cmd.m_pCmd) return true;
    const double x = spawn.nX;
    const double y = spawn.nY;
    switch (cmd.m_pCmd->FlowType()) {
        case kCmdShot:
            // A null list makes no shot but still counts as success.
            return !list || LaunchProjectile(*list, firer, kCmdShot, shot, spawn);
        case kCmdSummonBlock: {
            const cEdBlock* record =
                PaletteEntry(EdCommonPalette.vecBlock, EdStageWork.vecBlockPalette, shot);
            // A block summon's result is not checked; it always counts as success.
            scene->SpawnBlock(x, y, shot, *record);
            break;
        }
        case kCmdSummonChara: {
            // Facing is 1 for right and 0 for left; the shot's reverse flag flips it.
            int facing = firer.m_bFacingRight ? 1 : 0;
            if (shot.bReverseFacing) facing = 1 - facing;
            const cEdChara* record =
                PaletteEntry(EdCommonPalette.vecChara, EdStageWork.vecCharaPalette, shot);
            // The group defaults to the chara record's side. Mode 1 takes the firer's group and
            // mode 2 the shot's own side.
            int group = record->nSide;
            if (shot.nSummonSideMode == 1)
                group = firer.m_nGroup;
            else if (shot.nSummonSideMode == 2)
                group = shot.nSide;
            return scene->SpawnChara(Stage.CharaList, x, y, group, facing, shot, *record,
                                     scene->CharaSerial());
        }
        case kCmdSummonItem: {
            const cEdItem* record =
                PaletteEntry(EdCommonPalette.vecItem, EdStageWork.vecItemPalette, shot);
            return scene->SpawnItem(Stage.ItemList, x, y, shot, *record, scene->ItemSerial());
        }
        default:
            break;
    }
    return true;
}
