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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"

#if defined(__SSE2__)
static_assert(alignof(HitBoxSet) >= 16, "the extremes load a box's edges two by two");
#endif

class BoxExtremes {
public:
#if defined(__SSE2__)
    // Two edges at once: left and top, right and bottom lie side by side in a box. The
    // instructions keep the second operand whenever the first is not a number or not past it,
    // which is the edge-by-edge test below.
    BoxExtremes() : m_low(_mm_set1_pd(kInf)), m_high(_mm_set1_pd(-kInf)) {}
    void Add(const HitBoxSet& box) {
        m_low = _mm_min_pd(_mm_load_pd(&box.dLeft), m_low);
        m_high = _mm_max_pd(_mm_load_pd(&box.dRight), m_high);
    }
    // Whether some box of this set may meet the box (false for an empty set).
    bool MayMeet(const HitBoxSet& box) const {
        return Meet(_mm_load_pd(&box.dLeft), _mm_load_pd(&box.dRight), m_low, m_high);
    }
    // Whether some box of this set may meet some box of the other.
    bool MayMeet(const BoxExtremes& other) const {
        return Meet(other.m_low, other.m_high, m_low, m_high);
    }

private:
    // Whether the low edges (left, top) of one lie at or before the high edges of the other,
    // and its high edges at or past the other's low edges.
    static bool Meet(__m128d low, __m128d high, __m128d otherLow, __m128d otherHigh) {
        const __m128d both = _mm_and_pd(_mm_cmple_pd(low, otherHigh), _mm_cmpge_pd(high, otherLow));
        return _mm_movemask_pd(both) == 3;
    }
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    // Empty: left past right, so that nothing meets it.
    __m128d m_low;
    __m128d m_high;
#else
    void Add(const HitBoxSet& box) {
        if (box.dLeft < m_r.left) m_r.left = box.dLeft;
        if (box.dTop < m_r.top) m_r.top = box.dTop;
        if (box.dRight > m_r.right) m_r.right = box.dRight;
        if (box.dBottom > m_r.bottom) m_r.bottom = box.dBottom;
    }
    bool MayMeet(const HitBoxSet& box) const {
        return box.dLeft <= m_r.right && box.dRight >= m_r.left && box.dTop <= m_r.bottom &&
               box.dBottom >= m_r.top;
    }
    bool MayMeet(const BoxExtremes& other) const {
        const DoubleRect& o = other.m_r;
        return o.left <= m_r.right && o.right >= m_r.left && o.top <= m_r.bottom &&
               o.bottom >= m_r.top;
    }

private:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    DoubleRect m_r{kInf, kInf, -kInf, -kInf};
#endif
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
    // The asks are spaced out: each costs about as much as a box's adding. The boxes between
    // two asks are counted off rather than tested for the set's end, the set's size being
    // known.
    constexpr std::size_t kBoxesPerAsk = 16;
    BoxExtremes growing;
    auto next = many.begin();
    for (std::size_t left = many.size(); left >= kBoxesPerAsk; left -= kBoxesPerAsk) {
        for (std::size_t k = 0; k < kBoxesPerAsk; ++k, ++next) growing.Add(boxOf(*next));
        if (fixed.MayMeet(growing)) return true;
    }
    for (; next != many.end(); ++next) growing.Add(boxOf(*next));
    return fixed.MayMeet(growing);
}
