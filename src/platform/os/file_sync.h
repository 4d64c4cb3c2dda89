// Waiting until a file's bytes are on the disk, so that a rename after it cannot leave a name
// for a file the disk does not yet hold; and until a rename itself is, so that a power cut
// after a save cannot bring the file it replaced back.
#pragma once

#include <cstdio>
#include <string_view>

namespace plat {

// Writes out what the stream buffers, then what the system holds of the file; true when both
// succeeded.
bool FlushFileBuffers(std::FILE* file);

// Writes out the folder that holds the file at the program path: its names, as the last
// creates, renames and removes in it left them. True when the folder was synced.
bool SyncFolderOf(std::string_view path);

}  // namespace plat
