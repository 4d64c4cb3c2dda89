// The recent attackers of an actor against the plain list they stand for: entries counted
// down by one a tick and erased once they would reach 0, looked up by walking them. Random
// runs of additions (told to the attacker or not), ticks, clears and copies must leave both
// the same entries in the same order, and every question about an attacker, asked of the
// victim or through the attacker, must get the same answer.
#include "stage/actors/hit_by_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<ObjectId, std::int32_t>>;

// The list as a countdown.
struct PlainList {
    Entries entries;
    void Tick() {
        Entries left;
        for (auto [id, ticks] : entries)
            if (ticks > 1) left.emplace_back(id, ticks - 1);
        entries = left;
    }
    bool Has(ObjectId id) const {
        for (const auto& entry : entries)
            if (entry.first == id) return true;
        return false;
    }
};

Entries EntriesOf(const HitByList& list) {
    Entries entries;
    for (const HitByEntry& entry : list) entries.emplace_back(entry.idAttacker, entry.nTicks);
    return entries;
}

TEST(HitByListTest, RandomRunsReadAsTheCountdownList) {
    constexpr int kActors = 6;
    // Ids far apart and past 32 bits: nothing may rest on small or dense ids.
    auto idOf = [](int actor) { return (ObjectId{1} << 40) + ObjectId(actor) * 977; };
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::vector<HitByList> lists(kActors);
        std::vector<PlainList> plain(kActors);
        for (int step = 0; step < 3000; ++step) {
            const int victim = pick(kActors);
            const int attacker = pick(kActors);
            // Lengths around the edges: spent already, a tick, a few ticks.
            const std::int32_t ticks = pick(16) - 3;
            switch (pick(20)) {
                case 0:
                    lists[victim].clear();
                    plain[victim].entries.clear();
                    break;
                case 1:
                    lists[victim] = lists[attacker];
                    plain[victim] = plain[attacker];
                    break;
                case 2:
                    lists[victim].push_back({idOf(attacker), ticks});
                    plain[victim].entries.emplace_back(idOf(attacker), ticks);
                    break;
                case 3: {
                    // A copy made now holds the same and answers the same, apart from the source.
                    const HitByList copy(lists[victim]);
                    ASSERT_EQ(EntriesOf(copy), plain[victim].entries);
                    for (int a = 0; a < kActors; ++a)
                        ASSERT_EQ(copy.HasFrom(lists[a], idOf(a)), plain[victim].Has(idOf(a)));
                    break;
                }
                default:
                    if (pick(3) == 0) {
                        lists[victim].Add({idOf(attacker), ticks}, lists[attacker]);
                        plain[victim].entries.emplace_back(idOf(attacker), ticks);
                    } else {
                        for (int i = 0; i < kActors; ++i) {
                            if (pick(4) == 0) continue;  // not every list ticks alike
                            lists[i].Tick();
                            plain[i].Tick();
                        }
                    }
            }
            for (int v = 0; v < kActors; ++v) {
                ASSERT_EQ(EntriesOf(lists[v]), plain[v].entries) << "step " << step;
                ASSERT_EQ(lists[v].size(), plain[v].entries.size());
                for (int a = 0; a < kActors; ++a) {
                    const bool has = plain[v].Has(idOf(a));
                    ASSERT_EQ(lists[v].Has(idOf(a)), has) << "step " << step;
                    ASSERT_EQ(lists[v].HasFrom(lists[a], idOf(a)), has) << "step " << step;
                }
            }
        }
    }
}

TEST(HitByListTest, ManyAttackersComeAndGoWithoutLosingAny) {
    // More attackers than any table starts with, added and run out over and over, so that
    // the tables grow and the list is cleaned many times.
    HitByList victim;
    std::vector<HitByList> attackers(300);
    PlainList plain;
    for (int round = 0; round < 20; ++round) {
        for (std::size_t a = 0; a < attackers.size(); ++a) {
            const auto ticks = static_cast<std::int32_t>(1 + (a * 7 + round) % 13);
            victim.Add({ObjectId(a + 1), ticks}, attackers[a]);
            plain.entries.emplace_back(ObjectId(a + 1), ticks);
            if (a % 17 == 0) {
                victim.Tick();
                plain.Tick();
            }
        }
        for (int t = 0; t < 5; ++t) {
            victim.Tick();
            plain.Tick();
            ASSERT_EQ(EntriesOf(victim), plain.entries);
            for (std::size_t a = 0; a < attackers.size(); ++a) {
                const bool has = plain.Has(ObjectId(a + 1));
                ASSERT_EQ(victim.Has(ObjectId(a + 1)), has) << "round " << round;
                ASSERT_EQ(victim.HasFrom(attackers[a], ObjectId(a + 1)), has);
            }
        }
    }
}

}  // namespace
