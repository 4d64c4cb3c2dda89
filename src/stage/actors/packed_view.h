// The view's place as a walk over a whole crowd asks it, both axes at once: each object's
// screen test (IsOnScreen) and screen rectangle (UpdateScreenRect) take its place and far edges
// two by two, x beside y, as they lie in the object. The answers are those of the one-axis
// forms, bit for bit: the same comparisons (false on an edge that is not a number), the same
// subtractions in the same order, the same truncation (INT_MIN for what does not fit) and the
// same wrapping sums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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
// The packed loads and stores take two neighbouring members at once: x beside y, right beside
// bottom, offset x beside offset y, sprite width beside height, and a rectangle's four edges.
// Should the object class ever be reordered, these fail here instead of the walk reading the
// wrong members. (offsetof of a class with virtual members is an extension GCC and clang both
// take, as long as it has no virtual base; their warning about it says only that.)
static_assert(offsetof(IntRect, top) == 4 && offsetof(IntRect, right) == 8 &&
              offsetof(IntRect, bottom) == 12 && sizeof(IntRect) == 16);
static_assert(offsetof(DoubleRect, top) == 8 && offsetof(DoubleRect, right) == 16 &&
              offsetof(DoubleRect, bottom) == 24 && sizeof(DoubleRect) == 32);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(cGameObject, m_dY) == offsetof(cGameObject, m_dX) + sizeof(double));
static_assert(offsetof(cGameObject, m_dBottom) == offsetof(cGameObject, m_dRight) + sizeof(double));
static_assert(offsetof(cGameObject, m_nOffsetY) ==
              offsetof(cGameObject, m_nOffsetX) + sizeof(std::int32_t));
static_assert(offsetof(cGameObject, m_nSpriteH) ==
              offsetof(cGameObject, m_nSpriteW) + sizeof(std::int32_t));
static_assert(std::is_same_v<decltype(cGameObject::m_rcScreen), IntRect>);
static_assert(std::is_same_v<decltype(cGameObject::m_dX), double> &&
              std::is_same_v<decltype(cGameObject::m_dRight), double> &&
              std::is_same_v<decltype(cGameObject::m_nOffsetX), std::int32_t> &&
              std::is_same_v<decltype(cGameObject::m_nSpriteW), std::int32_t>);
#pragma GCC diagnostic pop
#endif
