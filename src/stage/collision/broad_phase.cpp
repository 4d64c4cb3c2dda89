#include "stage/collision/broad_phase.h"

#include <algorithm>
#include <cmath>

namespace {

// Farther than any map reaches: a box out there is no one's neighbour in a grid cell (its
// cell number would not fit), so it is a candidate of every query instead.
constexpr double kFar = 1e12;
// A box over more cells than this is a candidate of every query rather than an entry in each.
constexpr std::int64_t kMaxCellsPerBox = 16;
// Below this many boxes a walk over all of them costs less than the grid.
constexpr std::size_t kMinBoxes = 24;
// The queries of a build answered by a walk over its boxes before the cells are made: making
// them costs about as much as a few dozen such walks.
constexpr std::uint32_t kScannedQueries = 8;

}  // namespace

void BroadPhase::Start(std::size_t n) {
    m_n = n;
    // Only the boxes that are added are ever read, so the others need not be cleared; the
    // grid is built every tick, for thousands of boxes.
    m_boxes.resize(n);
    m_added.assign(n, 0);
    m_everywhere.clear();
    m_cellsX = m_cellsY = 0;
    m_cellStart.clear();
    m_cellItems.clear();
    // Marks of earlier queries are all below the next query's number, so the marks grow with
    // the boxes and are never cleared but when that number wraps.
    if (m_mark.size() < n) m_mark.resize(n, 0);
}

void BroadPhase::Add(std::size_t index, const DoubleRect& box) {
    m_boxes[index] = Normalised(box);
    m_added[index] = Placeable(m_boxes[index]) ? kPlaced : kUnplaced;
}

bool BroadPhase::Placeable(const DoubleRect& r) const {
    // Written so that NaN fails every test.
    return r.left >= -kFar && r.right <= kFar && r.top >= -kFar && r.bottom <= kFar &&
           r.left <= r.right && r.top <= r.bottom;
}

namespace {

// The cell of a coordinate along one axis, from 0 to `last`: monotone in the coordinate (the
// rounding of a subtraction and of a product with a positive number keeps the order, and so do
// the clamp and the truncation of what is left, which is not negative), so a point inside two
// boxes lies in a cell of both. Not a number, or below the first cell, is the first cell.
inline std::int64_t CellAlong(double v, double origin, double perCell, double last) {
    const double c = (v - origin) * perCell;
    const double low = 0 < c ? c : 0.0;
    return static_cast<std::int64_t>(last < low ? last : low);
}

}  // namespace

inline BroadPhase::Span BroadPhase::CellsOf(const DoubleRect& r) const {
    return {CellAlong(r.left, m_originX, m_perCellW, m_lastCellX),
            CellAlong(r.top, m_originY, m_perCellH, m_lastCellY),
            CellAlong(r.right, m_originX, m_perCellW, m_lastCellX),
            CellAlong(r.bottom, m_originY, m_perCellH, m_lastCellY)};
}

void BroadPhase::Finish(bool walkFirst) {
    m_cellsMade = false;
    m_queries = walkFirst ? 0 : kScannedQueries;
}

void BroadPhase::MakeCells() {
    m_cellsMade = true;
    std::size_t placed = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0, sumW = 0, sumH = 0;
    for (std::size_t i = 0; i < m_n; ++i) {
        if (m_added[i] != kPlaced) continue;
        const DoubleRect& r = m_boxes[i];
        if (placed == 0) {
            minX = r.left, minY = r.top, maxX = r.right, maxY = r.bottom;
        } else {
            minX = std::min(minX, r.left), minY = std::min(minY, r.top);
            maxX = std::max(maxX, r.right), maxY = std::max(maxY, r.bottom);
        }
        sumW += r.right - r.left;
        sumH += r.bottom - r.top;
        ++placed;
    }
    if (placed < kMinBoxes) {
        for (std::size_t i = 0; i < m_n; ++i)
            if (m_added[i]) m_everywhere.push_back(static_cast<std::uint32_t>(i));
        return;
    }
    // Cells about as large as the average box, fewer than a few per box.
    m_originX = minX;
    m_originY = minY;
    m_endX = maxX;
    m_endY = maxY;
    m_cellW = std::max(1.0, sumW / static_cast<double>(placed));
    m_cellH = std::max(1.0, sumH / static_cast<double>(placed));
    const double cap = 2.0 * static_cast<double>(placed) + 64;
    for (;;) {
        const double cx = std::floor((maxX - minX) / m_cellW) + 1;
        const double cy = std::floor((maxY - minY) / m_cellH) + 1;
        if (cx * cy <= cap) {
            m_cellsX = static_cast<std::int64_t>(cx);
            m_cellsY = static_cast<std::int64_t>(cy);
            m_lastCellX = cx - 1;
            m_lastCellY = cy - 1;
            m_perCellW = 1 / m_cellW;
            m_perCellH = 1 / m_cellH;
            break;
        }
        m_cellW *= 2;
        m_cellH *= 2;
    }

    const std::size_t cells = static_cast<std::size_t>(m_cellsX * m_cellsY);
    m_cellStart.assign(cells + 1, 0);
    auto eachCell = [this](const Span& s, auto&& visit) {
        for (std::int64_t y = s.y0; y <= s.y1; ++y)
            for (std::int64_t x = s.x0; x <= s.x1; ++x)
                visit(static_cast<std::size_t>(y * m_cellsX + x));
    };
    // Each box's cells, found once for the count and the fill; a box in no cell (not added,
    // not placeable or spanning too many) keeps an empty span.
    m_spans.resize(m_n);
    for (std::size_t i = 0; i < m_n; ++i) {
        Span& s = m_spans[i];
        s = Span{0, 0, -1, -1};
        if (!m_added[i]) continue;
        if (m_added[i] == kPlaced) {
            const Span cellsOf = CellsOf(m_boxes[i]);
            if ((cellsOf.x1 - cellsOf.x0 + 1) * (cellsOf.y1 - cellsOf.y0 + 1) <= kMaxCellsPerBox) {
                s = cellsOf;
                eachCell(s, [this](std::size_t c) { ++m_cellStart[c + 1]; });
                continue;
            }
        }
        m_everywhere.push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
    m_cellItems.resize(m_cellStart[cells]);
    m_fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t i = 0; i < m_n; ++i)
        eachCell(m_spans[i],
                 [&](std::size_t c) { m_cellItems[m_fill[c]++] = static_cast<std::uint32_t>(i); });
}

void BroadPhase::AllFrom(std::size_t from, std::vector<std::uint32_t>& out) const {
    out.clear();
    for (std::size_t i = from; i < m_n; ++i)
        if (m_added[i]) out.push_back(static_cast<std::uint32_t>(i));
}

// The walk over the boxes for a query the grid can place (into an emptied list): those that
// meet it, and those the grid would place nowhere, which are everyone's candidates there too.
void BroadPhase::Scan(const DoubleRect& q, std::size_t from,
                      std::vector<std::uint32_t>& out) const {
    for (std::size_t i = from; i < m_n; ++i)
        if (m_added[i] == kUnplaced || (m_added[i] == kPlaced && Intersects(m_boxes[i], q)))
            out.push_back(static_cast<std::uint32_t>(i));
}

void BroadPhase::Gather(const DoubleRect& query, std::size_t from,
                        std::vector<std::uint32_t>& out) {
    out.clear();
    if (from >= m_n) return;
    const DoubleRect q = Normalised(query);
    // A query the grid cannot place may meet anything.
    if (!Placeable(q)) {
        AllFrom(from, out);
        return;
    }
    if (!m_cellsMade) {
        if (++m_queries <= kScannedQueries) {
            Scan(q, from, out);
            return;
        }
        MakeCells();
    }
    if (m_cellsX == 0) {
        for (std::uint32_t i : m_everywhere)
            if (i >= from) out.push_back(i);
        return;
    }
    // Beside the placed boxes altogether: only those placed nowhere may meet it (the clamp to
    // the border cells would otherwise walk a whole pile standing elsewhere).
    const bool outside =
        q.right < m_originX || q.left > m_endX || q.bottom < m_originY || q.top > m_endY;
    if (outside) {
        for (std::uint32_t i : m_everywhere)
            if (i >= from) out.push_back(i);
        return;
    }
    const Span s = CellsOf(q);
    const std::int64_t cells = (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1);
    if (cells > std::max<std::int64_t>(64, static_cast<std::int64_t>(m_n / 4))) {
        AllFrom(from, out);
        return;
    }
    // Within one cell, with no box placed everywhere, the cell's boxes are each there once and
    // in increasing order already: neither the marks nor the sort are needed.
    const bool oneCell = cells == 1 && m_everywhere.empty();
    if (!oneCell && ++m_query == 0) {
        std::fill(m_mark.begin(), m_mark.end(), 0);
        m_query = 1;
    }
    for (std::uint32_t i : m_everywhere)
        if (i >= from) out.push_back(i);
    for (std::int64_t y = s.y0; y <= s.y1; ++y) {
        for (std::int64_t x = s.x0; x <= s.x1; ++x) {
            const std::size_t c = static_cast<std::size_t>(y * m_cellsX + x);
            for (std::uint32_t k = m_cellStart[c]; k < m_cellStart[c + 1]; ++k) {
                const std::uint32_t i = m_cellItems[k];
                if (i < from) continue;
                if (!oneCell) {
                    if (m_mark[i] == m_query) continue;
                    m_mark[i] = m_query;
                }
                // Boxes whose normalised intervals are apart cannot meet, however the exact
                // test reads them.
                if (Intersects(m_boxes[i], q)) out.push_back(i);
            }
        }
    }
    // Many candidates: the plain walk from `from` costs no more than sorting them.
    if (out.size() > (m_n - from) / 4 + 8) {
        AllFrom(from, out);
        return;
    }
    if (!oneCell) std::sort(out.begin(), out.end());
}
