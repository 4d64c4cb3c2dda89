// Everything a character's one-tick step writes, as bits: a NaN or a zero's sign that differs
// shows. Tests of the steps compare two characters stepped by different paths with it.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "stage/actors/actor.h"

inline std::vector<std::uint64_t> StepState(const cCharaActor& a) {
    std::vector<std::uint64_t> state;
    for (const double v :
         {a.m_dX, a.m_dY, a.m_dRight, a.m_dBottom, a.m_dVX, a.m_dVY, a.m_dMoveVX, a.m_dMoveVY,
          a.m_dKnockVX, a.m_dKnockVY, a.m_dKnockVYApplied, a.m_BodyBox.dLeft, a.m_BodyBox.dTop,
          a.m_BodyBox.dRight, a.m_BodyBox.dBottom, a.m_ShotBox.dLeft, a.m_ShotBox.dTop,
          a.m_ShotBox.dRight, a.m_ShotBox.dBottom})
        state.push_back(std::bit_cast<std::uint64_t>(v));
    for (const std::int32_t v : {a.m_nCellLeft, a.m_nCellTop, a.m_nCellRight, a.m_nCellBottom})
        state.push_back(static_cast<std::uint32_t>(v));
    return state;
}
