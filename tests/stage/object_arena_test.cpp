// The store of the shots' list: objects made one after another lie one after another, the gaps
// that removals leave are filled in address order once they are worth a sweep, empty blocks go
// back, and a request the slots do not fit is the general heap's.
#include "stage/actors/object_arena.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <random>
#include <vector>

#include "platform/os/large_pages.h"
#include "stage/actors/game_object.h"
#include "stage/projectiles/projectile.h"

namespace {

constexpr std::size_t kBytes = 200;  // a slot of four lines
constexpr std::size_t kAlign = 8;

std::uintptr_t At(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Objects allocated one after another, each filled with its own number.
std::vector<void*> AllocateFilled(ObjectArena& arena, std::size_t n) {
    std::vector<void*> objects;
    for (std::size_t i = 0; i < n; ++i) {
        void* p = arena.Allocate(kBytes, kAlign);
        std::memset(p, static_cast<int>(objects.size() & 0xFF), kBytes);
        objects.push_back(p);
    }
    return objects;
}

// Objects allocated until `blocks` blocks are full to their ends.
std::vector<void*> FillBlocks(ObjectArena& arena, std::size_t blocks) {
    std::vector<void*> objects;
    while (arena.Blocks() < blocks || arena.FreeSlots() > 0)
        objects.push_back(arena.Allocate(kBytes, kAlign));
    return objects;
}

std::uintptr_t BlockOf(const void* p) {
    return At(p) & ~(std::uintptr_t{plat::kLargePageBytes} - 1);
}

// The number of places where the next object lies below the one before in the same block: the
// blocks themselves lie wherever the system put them, each a large page.
std::size_t Descents(const std::vector<void*>& objects) {
    std::size_t descents = 0;
    for (std::size_t i = 1; i < objects.size(); ++i)
        if (BlockOf(objects[i]) == BlockOf(objects[i - 1]) && At(objects[i]) < At(objects[i - 1]))
            ++descents;
    return descents;
}

TEST(ObjectArena, ObjectsMadeInTurnLieInTurnOnLinesOfTheirOwn) {
    ObjectArena arena;
    const std::vector<void*> objects = AllocateFilled(arena, 20000);
    ASSERT_GE(arena.Blocks(), 2u);
    std::size_t blocks = 1;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(At(objects[i]) % 64, 0u) << i;
        // The next slot, four lines on, or the first of the next block.
        if (i > 0 && BlockOf(objects[i]) != BlockOf(objects[i - 1])) {
            ++blocks;
        } else if (i > 0) {
            EXPECT_EQ(At(objects[i]) - At(objects[i - 1]), 256u) << i;
        }
        // Nothing written to one object reaches another.
        const auto* bytes = static_cast<const unsigned char*>(objects[i]);
        EXPECT_TRUE(std::all_of(bytes, bytes + kBytes, [&](unsigned char b) {
            return b == (i & 0xFF);
        })) << i;
    }
    for (void* p : objects) arena.Free(p, kBytes, kAlign);
}

// Removals behind the cursor: while the gaps are fewer than a quarter of the slots, new objects
// go on past the last one; once they are as many, the cursor goes back and fills them from the
// lowest address up, and the store does not grow.
TEST(ObjectArena, GapsAreFilledInAddressOrderOnlyOnceTheyAreAQuarter) {
    struct Case {
        const char* name;
        std::size_t removedOfEight;  // of every 8 objects, how many go
        bool reused;
    };
    const Case cases[] = {
        {"an eighth gone", 1, false},
        {"a half gone", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectArena arena;
        // Two blocks, the second filled to its end.
        const std::vector<void*> objects = FillBlocks(arena, 2);
        const std::size_t capacity = arena.Capacity();
        std::vector<void*> gaps;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (i % 8 >= c.removedOfEight) continue;
            arena.Free(objects[i], kBytes, kAlign);
            gaps.push_back(objects[i]);
        }
        const std::vector<void*> again = AllocateFilled(arena, 100);
        EXPECT_EQ(Descents(again), 0u);
        if (c.reused) {
            EXPECT_EQ(arena.Capacity(), capacity);
            EXPECT_TRUE(std::equal(again.begin(), again.end(), gaps.begin()));
        } else {
            EXPECT_GT(arena.Capacity(), capacity);
            for (void* p : again) EXPECT_EQ(std::count(gaps.begin(), gaps.end(), p), 0);
        }
    }
}

TEST(ObjectArena, EmptyBlocksGoBackButTheLastStays) {
    ObjectArena arena;
    std::vector<void*> objects = AllocateFilled(arena, 1);
    while (arena.Blocks() < 4) objects.push_back(arena.Allocate(kBytes, kAlign));
    const std::size_t perBlock = arena.Capacity() / arena.Blocks();
    // Everything goes, from the last object back: the blocks go one by one while the store holds
    // more than four times what its objects need, but the last one.
    while (!objects.empty()) {
        arena.Free(objects.back(), kBytes, kAlign);
        objects.pop_back();
        EXPECT_LE(arena.Capacity(), 4 * (objects.size() + perBlock)) << objects.size();
    }
    EXPECT_EQ(arena.Blocks(), 1u);
    EXPECT_EQ(arena.FreeSlots(), arena.Capacity());
    // The store still serves, from its first slot.
    void* p = arena.Allocate(kBytes, kAlign);
    EXPECT_EQ(arena.FreeSlots(), arena.Capacity() - 1);
    arena.Free(p, kBytes, kAlign);
}

// Frees in any order. From the last object back, whole blocks empty and go, and the store
// holds at most about four times what its objects need (above); spread over the blocks, a few
// objects keep them all, as nothing can move them. The store says what it holds: every block
// an object lies in, counted whole, and what of it no object's slot takes, which the budget
// of the live objects counts.
TEST(ObjectArena, SaysWhatItHoldsWhateverTheOrderOfFrees) {
    constexpr std::size_t kSlot = 256;
    struct Case {
        const char* name;
        bool onePerBlock;  // one object stays in each block, else one in a hundred anywhere
    };
    const Case cases[] = {
        {"one object left in each block", true},
        {"one in a hundred left, anywhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectArena arena;
        const std::vector<void*> objects = FillBlocks(arena, 40);
        std::vector<void*> leaving, staying;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const bool stays = c.onePerBlock
                                   ? i == 0 || BlockOf(objects[i]) != BlockOf(objects[i - 1])
                                   : i % 100 == 0;
            (stays ? staying : leaving).push_back(objects[i]);
        }
        std::shuffle(leaving.begin(), leaving.end(), std::mt19937(5));
        for (void* p : leaving) arena.Free(p, kBytes, kAlign);

        std::vector<std::uintptr_t> blocks;
        for (void* p : staying) blocks.push_back(BlockOf(p));
        blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
        EXPECT_GE(arena.Blocks(), blocks.size());
        EXPECT_EQ(arena.HeldBytes(), arena.Blocks() * plat::kLargePageBytes);
        EXPECT_EQ(arena.IdleBytes(), arena.HeldBytes() - staying.size() * kSlot);
        std::printf(
            "[ figures ] %s: %zu objects of %zu bytes, %zu held: %.0f times\n", c.name,
            staying.size(), kBytes, arena.HeldBytes(),
            static_cast<double>(arena.HeldBytes()) / static_cast<double>(staying.size() * kBytes));
        for (void* p : staying) arena.Free(p, kBytes, kAlign);
    }
}

// The blocks a store gives back leave no poisoned bytes behind in the sanitizer build, whether
// an emptied block goes while the store lives or the rest go with it: the next mapping at their
// address (another store's, the heap's) is fresh memory. Its free slots are poisoned until then.
TEST(ObjectArena, BlocksGoBackUnpoisoned) {
    for (const bool emptied : {true, false}) {
        SCOPED_TRACE(emptied ? "emptied, then the store" : "the store with its objects");
        std::uintptr_t block = 0;
        {
            ObjectArena arena;
            std::vector<void*> objects = AllocateFilled(arena, 1);
            block = BlockOf(objects[0]);
            // A second block, so that the first can go while the store lives.
            while (arena.Blocks() < 2) objects.push_back(arena.Allocate(kBytes, kAlign));
            if (emptied) {
                for (void* p : objects)
                    if (BlockOf(p) == block) arena.Free(p, kBytes, kAlign);
                ASSERT_EQ(arena.Blocks(), 1u);
            } else {
                arena.Free(objects.back(), kBytes, kAlign);
            }
#if defined(__SANITIZE_ADDRESS__)
            if (!emptied)
                EXPECT_NE(__asan_region_is_poisoned(reinterpret_cast<void*>(block),
                                                    plat::kLargePageBytes),
                          nullptr);
#endif
        }
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(__asan_region_is_poisoned(reinterpret_cast<void*>(block), plat::kLargePageBytes),
                  nullptr);
#endif
    }
}

// Another size than the slots', a larger alignment than a line, or an object too large for a
// block is the general heap's: it gets all its bytes, and no slot shares them.
TEST(ObjectArena, RequestsTheSlotsDoNotFitAreTheHeaps) {
    struct Case {
        const char* name;
        std::size_t bytes;
        std::size_t align;
    };
    const Case cases[] = {
        {"larger", kBytes + 400, kAlign},
        {"smaller", kBytes / 2, kAlign},
        {"aligned beyond a line", kBytes, 128},
        {"larger than a block holds well", plat::kLargePageBytes / 8, kAlign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectArena arena;
        void* before = arena.Allocate(kBytes, kAlign);
        std::memset(before, 0x11, kBytes);
        void* other = arena.Allocate(c.bytes, c.align);
        EXPECT_EQ(At(other) % c.align, 0u);
        std::memset(other, 0x22, c.bytes);
        void* after = arena.Allocate(kBytes, kAlign);
        std::memset(after, 0x33, kBytes);
        EXPECT_EQ(arena.FreeSlots(), arena.Capacity() - 2);
        const auto* b = static_cast<const unsigned char*>(before);
        const auto* o = static_cast<const unsigned char*>(other);
        EXPECT_TRUE(std::all_of(b, b + kBytes, [](unsigned char x) { return x == 0x11; }));
        EXPECT_TRUE(std::all_of(o, o + c.bytes, [](unsigned char x) { return x == 0x22; }));
        arena.Free(other, c.bytes, c.align);
        arena.Free(before, kBytes, kAlign);
        arena.Free(after, kBytes, kAlign);
        EXPECT_EQ(arena.FreeSlots(), arena.Capacity());
    }
}

// A list on the store, under volleys that come and leave in an order of their own: a walk over
// the list in its order goes up through memory in long sweeps, starting a new one at most once
// per volley (where the cursor went back to fill the gaps).
TEST(ObjectArena, AListWalksUpThroughMemoryUnderVolleys) {
    struct Shot {
        std::uint64_t n = 0;
        char payload[184] = {};
    };
    std::list<Shot, ArenaAllocator<Shot>> shots;
    std::mt19937 random(7);
    std::uint64_t made = 0;
    for (int volley = 0; volley < 12; ++volley) {
        for (int i = 0; i < 6000; ++i) shots.push_back(Shot{made++, {}});
        // Shots leave in runs and alone, anywhere in the list.
        for (auto it = shots.begin(); it != shots.end();)
            it = random() % 3 == 0 ? shots.erase(it) : std::next(it);
        std::vector<void*> order;
        std::uint64_t last = 0;
        for (Shot& shot : shots) {
            EXPECT_EQ(At(&shot) % 64, 0u);
            order.push_back(&shot);
            EXPECT_TRUE(order.size() == 1 || shot.n > last);
            last = shot.n;
        }
        EXPECT_LE(Descents(order), static_cast<std::size_t>(volley)) << volley;
    }
    std::list<Shot, ArenaAllocator<Shot>> moved(std::move(shots));
    EXPECT_EQ(moved.front().n < made, true);
    moved.clear();
    shots.push_back(Shot{1, {}});
    EXPECT_EQ(shots.size(), 1u);
}

// The shots' own list: the run of members a shot's tick reads starts on a line (past the node's
// links and the shot's members before it), so that the run takes its fewest lines, the same
// lines of each shot, and the shots lie in list order.
TEST(ObjectArena, TheShotsListPutsEachShotsTickOnLinesOfItsOwnInListOrder) {
    ObjectList<cProjectile> shots;
    std::vector<void*> order;
    for (int i = 0; i < 5000; ++i) order.push_back(&shots.Add());
    for (std::size_t i = 0; i < order.size(); i += 2) shots.Remove(shots.IdsInOrder()[i / 2]);
    order.clear();
    for (int i = 0; i < 5000; ++i) shots.Add();
    for (cProjectile* shot : shots.InOrder()) {
        EXPECT_EQ((At(shot) + kShotTickFirst) % 64, 0u);
        EXPECT_EQ((At(shot) + kShotTickEnd - 1) / 64 - (At(shot) + kShotTickFirst) / 64, 2u);
        order.push_back(shot);
    }
    EXPECT_LE(Descents(order), 1u);
}

}  // namespace
