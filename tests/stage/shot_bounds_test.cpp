// The bounds of the shot lists that let the hit pass pass over a list: a list they say cannot
// meet a box holds no box that meets it (on random layouts with inverted, NaN and infinite
// boxes), and they say nothing once the projectile list has changed or before a pass ended.
// Two sets' extremes asked while one set's still grow say what the whole extremes say.
#include "stage/projectiles/shot_bounds.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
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

TEST(BoxExtremes, SetsAskedWhileGrowingMeetAsTheirWholeExtremesSay) {
    std::mt19937 rng(20261214);
    std::uniform_int_distribution<int> size(0, 80);
    std::uniform_int_distribution<int> rare(0, 299);
    std::uniform_int_distribution<int> at(0, 200);
    int early = 0;
    int met = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        std::vector<HitBoxSet> one(static_cast<std::size_t>(size(rng)));
        std::vector<HitBoxSet> other(static_cast<std::size_t>(size(rng)));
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
        BoxExtremes a;
        BoxExtremes b;
        for (const HitBoxSet& box : one) a.Add(box);
        for (const HitBoxSet& box : other) b.Add(box);
        const bool whole = a.MayMeet(b);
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
    EXPECT_GT(met, 60);
    EXPECT_LT(met, 540);
    EXPECT_GT(early, 30);
}

}  // namespace
