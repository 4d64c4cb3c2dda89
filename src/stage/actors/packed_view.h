// The view's place as a walk over a whole crowd asks it, both axes at once: each object's
// screen test (IsOnScreen) and screen rectangle (UpdateScreenRect) take its place and far edges
// two by two, x beside y, as they lie in the object. The answers are those of the one-axis
// forms, bit for bit: the same comparisons (false on an edge that is not a number), the same
// subtractions in the same order, the same truncation (INT_MIN for what does not fit) and the
// same wrapping sums.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stage/actors/game_object.h"

class PackedView {
public:
#if defined(__SSE2__)
    // An object's place (x, y) and far edges (right, bottom), loaded once for every question.
    struct Place {
        __m128d nearEdges;
        __m128d farEdges;
    };

    explicit PackedView(const ViewPlace& view)
        : m_start(_mm_set_pd(view.sy, view.sx)),
          m_end(_mm_set_pd(view.syEnd, view.sxEnd)),
          m_whole(_mm_set_pd(view.iy, view.ix)) {}

    static Place PlaceOf(const cGameObject& object) {
        return {_mm_loadu_pd(&object.m_dX), _mm_loadu_pd(&object.m_dRight)};
    }
    // IsOnScreen: right >= sx, bottom >= sy, sxEnd > x and syEnd > y.
    bool OnScreen(const Place& place) const {
        const __m128d reached = _mm_cmple_pd(m_start, place.farEdges);
        const __m128d before = _mm_cmplt_pd(place.nearEdges, m_end);
        return _mm_movemask_pd(_mm_and_pd(reached, before)) == 3;
    }
    // The box as SavePosition keeps it.
    static void Save(const Place& place, DoubleRect& saved) {
        _mm_storeu_pd(&saved.left, place.nearEdges);
        _mm_storeu_pd(&saved.right, place.farEdges);
    }
    // UpdateScreenRect: left and top the truncated x − offset − whole view dots, right and
    // bottom those plus the sprite's size less 1.
    void SetScreenRect(cGameObject& object, const Place& place) const {
        const __m128i offsets =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&object.m_nOffsetX));
        const __m128d shifted = _mm_sub_pd(place.nearEdges, _mm_cvtepi32_pd(offsets));
        const __m128i nearInts = _mm_cvttpd_epi32(_mm_sub_pd(shifted, m_whole));
        const __m128i sizes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&object.m_nSpriteW));
        const __m128i farInts = _mm_add_epi32(_mm_add_epi32(nearInts, sizes), _mm_set1_epi32(-1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&object.m_rcScreen),
                         _mm_unpacklo_epi64(nearInts, farInts));
    }

private:
    __m128d m_start;
    __m128d m_end;
    __m128d m_whole;
#else
    struct Place {
        const cGameObject* object;
    };

    explicit PackedView(const ViewPlace& view) : m_view(view) {}

    static Place PlaceOf(const cGameObject& object) {
        return {&object};
    }
    bool OnScreen(const Place& place) const {
        return place.object->IsOnScreen(m_view) != 0;
    }
    static void Save(const Place& place, DoubleRect& saved) {
        saved = BoxOf(*place.object);
    }
    void SetScreenRect(cGameObject& object, const Place&) const {
        object.UpdateScreenRect(m_view);
    }

private:
    ViewPlace m_view;
#endif
};

#if defined(__SSE2__)
// The packed stores write a rectangle's four edges at once. (The object's own pairs, x beside
// y, offset x beside offset y, width beside height, lie in its class side by side, which a
// check on a class with virtual members cannot assert: the books test compares the answers.)
static_assert(offsetof(IntRect, bottom) == 12 && sizeof(IntRect) == 16);
static_assert(offsetof(DoubleRect, right) == 16 && sizeof(DoubleRect) == 32);
#endif
