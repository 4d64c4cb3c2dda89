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

}  // namespace

std::int64_t LiveObjectBytes(LiveKind kind) {
    switch (kind) {
        case LiveKind::Projectile:
            return std::int64_t{sizeof(cProjectile)} + kEntryBytes;
        case LiveKind::Chara:
            return std::int64_t{sizeof(cCharaActor)} + kEntryBytes;
        case LiveKind::Item:
            return std::int64_t{sizeof(cItemObject)} + kEntryBytes;
    }
    return kEntryBytes;
}

std::int64_t LiveObjectsWeight() {
    std::int64_t weight = 0;
    if (lpGame) {
        const ObjectList<cProjectile>& shots = lpGame->Projectiles();
        weight += static_cast<std::int64_t>(shots.Size()) * LiveObjectBytes(LiveKind::Projectile) +
                  StoreBeyondShots(shots.Store());
    }
    weight += static_cast<std::int64_t>(Stage.CharaList.Size()) * LiveObjectBytes(LiveKind::Chara);
    weight += static_cast<std::int64_t>(Stage.ItemList.Size()) * LiveObjectBytes(LiveKind::Item);
    return weight;
}

bool LiveObjectFits(LiveKind kind) {
    return LiveObjectsWeight() + LiveObjectBytes(kind) <= g_budget;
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
