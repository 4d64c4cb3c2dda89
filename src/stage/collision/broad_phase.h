// Which boxes of a list may meet a given box, without testing every one: a uniform grid of
// cells over the boxes as they were when it was built. A walk that tests pairs asks it for a
// row's candidates and tests those alone, in the order of the list, so that the pairs that
// really meet, and the order in which they are met, are those of the walk over every box.
//
// Boxes are closed intervals (boxes that share an edge meet), may be inverted (left past
// right), huge, or carry infinite or NaN coordinates from a damaged file. A box the grid cannot
// place (not finite, or spanning too many cells) is a candidate of every query; a query box it
// cannot place gets the whole list. Candidates are a superset of the boxes that meet the query:
// the caller always makes the exact test itself.
//
// The grid holds the boxes as they were at Build: a walk whose boxes may have moved since (a
// flow ran) builds it again before asking.
//
// A grid costs several times a walk over the boxes to make, and many walks ask only once or
// twice between two builds (the hero against a crowd, say): the first few queries after Finish
// walk the boxes themselves, and only a build that is asked more makes its cells.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stage/actors/game_object.h"

// Closed-interval overlap of two boxes: boxes that share an edge meet.
inline bool Intersects(const DoubleRect& a, const DoubleRect& b) {
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// The box with its edges in order (left <= right, top <= bottom).
inline DoubleRect Normalised(const DoubleRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

class BroadPhase {
public:
    // Starts a new grid over n boxes; Add then gives each box that takes part (indices not
    // added are never candidates), and Finish ends the build (the cells are made when the
    // queries come, after the first few walks over the boxes unless `walkFirst` is false).
    void Start(std::size_t n);
    void Add(std::size_t index, const DoubleRect& box);
    void Finish(bool walkFirst = true);

    // The candidates of the query box among indices from `from` on, in increasing order and
    // each once: every added box at those indices that meets the query is among them.
    void Gather(const DoubleRect& query, std::size_t from, std::vector<std::uint32_t>& out);

    std::size_t Size() const { return m_n; }

private:
    struct Span {
        std::int64_t x0, y0, x1, y1;
    };
    void MakeCells();
    void Scan(const DoubleRect& query, std::size_t from, std::vector<std::uint32_t>& out) const;
    bool Placeable(const DoubleRect& box) const;
    Span CellsOf(const DoubleRect& box) const;
    void AllFrom(std::size_t from, std::vector<std::uint32_t>& out) const;

    std::size_t m_n = 0;
    // The boxes given, normalised (left ≤ right, top ≤ bottom), and whether each was added,
    // and if so whether the grid can place it.
    enum Added : std::uint8_t { kNotAdded, kPlaced, kUnplaced };
    std::vector<DoubleRect> m_boxes;
    std::vector<std::uint8_t> m_added;
    std::vector<std::uint32_t> m_everywhere;
    // Whether the cells are made, and the queries since Finish.
    bool m_cellsMade = false;
    std::uint32_t m_queries = 0;
    // The grid: origin, cell size, counts; the indices of each cell in increasing order, cell
    // c's from m_cellStart[c] to m_cellStart[c + 1].
    double m_originX = 0;
    double m_originY = 0;
    double m_endX = 0;
    double m_endY = 0;
    double m_cellW = 1;
    double m_cellH = 1;
    double m_perCellW = 1;
    double m_perCellH = 1;
    std::int64_t m_cellsX = 0;
    std::int64_t m_cellsY = 0;
    // The last cell's number on each axis, as a double for the clamp.
    double m_lastCellX = 0;
    double m_lastCellY = 0;
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_cellItems;
    // Finish's own: each box's cells, and where each cell's next index goes (kept to spare
    // their allocation at every build).
    std::vector<Span> m_spans;
    std::vector<std::uint32_t> m_fill;
    // A query marks the indices it has taken, so that a box in several cells is taken once.
    std::vector<std::uint32_t> m_mark;
    std::uint32_t m_query = 0;
};
