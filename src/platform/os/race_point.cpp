#include "platform/os/race_point.h"

#include <atomic>
#include <utility>

namespace plat {
namespace {

RaceHook g_hook;
// Read on every entry of a walk: one load when no test has set the hook.
std::atomic<bool> g_hookSet{false};

}  // namespace

void SetRaceHook(RaceHook hook) {
    g_hookSet = false;
    g_hook = std::move(hook);
    g_hookSet = static_cast<bool>(g_hook);
}

void AtRacePoint(RacePoint point, int folder, const char* name) {
    if (g_hookSet.load(std::memory_order_acquire)) g_hook(point, folder, name);
}

}  // namespace plat
