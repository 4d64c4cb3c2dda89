// The extremes of a set of boxes, edge by edge: the least left and top, the greatest right and
// bottom. Two boxes meet (closed intervals: a.left <= b.right, a.right >= b.left, and so on)
// only when each of those four tests holds, so a box of one set can meet a box of another only
// when the same tests hold between their extremes: sets whose extremes fail them lie apart, and
// no pair of them needs to be asked.
//
// A coordinate that is not a number is left out: the test of its box against any other fails on
// it whatever the others are, so the box needs no room in the extremes. Each edge is taken as it
// is, not put in order with its opposite: the tests compare lefts with rights as they stand.
#pragma once

#include <cstddef>
#include <limits>

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"

class BoxExtremes {
public:
    void Add(const HitBoxSet& box) {
        if (box.dLeft < m_r.left) m_r.left = box.dLeft;
        if (box.dTop < m_r.top) m_r.top = box.dTop;
        if (box.dRight > m_r.right) m_r.right = box.dRight;
        if (box.dBottom > m_r.bottom) m_r.bottom = box.dBottom;
    }
    // Whether some box of this set may meet the box (false for an empty set).
    bool MayMeet(const HitBoxSet& box) const {
        return box.dLeft <= m_r.right && box.dRight >= m_r.left && box.dTop <= m_r.bottom &&
               box.dBottom >= m_r.top;
    }
    // Whether some box of this set may meet some box of the other.
    bool MayMeet(const BoxExtremes& other) const {
        const DoubleRect& o = other.m_r;
        return o.left <= m_r.right && o.right >= m_r.left && o.top <= m_r.bottom &&
               o.bottom >= m_r.top;
    }

private:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    // Empty: left past right, so that nothing meets it.
    DoubleRect m_r{kInf, kInf, -kInf, -kInf};
};

// Whether some box of one set may meet some box of the other, as the extremes of the two whole
// sets say (boxOf gives an element's box). The extremes of the smaller set are taken whole; the
// other's grow box by box, and every few boxes they are asked whether they meet those already:
// a further box only widens them, so extremes that meet go on meeting and the rest need not
// be walked. The answer is that of the two sets' whole extremes.
template <class Set, class BoxOf>
bool SetsMayMeet(const Set& one, const Set& other, BoxOf boxOf) {
    const bool oneFirst = one.size() <= other.size();
    const Set& few = oneFirst ? one : other;
    const Set& many = oneFirst ? other : one;
    BoxExtremes fixed;
    for (const auto& element : few) fixed.Add(boxOf(element));
    // The asks are spaced out: each costs about as much as a box's adding.
    constexpr std::size_t kBoxesPerAsk = 16;
    BoxExtremes growing;
    std::size_t sinceAsked = 0;
    for (const auto& element : many) {
        growing.Add(boxOf(element));
        if (++sinceAsked < kBoxesPerAsk) continue;
        sinceAsked = 0;
        if (fixed.MayMeet(growing)) return true;
    }
    return fixed.MayMeet(growing);
}
