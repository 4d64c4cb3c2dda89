#include "stage/collision/block_chara_leashes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "stage/actors/stage_objects.h"
#include "stage/collision/broad_phase.h"

namespace {

// The grid's cells, in dots on a side (doubled until the grid holds few enough cells).
constexpr double kCellSize = 32;
constexpr std::size_t kMaxCells = std::size_t{1} << 16;
// A leash or a held region over more cells than this is not placed in the grid.
constexpr std::int64_t kMaxSpanCells = 64;
// How far a block character moves before it is leashed again: a lift that creeps a dot a
// frame keeps its leash for dozens of ticks.
constexpr double kLeashSlack = 4;
// How far around the box asked about an answer is held: the strip under the feet and the
// actor's moves of several ticks stay within it.
constexpr double kHoldMargin = 6;

using block_chara_boxes::Grown;
using block_chara_boxes::Hull;
using block_chara_boxes::Within;

// Within(Normalised(BoxOf(chara)), leash), both axes at once where the processor allows: the
// same minimum and maximum of each pair of edges (the second edge unless the first is below,
// or above), the same comparisons (false for a coordinate that is not a number).
bool InLeash(const cCharaActor& chara, const DoubleRect& leash) {
#if defined(__SSE2__)
    const __m128d nearEdges = _mm_set_pd(chara.m_dY, chara.m_dX);
    const __m128d farEdges = _mm_set_pd(chara.m_dBottom, chara.m_dRight);
    const __m128d low = _mm_min_pd(farEdges, nearEdges);
    const __m128d high = _mm_max_pd(farEdges, nearEdges);
    const __m128d fromLow = _mm_cmple_pd(_mm_set_pd(leash.top, leash.left), low);
    const __m128d toHigh = _mm_cmple_pd(high, _mm_set_pd(leash.bottom, leash.right));
    return _mm_movemask_pd(_mm_and_pd(fromLow, toHigh)) == 3;
#else
    return Within(Normalised(BoxOf(chara)), leash);
#endif
}

bool Finite(const DoubleRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

// Whether a box's coordinates are of a size that the grid's extent may take in; a box beyond
// falls in the edge cells.
constexpr double kFarthest = 1e9;
bool Moderate(const DoubleRect& r) {
    return std::fabs(r.left) <= kFarthest && std::fabs(r.top) <= kFarthest &&
           std::fabs(r.right) <= kFarthest && std::fabs(r.bottom) <= kFarthest;
}

// The cell of a finite coordinate, clamped to the grid: clamping keeps the order of
// coordinates, so boxes that meet keep cells that meet.
std::int32_t CellOf(double at, double origin, double size, std::int32_t cells) {
    const double cell = std::clamp(std::floor((at - origin) / size), 0.0, double(cells - 1));
    return static_cast<std::int32_t>(cell);
}

}  // namespace

bool BlockCharaLeashes::SyncDue(const ObjectList<cCharaActor>& charas) {
    if (!m_waiting.Matches(charas)) {
        m_waiting.Take(charas);
        m_warmUp.Start(false);
    }
    return m_warmUp.Past();
}

void BlockCharaLeashes::Sync(const ObjectList<cCharaActor>& charas) {
    m_warmUp.CheckPast();
    const std::vector<cCharaActor*>& blocks = BlockCharas(charas);
    const bool listChanged = m_compared != &charas || m_comparedStamp != charas.Stamp();
    bool rebuild = m_cells.empty() || !SameBlockCharas(blocks, listChanged);
    bool releashed = false;
    // Every block character is looked at in every tick in which a crowd asks: the arrays are
    // read through plain pointers, which a leash taken again leaves where they are.
    cCharaActor* const* members = m_charas.data();
    const std::int32_t* serials = m_serials.data();
    const DoubleRect* leashes = m_leashes.data();
    const std::size_t n = rebuild ? 0 : m_charas.size();
    for (std::size_t i = 0; i < n; ++i) {
        const cCharaActor& chara = *members[i];
        // A serial or a kind changed without a note: the answers start again.
        if (chara.m_nSerial != serials[i] || chara.m_Chara.b32Mode == 0) {
            rebuild = true;
            break;
        }
        if (InLeash(chara, leashes[i])) continue;
        if (!Releash(static_cast<std::uint32_t>(i))) {
            rebuild = true;
            break;
        }
        releashed = true;
    }
    if (rebuild) Rebuild(blocks);
    ++m_nSyncs;
    if (rebuild || releashed) m_nGridSync = m_nSyncs;
    m_synced.Take(charas);
    m_compared = &charas;
    m_comparedStamp = charas.Stamp();
}

bool BlockCharaLeashes::SameBlockCharas(const std::vector<cCharaActor*>& blocks,
                                        bool listChanged) const {
    if (blocks != m_charas) return false;
    // The same addresses may hold other characters once the list changed.
    if (listChanged)
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i]->Id() != m_ids[i]) return false;
    return true;
}

void BlockCharaLeashes::Rebuild(const std::vector<cCharaActor*>& blocks) {
    ++m_epoch;
    const std::size_t n = blocks.size();
    m_charas = blocks;
    m_ids.resize(n);
    m_serials.resize(n);
    m_leashes.resize(n);
    m_spans.assign(n, Span{});
    m_isEverywhere.assign(n, 0);
    m_everywhere.clear();
    // The grid spans the finite leashes; those beyond it later fall in its edge cells.
    bool any = false;
    DoubleRect bounds{0, 0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const cCharaActor& chara = *blocks[i];
        m_ids[i] = chara.Id();
        m_serials[i] = chara.m_nSerial;
        m_leashes[i] = Grown(Normalised(BoxOf(chara)), kLeashSlack);
        if (!Moderate(m_leashes[i])) continue;
        bounds = any ? Hull(bounds, m_leashes[i]) : m_leashes[i];
        any = true;
    }
    m_originX = bounds.left;
    m_originY = bounds.top;
    m_cellSize = kCellSize;
    const auto count = [&](double extent) {
        return std::min(std::floor(extent / m_cellSize) + 1, 65536.0);
    };
    while (count(bounds.right - bounds.left) * count(bounds.bottom - bounds.top) >
           double(kMaxCells))
        m_cellSize *= 2;
    m_cellsX = static_cast<std::int32_t>(count(bounds.right - bounds.left));
    m_cellsY = static_cast<std::int32_t>(count(bounds.bottom - bounds.top));
    m_cells.resize(static_cast<std::size_t>(m_cellsX) * static_cast<std::size_t>(m_cellsY));
    for (Cell& cell : m_cells) {
        cell.places.clear();
        cell.stamp = 0;
    }
    m_columnStamps.assign(static_cast<std::size_t>(m_cellsX), 0);
    m_counter = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto place = static_cast<std::uint32_t>(i);
        Span span;
        if (!SpanOf(m_leashes[i], span)) {
            m_isEverywhere[i] = 1;
            m_everywhere.push_back(place);
            continue;
        }
        m_spans[i] = span;
        // In list order: each cell's places ascend.
        for (std::int32_t y = span.y0; y <= span.y1; ++y)
            for (std::int32_t x = span.x0; x <= span.x1; ++x) CellAt(x, y).places.push_back(place);
    }
}

bool BlockCharaLeashes::SpanOf(const DoubleRect& box, Span& span) const {
    if (!Finite(box)) return false;
    span.x0 = CellOf(box.left, m_originX, m_cellSize, m_cellsX);
    span.x1 = CellOf(box.right, m_originX, m_cellSize, m_cellsX);
    span.y0 = CellOf(box.top, m_originY, m_cellSize, m_cellsY);
    span.y1 = CellOf(box.bottom, m_originY, m_cellSize, m_cellsY);
    return std::int64_t{span.x1 - span.x0 + 1} * (span.y1 - span.y0 + 1) <= kMaxSpanCells;
}

bool BlockCharaLeashes::Releash(std::uint32_t place) {
    const DoubleRect leash = Grown(Normalised(BoxOf(*m_charas[place])), kLeashSlack);
    Span now;
    // One that the grid could not place, or cannot now: the answers start again.
    if (m_isEverywhere[place] || !SpanOf(leash, now)) return false;
    const Span before = m_spans[place];
    for (std::int32_t y = before.y0; y <= before.y1; ++y) {
        for (std::int32_t x = before.x0; x <= before.x1; ++x) {
            if (now.Covers(x, y)) continue;
            std::vector<std::uint32_t>& places = CellAt(x, y).places;
            const auto at = std::lower_bound(places.begin(), places.end(), place);
            if (at != places.end() && *at == place) places.erase(at);
        }
    }
    // A cell it reaches anew may be in a held region: that answer no longer serves.
    const std::uint64_t stamp = ++m_counter;
    for (std::int32_t y = now.y0; y <= now.y1; ++y) {
        for (std::int32_t x = now.x0; x <= now.x1; ++x) {
            if (before.Covers(x, y)) continue;
            Cell& cell = CellAt(x, y);
            cell.places.insert(std::lower_bound(cell.places.begin(), cell.places.end(), place),
                               place);
            cell.stamp = stamp;
            m_columnStamps[static_cast<std::size_t>(x)] = stamp;
        }
    }
    m_spans[place] = now;
    m_leashes[place] = leash;
    return true;
}

bool BlockCharaLeashes::CellsUnchangedSince(const ActorKeptAnswers::HeldBlockCharas& held) const {
    // A column whose cells all kept their stamps is passed over whole.
    for (std::int32_t x = held.cells[0]; x <= held.cells[2]; ++x) {
        if (m_columnStamps[static_cast<std::size_t>(x)] <= held.nStamp) continue;
        for (std::int32_t y = held.cells[1]; y <= held.cells[3]; ++y)
            if (CellAt(x, y).stamp > held.nStamp) return false;
    }
    return true;
}

const std::vector<cCharaActor*>* BlockCharaLeashes::NearChecked(const DoubleRect& query,
                                                                const cActorBase& asking) {
    ActorKeptAnswers::HeldBlockCharas& held = asking.m_Kept.heldBlockCharas;
    const DoubleRect q = Normalised(query);
    if (held.nEpoch == m_epoch && Within(q, held.region) && CellsUnchangedSince(held)) {
        ++m_nHeld;
        held.nSync = m_nSyncs;
        return &held.near;
    }
    const DoubleRect region = Grown(Hull(q, Normalised(BoxOf(asking))), kHoldMargin);
    Span span;
    if (!Finite(q) || !SpanOf(region, span)) return nullptr;
    ++m_nGathered;
    m_gather.assign(m_everywhere.begin(), m_everywhere.end());
    for (std::int32_t y = span.y0; y <= span.y1; ++y) {
        for (std::int32_t x = span.x0; x <= span.x1; ++x) {
            const std::vector<std::uint32_t>& places = CellAt(x, y).places;
            m_gather.insert(m_gather.end(), places.begin(), places.end());
        }
    }
    std::sort(m_gather.begin(), m_gather.end());
    m_gather.erase(std::unique(m_gather.begin(), m_gather.end()), m_gather.end());
    held.near.clear();
    for (const std::uint32_t place : m_gather) held.near.push_back(m_charas[place]);
    held.nEpoch = m_epoch;
    held.nStamp = m_counter;
    held.nSync = m_nSyncs;
    held.region = region;
    held.cells[0] = span.x0;
    held.cells[1] = span.y0;
    held.cells[2] = span.x1;
    held.cells[3] = span.y1;
    return &held.near;
}

void BlockCharaLeashes::HoldLift(const cActorBase& asking, std::int32_t serial,
                                 cCharaActor* lift) const {
    ActorKeptAnswers::HeldBlockCharas& held = asking.m_Kept.heldBlockCharas;
    held.nLiftEpoch = m_epoch;
    held.nLiftSerial = serial;
    held.pLift = lift;
}
