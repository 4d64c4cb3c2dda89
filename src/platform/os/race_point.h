// The moments where code has looked at something and is about to act on it, or has started
// something that runs beside it. Another process or thread may act in between; a test stands
// in for it here, at the very moment, so that a race is decided by the test rather than by
// chance. Nothing happens at these points unless a test has set the hook.
#pragma once

#include <functional>

namespace plat {

enum class RacePoint {
    kTreeEntry,          // a tree's removal: an entry listed, about to be removed
    kTreeFolder,         // an entry of the tree found to be a folder, about to be opened
    kTreeModeChange,     // a folder of the tree opened, about to be made its owner's
    kTreeListing,        // a folder of the tree (folder, ".") about to be read further
    kPermissionsTarget,  // CopyPermissions: the target opened, its mode about to be changed
    kWriteTarget,        // a file to be written looked at, about to be opened
    kThreadBegun,        // a thread started, its creator not yet back from BeginThread
};

// Called with the folder the entry is in (a descriptor, AT_FDCWD for a path) and its name;
// for a thread, with -1 and no name.
using RaceHook = std::function<void(RacePoint point, int folder, const char* name)>;

// Tests: sets the hook, or removes it with an empty one.
void SetRaceHook(RaceHook hook);

// Runs the hook, if a test has set one.
void AtRacePoint(RacePoint point, int folder, const char* name);

}  // namespace plat
