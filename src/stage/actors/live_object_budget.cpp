#include "stage/actors/live_object_budget.h"

#include "base/message_box.h"
#include "stage/actors/actor.h"
#include "stage/actors/item_object.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"
#include "stage/projectiles/projectile.h"

namespace {

// What a list keeps for an object besides the object: its list node, its index entry and
// bucket, its place in the order arrays (with their spare capacity), its group-list entry,
// and the allocator's headers of each.
constexpr std::int64_t kEntryBytes = 192;

std::int64_t g_budget = kLiveObjectBudgetBytes;
bool g_refused = false;

// What the store of the shots holds beyond their slots, less one block: what no shot's weight
// counts. The one block is what every store keeps in play (the rest of the block it fills,
// the last one when all have gone), which counted would make a stage's first shot weigh two
// mebibytes and move the memory error of a volley that only grows.
std::int64_t StoreBeyondShots(const ObjectArena* store) {
    if (!store) return 0;
    const std::size_t idle = store->IdleBytes();
    return idle > ObjectArena::kBlockBytes
               ? static_cast<std::int64_t>(idle - ObjectArena::kBlockBytes)
               : 0;
}

// The weight of the live objects but for what the shots' store holds beyond the shots, and
// that store (null when no scene runs).
std::int64_t OwnWeight(const ObjectArena** store) {
    std::int64_t weight = 0;
    if (lpGame) {
        const ObjectList<cProjectile>& shots = lpGame->Projectiles();
        weight += static_cast<std::int64_t>(shots.Size()) * LiveObjectBytes(LiveKind::Projectile);
        *store = shots.Store();
    }
    weight += static_cast<std::int64_t>(Stage.CharaList.Size()) * LiveObjectBytes(LiveKind::Chara);
    weight += static_cast<std::int64_t>(Stage.ItemList.Size()) * LiveObjectBytes(LiveKind::Item);
    return weight;
}

}  // namespace

std::int64_t LiveObjectBytes(LiveKind kind) {
    // Looked up, not switched on: every shot made asks for its weight.
    static constexpr std::int64_t kBytes[] = {
        std::int64_t{sizeof(cProjectile)} + kEntryBytes,
        std::int64_t{sizeof(cCharaActor)} + kEntryBytes,
        std::int64_t{sizeof(cItemObject)} + kEntryBytes,
    };
    static_assert(static_cast<int>(LiveKind::Projectile) == 0 &&
                  static_cast<int>(LiveKind::Chara) == 1 && static_cast<int>(LiveKind::Item) == 2);
    return kBytes[static_cast<std::size_t>(kind)];
}

std::int64_t LiveObjectsWeight() {
    const ObjectArena* store = nullptr;
    const std::int64_t weight = OwnWeight(&store);
    return weight + StoreBeyondShots(store);
}

bool LiveObjectFits(LiveKind kind) {
    const ObjectArena* store = nullptr;
    const std::int64_t weight = OwnWeight(&store) + LiveObjectBytes(kind);
    // The store holds no more beyond its shots than its blocks: an object made far from the
    // budget, as nearly all are, needs no closer look at it.
    if (store && weight + static_cast<std::int64_t>(store->HeldBytes()) > g_budget)
        return weight + StoreBeyondShots(store) <= g_budget;
    return weight <= g_budget;
}

bool RoomForLiveObject(LiveKind kind) {
    if (LiveObjectFits(kind)) {
        g_refused = false;
        return true;
    }
    if (!g_refused) {
        g_refused = true;
        MemoryErrorAndClose();
    }
    return false;
}

void SetLiveObjectBudget(std::int64_t bytes) {
    g_budget = bytes;
    g_refused = false;
}

std::int64_t LiveObjectBudget() {
    return g_budget;
}
