// The grid of boxes that gives the pairwise walks their candidates: on random layouts (boxes
// that share edges, inverted, empty, huge, far away, NaN and infinite), the pairs it lets
// through are those of the walk over every pair, in that walk's order.
#include "stage/collision/broad_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

// The test the hit passes make: closed intervals.
bool Overlap(const DoubleRect& a, const DoubleRect& b) {
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A box of a random kind; coordinates on a 4-dot lattice so that shared edges are common.
// Plain boxes are the grid's common case: small, finite, none of them placed everywhere.
DoubleRect RandomBox(std::mt19937& rng, double spread, bool plain = false) {
    std::uniform_int_distribution<int> kind(0, plain ? 79 : 99);
    std::uniform_int_distribution<int> at(0, static_cast<int>(spread / 4));
    std::uniform_int_distribution<int> size(0, 10);
    const double x = 4.0 * at(rng), y = 4.0 * at(rng);
    const double w = 4.0 * size(rng), h = 4.0 * size(rng);
    const int k = kind(rng);
    if (k < 70) return {x, y, x + w, y + h};
    if (k < 75) return {x, y, x, y};                                      // a point
    if (k < 80) return {x + w, y + h, x, y};                              // inverted
    if (k < 84) return {x - 40 * w, y - 40 * h, x + 40 * w, y + 40 * h};  // a giant
    if (k < 86) return {x, y, x + spread, y};                             // a long strip
    if (k < 88) return {1e13 + x, y, 1e13 + x + w, y + h};                // beyond the map
    if (k < 90) return {-kInf, y, x, y + h};
    if (k < 92) return {x, y, kInf, kInf};
    if (k < 94) return {kNaN, y, x, y + h};
    if (k < 96) return {x, kNaN, kNaN, y};
    if (k < 98) return {-1e300, -1e300, 1e300, 1e300};
    return {x + 0.5, y + 0.25, x + w - 0.125, y + h};  // off the lattice
}

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// Every row against every box from `first` on, as the hit passes walked them.
Pairs FullWalk(const std::vector<DoubleRect>& rows, const std::vector<DoubleRect>& boxes,
               const std::vector<bool>& present, std::size_t first) {
    Pairs pairs;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t i = first; i < boxes.size(); ++i)
            if (present[i] && Overlap(rows[r], boxes[i])) pairs.emplace_back(r, i);
    return pairs;
}

Pairs GridWalk(BroadPhase& grid, const std::vector<DoubleRect>& rows,
               const std::vector<DoubleRect>& boxes, std::size_t first) {
    Pairs pairs;
    std::vector<std::uint32_t> candidates;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        grid.Gather(rows[r], first, candidates);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            // Ascending and each once.
            if (k > 0) {
                EXPECT_LT(candidates[k - 1], candidates[k]);
            }
            EXPECT_GE(candidates[k], first);
            if (Overlap(rows[r], boxes[candidates[k]])) pairs.emplace_back(r, candidates[k]);
        }
    }
    return pairs;
}

TEST(BroadPhase, MeetsThePairsOfTheFullWalkInItsOrder) {
    struct Case {
        const char* name;
        std::size_t boxes;
        std::size_t rows;
        double spread;
        bool plain = false;
    };
    const Case cases[] = {
        {"few boxes, no grid", 10, 40, 200},
        {"a pile: everyone touches", 300, 300, 16},
        {"a crowd on a screen", 400, 200, 640},
        {"spread over a wide stage", 800, 300, 40000},
        {"plain boxes, most queries within one cell", 400, 400, 640, true},
    };
    std::mt19937 rng(12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int layout = 0; layout < 8; ++layout) {
            std::vector<DoubleRect> boxes, rows;
            std::vector<bool> present;
            for (std::size_t i = 0; i < c.boxes; ++i) {
                boxes.push_back(RandomBox(rng, c.spread, c.plain));
                present.push_back(rng() % 10 != 0);
            }
            for (std::size_t r = 0; r < c.rows; ++r)
                rows.push_back(RandomBox(rng, c.spread, c.plain));
            BroadPhase grid;
            grid.Start(boxes.size());
            for (std::size_t i = 0; i < boxes.size(); ++i)
                if (present[i]) grid.Add(i, boxes[i]);
            grid.Finish();
            for (std::size_t first : {std::size_t{0}, c.boxes / 3, c.boxes}) {
                const Pairs expected = FullWalk(rows, boxes, present, first);
                EXPECT_EQ(GridWalk(grid, rows, boxes, first), expected) << "from " << first;
            }
        }
    }
}

TEST(BroadPhase, ABoxNotAddedIsNoCandidateAndABuildTakesTheBoxesAsTheyAreNow) {
    std::vector<DoubleRect> boxes;
    for (int i = 0; i < 100; ++i) boxes.push_back({i * 10.0, 0, i * 10.0 + 9, 9});
    BroadPhase grid;
    grid.Start(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (i != 50) grid.Add(i, boxes[i]);
    grid.Finish();
    std::vector<std::uint32_t> out;
    grid.Gather({500, 0, 500, 0}, 0, out);
    for (std::uint32_t i : out) EXPECT_NE(i, 50u);
    // Shared edges meet: 499..510 touches boxes 49 and 51 (50 is left out).
    grid.Gather({499, 5, 510, 5}, 0, out);
    EXPECT_NE(std::find(out.begin(), out.end(), 49u), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), 51u), out.end());

    // Box 7 moves next to box 90: the grid built again meets it there, and not where it was.
    boxes[7] = {905, 0, 905, 9};
    grid.Start(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) grid.Add(i, boxes[i]);
    grid.Finish();
    const std::vector<DoubleRect> rows = {{905, 1, 905, 1}, {75, 1, 75, 1}, {60, 0, 80, 0}};
    const Pairs pairs = GridWalk(grid, rows, boxes, 0);
    EXPECT_EQ(pairs, FullWalk(rows, boxes, std::vector<bool>(boxes.size(), true), 0));
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::pair<std::size_t, std::size_t>{0, 7}),
              pairs.end());
}

}  // namespace
