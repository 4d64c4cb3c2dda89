// Temporary files that an interrupted save left. Every save writes "<file>.<pid>-<n>.tmp"
// beside its file and renames it over the file; a process killed in between leaves the
// temporary for good. Start-up removes those of ours, and nothing else.
#pragma once

#include <string>
#include <string_view>

// The process number in a temporary name our writer makes for one of the files the player
// saves into `folder` ("user_data\", "user_data\story\", ...: a folder of the player's own
// files, written with its trailing backslash); 0 when the name is anything else.
int LeftoverTempOwner(std::string_view folder, std::string_view name);
// Removes, from the player's own folders, the temporaries of processes that no longer run.
// Returns how many were removed (each is a line of the report log).
int RemoveLeftoverTemps();
