// The bounds of the shot lists that let the hit pass pass over a list: a list they say cannot
// meet a box holds no box that meets it (on random layouts with inverted, NaN and infinite
// boxes), and they say nothing once the projectile list has changed or before a pass ended.
// Two sets' extremes asked while one set's still grow say what the whole extremes say.
#include "stage/projectiles/shot_bounds.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "stage/collision/box_extremes.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A box with its edges alone set.
HitBoxSet Box(double l, double t, double r, double b) {
    return HitBoxSet{l, t, r, b};
}

// The hit pass's test of an actor's box against a shot's: closed intervals.
bool Overlap(const HitBoxSet& a, const HitBoxSet& s) {
    return a.dLeft <= s.dRight && a.dRight >= s.dLeft && a.dTop <= s.dBottom && a.dBottom >= s.dTop;
}

double Coordinate(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> at(0, 50);
    const int k = kind(rng);
    if (k < 3) return kNaN;
    if (k < 5) return k == 3 ? kInf : -kInf;
    return 4.0 * at(rng);
}

TEST(ShotBounds, AListTheySayCannotMeetABoxHoldsNoBoxThatMeetsIt) {
    std::mt19937 rng(11);
    constexpr int kLists = 3;
    for (int layout = 0; layout < 300; ++layout) {
        std::vector<std::vector<HitBoxSet>> lists(kLists);
        ShotBounds bounds;
        bounds.Start(kLists);
        std::uniform_int_distribution<int> count(0, 6);
        for (int list = 0; list < kLists; ++list) {
            for (int n = count(rng); n > 0; --n) {
                // Boxes of any orientation, inverted ones among them.
                const HitBoxSet box =
                    Box(Coordinate(rng), Coordinate(rng), Coordinate(rng), Coordinate(rng));
                lists[list].push_back(box);
                bounds.Add(list, box);
            }
        }
        bounds.Finish(7);
        for (int query = 0; query < 20; ++query) {
            const HitBoxSet actor =
                Box(Coordinate(rng), Coordinate(rng), Coordinate(rng), Coordinate(rng));
            for (int list = 0; list < kLists; ++list) {
                bool meets = false;
                for (const HitBoxSet& shot : lists[list]) meets = meets || Overlap(actor, shot);
                if (meets) {
                    EXPECT_TRUE(bounds.MayMeet(7, list, actor)) << "layout " << layout;
                }
            }
        }
    }
}

TEST(ShotBounds, SayWhatTheyKnowOnlyForTheStampOfTheirPass) {
    ShotBounds bounds;
    const HitBoxSet away = Box(100, 100, 110, 110);
    // Before any pass, and during one, every list may meet anything.
    EXPECT_TRUE(bounds.MayMeet(1, 0, away));
    bounds.Start(2);
    bounds.Add(0, Box(0, 0, 15, 15));
    bounds.Add(5, Box(100, 100, 110, 110));  // in no list of the scene: not counted
    bounds.Add(-1, Box(100, 100, 110, 110));
    EXPECT_TRUE(bounds.MayMeet(1, 0, away));
    bounds.Finish(1);
    struct Case {
        std::uint64_t stamp;
        int list;
        HitBoxSet box;
        bool mayMeet;
    };
    const Case cases[] = {
        {1, 0, away, false},                  // apart
        {1, 0, Box(15, 15, 20, 20), true},    // sharing a corner
        {1, 0, Box(16, 0, 20, 15), false},    // one dot to the right
        {1, 0, Box(-5, -5, 100, 100), true},  // around it
        {1, 1, Box(0, 0, 15, 15), false},     // an empty list meets nothing
        {1, 0, Box(kNaN, 0, 15, 15), false},  // not a number meets nothing
        {2, 0, away, true},                   // the list has changed since
        {1, 2, away, true},                   // a list the pass did not know
        {1, -1, away, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bounds.MayMeet(c.stamp, c.list, c.box), c.mayMeet)
            << c.stamp << " " << c.list << " " << c.box.dLeft;
}

// The whole extremes of two sets, edge by edge in plain comparisons (a coordinate that is not
// a number left out), and the four tests between them: what every walk over the sets must say.
bool WholeExtremesMeet(const std::vector<HitBoxSet>& one, const std::vector<HitBoxSet>& other) {
    auto extremes = [](const std::vector<HitBoxSet>& set) {
        HitBoxSet e = Box(kInf, kInf, -kInf, -kInf);
        for (const HitBoxSet& b : set) {
            if (b.dLeft < e.dLeft) e.dLeft = b.dLeft;
            if (b.dTop < e.dTop) e.dTop = b.dTop;
            if (b.dRight > e.dRight) e.dRight = b.dRight;
            if (b.dBottom > e.dBottom) e.dBottom = b.dBottom;
        }
        return e;
    };
    return Overlap(extremes(one), extremes(other));
}

TEST(BoxExtremes, SetsAskedWhileGrowingMeetAsTheirWholeExtremesSay) {
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> size(0, 80);
    std::uniform_int_distribution<int> rare(0, 299);
    std::uniform_int_distribution<int> at(0, 200);
    int early = 0;
    int met = 0;
    for (int round = 0; round < 900; ++round) {
        SCOPED_TRACE(round);
        // Sizes at random, and now and then a whole number of asks' worth or one off it.
        auto count = [&]() -> std::size_t {
            const int n = size(rng);
            return static_cast<std::size_t>(round % 5 == 0 ? n / 16 * 16 + n % 3 - 1 + (n < 16)
                                                           : n);
        };
        std::vector<HitBoxSet> one(count());
        std::vector<HitBoxSet> other(count());
        // Each set in a stretch of its own, the two stretches apart, touching or crossing;
        // now and then an edge not a number or infinite.
        const double gap = 10.0 * (round % 7) - 20.0;
        auto edge = [&](double from) {
            const int r = rare(rng);
            if (r == 0) return kNaN;
            if (r == 1) return r % 2 ? kInf : -kInf;
            return from + at(rng);
        };
        for (HitBoxSet& box : one) box = Box(edge(0), edge(0), edge(0), edge(0));
        for (HitBoxSet& box : other) box = Box(edge(200 + gap), edge(0), edge(200 + gap), edge(0));
        const bool whole = WholeExtremesMeet(one, other);
        BoxExtremes a;
        BoxExtremes b;
        for (const HitBoxSet& box : one) a.Add(box);
        for (const HitBoxSet& box : other) b.Add(box);
        EXPECT_EQ(a.MayMeet(b), whole);
        EXPECT_EQ(b.MayMeet(a), whole);
        std::size_t asked = 0;
        auto boxOf = [&asked](const HitBoxSet& box) -> const HitBoxSet& {
            ++asked;
            return box;
        };
        EXPECT_EQ(SetsMayMeet(one, other, boxOf), whole);
        early += asked < one.size() + other.size();
        asked = 0;
        EXPECT_EQ(SetsMayMeet(other, one, boxOf), whole);
        met += whole;
    }
    // Sets that meet, sets that do not, and walks cut short are all met often.
    EXPECT_GT(met, 90);
    EXPECT_LT(met, 810);
    EXPECT_GT(early, 45);
}

// Two sets that meet at one corner alone, or at one edge, or miss by a dot there: the one box
// of each that reaches it stands anywhere in its set, among boxes that cannot reach it (some
// with edges not a number or infinite the wrong way), so walks end or go on at every place.
TEST(BoxExtremes, SetsThatMeetAtOneCornerOnlyMeetWhereverThatBoxStands) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(1, 50);
    std::uniform_int_distribution<int> in(0, 90);
    struct Case {
        const char* name;
        HitBoxSet reach;  // the other set's box that reaches toward the first's corner (100, 100)
        bool meet;
    };
    const Case cases[] = {
        {"corner on corner", Box(100, 100, 150, 150), true},
        {"a dot right of the corner", Box(101, 100, 150, 150), false},
        {"a dot below the corner", Box(100, 101, 150, 150), false},
        {"along the right edge", Box(100, 20, 150, 60), true},
        {"inverted, corner on corner", Box(150, 150, 100, 100), false},
        {"left edge not a number", Box(kNaN, 100, 150, 150), false},
        {"left edge at minus infinity", Box(-kInf, 100, 150, 150), true},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            std::vector<HitBoxSet> one(static_cast<std::size_t>(size(rng)));
            std::vector<HitBoxSet> other(static_cast<std::size_t>(size(rng)));
            for (HitBoxSet& box : one) box = Box(in(rng), in(rng), in(rng) + 10, in(rng) + 10);
            for (HitBoxSet& box : other)
                box = Box(in(rng) + 110, in(rng) + 110, in(rng) + 120, in(rng) + 120);
            // The first set reaches (100, 100) with one box; the other with the case's.
            one[std::uniform_int_distribution<std::size_t>(0, one.size() - 1)(rng)] =
                Box(in(rng), in(rng), 100, 100);
            other[std::uniform_int_distribution<std::size_t>(0, other.size() - 1)(rng)] = c.reach;
            // The wrong way round: an edge that cannot widen its side of the extremes.
            if (round % 3 == 0) other.push_back(Box(kInf, 150, kNaN, -kInf));
            ASSERT_EQ(WholeExtremesMeet(one, other), c.meet);
            auto boxOf = [](const HitBoxSet& box) -> const HitBoxSet& { return box; };
            EXPECT_EQ(SetsMayMeet(one, other, boxOf), c.meet);
            EXPECT_EQ(SetsMayMeet(other, one, boxOf), c.meet);
        }
    }
}

}  // namespace
