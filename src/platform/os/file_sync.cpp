#include "platform/os/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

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
    // file is.
    const std::string host = MapPath(path);
    const std::size_t slash = host.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : host.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace plat
