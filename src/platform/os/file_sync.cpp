#include "platform/os/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/os/game_folder.h"
#include "platform/os/host_path.h"

namespace plat {

bool FlushFileBuffers(std::FILE* file) {
    // Both are tried, whatever the first gave.
    const bool flushed = std::fflush(file) == 0;
    const bool synced = fsync(fileno(file)) == 0;
    return flushed && synced;
}

bool SyncFolderOf(std::string_view path) {
    // A rename is an entry of the folder: it is on the disk once the folder is, not once the
    // file is. The folder is the one the save wrote into, beneath the game folder.
    const FolderPlace place = PlaceInGameFolder(MapPath(path));
    if (!place) return false;
    const int fd = openat(place.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace plat
