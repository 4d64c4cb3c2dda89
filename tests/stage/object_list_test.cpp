// The object lists under removals during their walks, and the indexes beside them that find
// an object without a walk: the characters by serial and the shots homing on an actor. Each is
// checked against what a plain walk over the list finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"
#include "stage/actors/item_object.h"
#include "stage/actors/object_walk.h"
#include "stage/actors/serial_index.h"
#include "stage/projectiles/projectile.h"

namespace {

constexpr std::size_t kObjects = 12;

// What every read of the list shows: the same ids, gap-free and in list order.
std::vector<ObjectId> ListOrder(const ObjectList<cItemObject>& list) {
    std::vector<ObjectId> fromNodes;
    for (const cItemObject& item : list) fromNodes.push_back(item.Id());
    std::vector<ObjectId> fromObjects;
    for (const cItemObject* item : list.InOrder()) fromObjects.push_back(item->Id());
    std::vector<ObjectId> collected;
    list.CollectIds(collected);
    EXPECT_EQ(fromObjects, fromNodes);
    EXPECT_EQ(list.IdsInOrder(), fromNodes);
    EXPECT_EQ(collected, fromNodes);
    EXPECT_EQ(list.Size(), fromNodes.size());
    return fromNodes;
}

// A walk by ids in which the step at `at` removes what the case names: the objects it visits
// are those of its start not removed before their turn; the next walk visits the others in
// the order they had.
TEST(ObjectListWalk, RemovalsDuringAWalkKeepTheOrderOfThisWalkAndTheNext) {
    struct Case {
        const char* name;
        std::size_t at;
        // The positions (in the starting order) that step removes.
        std::vector<std::size_t> removes;
    };
    const Case cases[] = {
        {"itself", 4, {4}},
        {"the next one", 4, {5}},
        {"one already visited", 4, {1}},
        {"the first and the last", 0, {0, kObjects - 1}},
        {"many in one step, before and after", 5, {0, 2, 3, 5, 6, 8, 9, 11}},
        {"all of them", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectList<cItemObject> list;
        std::vector<ObjectId> ids;
        for (std::size_t i = 0; i < kObjects; ++i) ids.push_back(list.Add().Id());

        std::vector<bool> removed(kObjects, false);
        std::vector<ObjectId> visited;
        ObjectId added = kNoObject;
        ObjectWalk<cItemObject> walk(list);
        ASSERT_EQ(walk.Size(), kObjects);
        for (std::size_t i = 0; i < walk.Size(); ++i) {
            cItemObject* item = walk[i];
            if (!item) continue;
            visited.push_back(item->Id());
            if (i != c.at) continue;
            for (std::size_t r : c.removes) {
                EXPECT_TRUE(list.Remove(ids[r]));
                removed[r] = true;
            }
            // One made on the way: not this walk's, the next one's, at the end.
            added = list.Add().Id();
        }
        std::vector<ObjectId> expectVisited;
        std::vector<ObjectId> expectNext;
        for (std::size_t i = 0; i < kObjects; ++i) {
            const bool goneBeforeItsTurn = removed[i] && i > c.at;
            if (!goneBeforeItsTurn) expectVisited.push_back(ids[i]);
            if (!removed[i]) expectNext.push_back(ids[i]);
        }
        expectNext.push_back(added);
        EXPECT_EQ(visited, expectVisited);
        EXPECT_EQ(ListOrder(list), expectNext);

        walk.Retake();
        std::vector<ObjectId> next;
        for (std::size_t i = 0; i < walk.Size(); ++i) next.push_back(walk[i]->Id());
        EXPECT_EQ(next, expectNext);
    }
}

// The projectiles' walk: each object erased by the iterator of the walk (every one, or every
// other), with no read in between, many times over without a read, and the sub-list beside.
TEST(ObjectListWalk, ErasingByTheWalksIteratorAndTheSubListKeepListOrder) {
    for (const std::size_t every : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
        SCOPED_TRACE(every);
        ObjectList<cItemObject> list;
        std::vector<ObjectId> expect;
        std::vector<ObjectId> expectSub;
        for (std::size_t i = 0; i < 200; ++i) {
            cItemObject& item = list.Add();
            const bool inSub = i % 5 == 0;
            list.SetInSubList(item, inSub);
            if (i % every == 0) continue;
            expect.push_back(item.Id());
            if (inSub) expectSub.push_back(item.Id());
        }
        std::size_t i = 0;
        for (auto it = list.begin(); it != list.end(); ++i)
            it = i % every == 0 ? list.Erase(it) : std::next(it);
        EXPECT_EQ(ListOrder(list), expect);
        // Asked before any read closes the sub-list's gaps (all of it gaps when every object
        // went).
        EXPECT_EQ(list.SubListEmpty(), expectSub.empty());
        std::vector<ObjectId> sub;
        for (const cItemObject* item : list.SubList()) sub.push_back(item->Id());
        EXPECT_EQ(sub, expectSub);

        // Made and removed again and again with nobody reading: the arrays close their gaps
        // when they fill, and what is read at last is the living objects in order.
        for (int round = 0; round < 2000; ++round) {
            cItemObject& item = list.Add();
            list.SetInSubList(item, true);
            if (round % 7 == 0) {
                expect.push_back(item.Id());
                expectSub.push_back(item.Id());
            } else {
                list.Remove(item.Id());
            }
        }
        EXPECT_EQ(ListOrder(list), expect);
        sub.clear();
        for (const cItemObject* item : list.SubList()) sub.push_back(item->Id());
        EXPECT_EQ(sub, expectSub);

        // Out of the sub-list and back in: its place is its list place again.
        cItemObject* middle = list.Find(expectSub[expectSub.size() / 2]);
        ASSERT_NE(middle, nullptr);
        list.SetInSubList(*middle, false);
        list.SetInSubList(*middle, true);
        sub.clear();
        for (const cItemObject* item : list.SubList()) sub.push_back(item->Id());
        EXPECT_EQ(sub, expectSub);
    }
}

// Removals anywhere and in any order (a later object before an earlier one, the first gap
// moving back), additions and reads at random moments, the sub-list beside: every read shows
// the living objects in list order, however the gaps fell since the last read.
TEST(ObjectListWalk, RandomRemovalsAndReadsKeepListOrder) {
    std::mt19937 rng(20261214);
    ObjectList<cItemObject> list;
    std::vector<ObjectId> expect;
    std::vector<ObjectId> expectSub;
    for (int step = 0; step < 6000; ++step) {
        const unsigned what = rng() % 10;
        if (what < 4 || expect.empty()) {
            cItemObject& item = list.Add();
            const bool inSub = rng() % 3 == 0;
            list.SetInSubList(item, inSub);
            expect.push_back(item.Id());
            if (inSub) expectSub.push_back(item.Id());
        } else if (what < 9) {
            const std::size_t at = rng() % expect.size();
            const ObjectId id = expect[at];
            ASSERT_TRUE(list.Remove(id));
            expect.erase(expect.begin() + static_cast<std::ptrdiff_t>(at));
            std::erase(expectSub, id);
        } else {
            ASSERT_EQ(ListOrder(list), expect);
            std::vector<ObjectId> sub;
            for (const cItemObject* item : list.SubList()) sub.push_back(item->Id());
            ASSERT_EQ(sub, expectSub);
        }
    }
    EXPECT_EQ(ListOrder(list), expect);
}

// A walk over the array that removes the objects it stands on by their place, with removals by
// id of others in between, ends as the same walk removing by id: the same objects in the same
// order, the sub-list alike. A place that is a gap (removed by id) or past the end removes
// nothing and leaves the stamp as it is.
TEST(ObjectListWalk, RemovingAtTheWalksPlaceIsRemovingByTheId) {
    std::mt19937 rng(20261215);
    for (int round = 0; round < 40; ++round) {
        ObjectList<cItemObject> byPlace;
        ObjectList<cItemObject> byId;
        const std::size_t n = 1 + rng() % 60;
        for (std::size_t i = 0; i < n; ++i) {
            const bool inSub = rng() % 3 == 0;
            byPlace.SetInSubList(byPlace.Add(), inSub);
            byId.SetInSubList(byId.Add(), inSub);
        }
        const std::vector<cItemObject*>& walk = byPlace.InOrder();
        const std::vector<ObjectId> placeIds = byPlace.IdsInOrder();
        const std::vector<ObjectId> idIds = byId.IdsInOrder();
        for (std::size_t i = 0; i < n; ++i) {
            if (rng() % 4 == 0) {
                // Another one, anywhere, by its id.
                const std::size_t other = rng() % n;
                EXPECT_EQ(byPlace.Remove(placeIds[other]), byId.Remove(idIds[other]));
            }
            if (!walk[i]) {
                const std::uint64_t stamp = byPlace.Stamp();
                EXPECT_FALSE(byPlace.RemoveAt(i));
                EXPECT_EQ(byPlace.Stamp(), stamp);
                continue;
            }
            if (rng() % 2) {
                EXPECT_TRUE(byPlace.RemoveAt(i));
                EXPECT_TRUE(byId.Remove(idIds[i]));
            }
        }
        EXPECT_FALSE(byPlace.RemoveAt(n));
        // Where each object left stood at the start: the two lists' ids differ.
        auto places = [](const std::vector<cItemObject*>& items, const std::vector<ObjectId>& ids) {
            std::vector<std::size_t> at;
            for (const cItemObject* item : items)
                at.push_back(static_cast<std::size_t>(
                    std::find(ids.begin(), ids.end(), item->Id()) - ids.begin()));
            return at;
        };
        EXPECT_EQ(places(byPlace.InOrder(), placeIds), places(byId.InOrder(), idIds));
        EXPECT_EQ(places(byPlace.SubList(), placeIds), places(byId.SubList(), idIds));
        EXPECT_EQ(ListOrder(byPlace).size(), byId.Size());
    }
}

// The first character in list order with a serial, by a plain walk.
cCharaActor* WalkForSerial(ObjectList<cCharaActor>& list, std::int32_t serial) {
    for (cCharaActor& chara : list)
        if (chara.m_nSerial == serial) return &chara;
    return nullptr;
}

// Random additions (serials shared by several), removals, the list cleared, and an index asked
// at every step for every serial: it answers as the walk does.
TEST(SerialIndex, FindsTheFirstCharacterOfASerialAsTheWalkDoes) {
    std::mt19937 random(7);
    ObjectList<cCharaActor> list;
    SerialIndex index;
    constexpr std::int32_t kSerials = 6;
    std::vector<ObjectId> living;
    for (int step = 0; step < 1500; ++step) {
        const unsigned what = random() % 10;
        if (what < 5 || living.empty()) {
            cCharaActor& chara = list.Add();
            chara.m_nSerial = static_cast<std::int32_t>(random() % kSerials);
            living.push_back(chara.Id());
        } else if (what < 9) {
            const std::size_t at = random() % living.size();
            ASSERT_TRUE(list.Remove(living[at]));
            living.erase(living.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (random() % 20 == 0) {
            list.Clear();
            living.clear();
        }
        // Asked only now and then, so that it has to learn several changes at once.
        if (random() % 3 != 0) continue;
        for (std::int32_t serial = -1; serial <= kSerials; ++serial)
            ASSERT_EQ(index.First(list, serial), WalkForSerial(list, serial))
                << "step " << step << " serial " << serial;
    }
    // Another list asked through the same index: its own characters.
    ObjectList<cCharaActor> other;
    other.Add().m_nSerial = 3;
    EXPECT_EQ(index.First(other, 3), &*other.begin());
}

// A held answer (a sword's owner) against the walk, under random additions, removals, clears
// and characters that lose their serial in place (to one nobody asks for): the held one is
// used only while it stands. A held answer used after its character was removed, after the
// list was cleared, or after its character lost the serial gives another answer than the walk
// (or a freed character).
TEST(SerialIndex, AHeldAnswerIsTheIndexsAnswerWhileItStands) {
    std::mt19937 random(11);
    ObjectList<cCharaActor> list;
    SerialIndex index;
    constexpr std::int32_t kSerials = 5;
    std::vector<HeldSerial> held(kSerials + 2);
    std::vector<ObjectId> living;
    int heldUsed = 0;
    for (int step = 0; step < 3000; ++step) {
        const unsigned what = random() % 16;
        if (what < 5 || living.empty()) {
            cCharaActor& chara = list.Add();
            chara.m_nSerial = static_cast<std::int32_t>(random() % kSerials);
            living.push_back(chara.Id());
        } else if (what < 8) {
            const std::size_t at = random() % living.size();
            ASSERT_TRUE(list.Remove(living[at]));
            living.erase(living.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (what < 10) {
            // A serial lost without the list changing.
            cCharaActor* chara = list.Find(living[random() % living.size()]);
            chara->m_nSerial = 100 + static_cast<std::int32_t>(random() % kSerials);
        } else if (what == 10 && random() % 10 == 0) {
            list.Clear();
            living.clear();
        }
        // Mostly asked with nothing changed since the last question.
        for (int ask = 0; ask < 3; ++ask)
            for (std::int32_t serial = -1; serial <= kSerials; ++serial) {
                HeldSerial& mine = held[static_cast<std::size_t>(serial + 1)];
                const bool stands = mine.chara && mine.stamp == list.Stamp();
                cCharaActor* expected = WalkForSerial(list, serial);
                ASSERT_EQ(index.First(list, serial, mine), expected)
                    << "step " << step << " serial " << serial;
                if (stands && expected) ++heldUsed;
            }
    }
    // The held answers were in use most of the time.
    EXPECT_GT(heldUsed, 10000);
}

// Every shot homing on an actor stands in its list once, at the place it remembers, whichever
// shots go first; the actor's release lets every one go; a shot that retargets moves over.
TEST(HomingList, ShotsJoinAndLeaveTheirTargetsListInAnyOrder) {
    std::mt19937 random(11);
    cCharaActor target;
    cCharaActor other;
    ObjectList<cProjectile> shots;
    for (int i = 0; i < 300; ++i) shots.Add().SetHomingTarget(&target);

    auto check = [&] {
        std::vector<const cProjectile*> homing;
        for (const cProjectile& shot : shots) {
            if (shot.m_pTarget != &target) continue;
            homing.push_back(&shot);
            ASSERT_GE(shot.m_nHomingSlot, 0);
            ASSERT_EQ(target.m_vecHomingShots[shot.m_nHomingSlot], &shot);
        }
        EXPECT_EQ(target.m_vecHomingShots.Size(), homing.size());
    };
    check();
    // Joining again changes nothing.
    shots.begin()->SetHomingTarget(&target);
    check();
    for (int step = 0; step < 200; ++step) {
        auto it = std::next(shots.begin(), static_cast<std::ptrdiff_t>(random() % shots.Size()));
        switch (random() % 3) {
            case 0:
                shots.Erase(it);
                break;
            case 1:
                it->ReleaseTarget();
                break;
            default:
                it->SetHomingTarget(&other);
                EXPECT_EQ(other.m_vecHomingShots[it->m_nHomingSlot], &*it);
                break;
        }
        check();
    }
    target.ReleaseHomingShots();
    EXPECT_TRUE(target.m_vecHomingShots.empty());
    for (const cProjectile& shot : shots) {
        EXPECT_NE(shot.m_pTarget, &target);
        if (!shot.m_pTarget) {
            EXPECT_EQ(shot.m_nHomingSlot, -1);
        }
    }
    // A shot let go homes again from the start.
    shots.begin()->SetHomingTarget(&target);
    EXPECT_EQ(target.m_vecHomingShots.Size(), 1u);
}

}  // namespace
