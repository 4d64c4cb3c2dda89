// One axis of an object's move inside the block map: the speed limit, the step, the clamp
// of the box to the map with the code that tells where the box now lies, and the box's far
// edge, hit boxes and cells following the new position.
//
// The clamps of every object (ClampX / ClampY) and the characters' steps share these. They
// are templates on the object's class so that a class whose hit boxes are a final override
// (the characters, thousands of which step twice a tick) has them updated in place, with no
// call through the table.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/project/stage_record.h"
#include "platform/os/trunc.h"
#include "stage/actors/actor_geometry.h"
#include "stage/play/scroll_axis.h"

// The codes of a box past the far side of the map, of the stage area and of the scroll
// limits. The horizontal axis does not tell the far sides from the near ones.
struct FarSideCodes {
    int nMap;
    int nArea;
    int nLimit;
};
inline constexpr FarSideCodes kFarCodesX{3, 2, 1};
inline constexpr FarSideCodes kFarCodesY{6, 5, 4};

// The box from `pos` of `size` dots kept inside the map of the axis: before the map (or not
// a number: a damaged speed or size got into it) it goes to 0, code 3; past the far side it
// is pulled back inside (far.nMap). Otherwise the box stays and the code says where it lies:
// 2 / far.nArea outside the stage area, 1 / far.nLimit outside the scroll limits, else 0.
inline int ClampIntoMap(double& pos, std::int32_t size, const ScrollAxis& a, FarSideCodes far) {
    if (!(pos >= 0)) {
        pos = 0;
        return 3;
    }
    if (pos + size - 1 >= a.m_nExtent) {
        pos = static_cast<double>(a.m_nExtent) - size;
        return far.nMap;
    }
    if (pos < a.m_nAreaLow) return 2;
    if (pos + size - 1 >= a.m_nAreaHigh) return far.nArea;
    if (pos < a.m_nLow) return 1;
    if (pos + size - 1 >= a.m_nHigh) return far.nLimit;
    return 0;
}

// Which of the clamp's codes a caller acts on: all of them, or only those of a box leaving the
// map (3, far.nMap) and, when the far side of the stage area is asked as well, of a box past
// that side (far.nArea). For the latter two every other code reads 0: a box short of the sides
// asked is decided by two or three comparisons, whatever the near side of the area and the
// scroll limits would say.
enum class MapCodes { kAll, kLeavingMap, kLeavingArea };

template <MapCodes codes>
inline int ClampIntoMapFor(double& pos, std::int32_t size, const ScrollAxis& a, FarSideCodes far) {
    if constexpr (codes != MapCodes::kAll) {
        // The far edge as ClampIntoMap computes it; a position that is not a number fails the
        // first comparison.
        const double end = pos + size - 1;
        if (pos >= 0 && end < a.m_nExtent &&
            (codes == MapCodes::kLeavingMap || end < a.m_nAreaHigh))
            return 0;
    }
    return ClampIntoMap(pos, size, a, far);
}

// LimitSpeed at the stage's step limit. A velocity within it, as nearly every one is, is left
// as it is after one comparison of its size; any other (a NaN too) takes LimitSpeed itself.
inline void HoldToStepLimit(double& v) {
    const double limit = EdStageWork.speed.dStepSpeedLimit;
    if (std::fabs(v) <= limit) return;
    LimitSpeed(v, limit);
}

// What every clamp ends with: the far edge from the box size, the hit boxes, the cells.
template <class Object>
inline void FollowX(Object& object) {
    object.m_dRight = object.m_nBoxW + object.m_dX - 1;
    object.UpdateHitBoxX();
    object.m_nCellLeft = plat::TruncToInt(object.m_dX) >> 5;
    object.m_nCellRight = plat::TruncToInt(object.m_dRight) >> 5;
}
template <class Object>
inline void FollowY(Object& object) {
    object.m_dBottom = object.m_nBoxH + object.m_dY - 1;
    object.UpdateHitBoxY();
    object.m_nCellTop = plat::TruncToInt(object.m_dY) >> 5;
    object.m_nCellBottom = plat::TruncToInt(object.m_dBottom) >> 5;
}

// ClampX (2) / ClampY (2): the box kept inside the map, and everything that follows it; the
// clamp's code (those `codes` asks for).
template <MapCodes codes = MapCodes::kAll, class Object>
inline int KeepInMapX(Object& object) {
    const int code = ClampIntoMapFor<codes>(object.m_dX, object.m_nBoxW, GeomAxisX(), kFarCodesX);
    FollowX(object);
    return code;
}
template <MapCodes codes = MapCodes::kAll, class Object>
inline int KeepInMapY(Object& object) {
    const int code = ClampIntoMapFor<codes>(object.m_dY, object.m_nBoxH, GeomAxisY(), kFarCodesY);
    FollowY(object);
    return code;
}

// MoveX (2) / MoveY (2): the velocity held to the stage's speed limit, one step, the clamp
// into the map; the clamp's code (every code of that mode is passed on, or those `codes` asks
// for).
template <MapCodes codes = MapCodes::kAll, class Object>
inline int MoveIntoMapX(Object& object) {
    HoldToStepLimit(object.m_dVX);
    object.m_dX += object.m_dVX;
    return KeepInMapX<codes>(object);
}
template <MapCodes codes = MapCodes::kAll, class Object>
inline int MoveIntoMapY(Object& object) {
    HoldToStepLimit(object.m_dVY);
    object.m_dY += object.m_dVY;
    return KeepInMapY<codes>(object);
}
