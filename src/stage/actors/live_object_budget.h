// The memory of the live objects of a running stage (projectiles, characters, items) under
// one budget. A record may ask for far more objects than memory holds: a volley of one
// command can reach half a billion shots, and summons, flows and clones multiply. Each
// object is weighed before it is made; when the objects would pass the budget, the
// memory-error path runs (the box, then an orderly close) and the object is not made, as
// when an allocation fails.
//
// The weight of an object is its own size and the entries the lists keep for it; the
// commands that characters and items carry have their own account (command_budget.h). The
// shots lie in a store of large blocks (object_arena.h), which keeps a block while one of its
// shots lives: what it holds beyond the shots' slots weighs too, but for the one block every
// store keeps in play, so that whatever the order in which shots come and go, the memory of
// the live objects stays within the budget and a block. The budget lies far above what the
// editor's games reach (the largest volley it can make, 127 × 50 × 21 = 133,350 shots,
// weighs about a tenth of it) and low enough that the player stays within 2 GiB with the
// command account and everything else full.
#pragma once

#include <cstdint>

enum class LiveKind { Projectile, Chara, Item };

inline constexpr std::int64_t kLiveObjectBudgetBytes = std::int64_t{1} << 30;

// The weight of one object of the kind.
std::int64_t LiveObjectBytes(LiveKind kind);
// The weight of the live objects now: the running scene's projectiles with what their store
// holds beyond them, and the stage's characters and items.
std::int64_t LiveObjectsWeight();

// Whether one more object of the kind fits, nothing else done.
bool LiveObjectFits(LiveKind kind);
// The same at a spawn during play. When it does not, the memory-error path runs,
// once until an object fits again (the close is already on its way), and false says that
// nothing is to be made.
bool RoomForLiveObject(LiveKind kind);

// Seam: the budget in bytes (tests and the fuzz build lower it, so that a run reaches it
// with few objects). The default is kLiveObjectBudgetBytes.
void SetLiveObjectBudget(std::int64_t bytes);
std::int64_t LiveObjectBudget();
