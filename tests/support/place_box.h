// An object put at (x, y) by a test: its box's far edges and the cells it covers follow, as
// the steps of play leave them.
#pragma once

#include "stage/actors/game_object.h"

inline void PlaceBox(cGameObject& o, double x, double y) {
    o.m_dX = x;
    o.m_dY = y;
    o.m_dRight = x + o.m_nBoxW - 1;
    o.m_dBottom = y + o.m_nBoxH - 1;
    o.m_nCellLeft = static_cast<int>(o.m_dX) >> 5;
    o.m_nCellRight = static_cast<int>(o.m_dRight) >> 5;
    o.m_nCellTop = static_cast<int>(o.m_dY) >> 5;
    o.m_nCellBottom = static_cast<int>(o.m_dBottom) >> 5;
}
