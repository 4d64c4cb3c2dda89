#include "platform/os/mode_change.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

// The kernel's mode change that takes flags (Linux 6.6), newer than the C library's headers.
#ifndef SYS_fchmodat2
#define SYS_fchmodat2 452
#endif

namespace plat {
namespace {

std::atomic<bool> g_oldKernel{false};

// Changes the mode of what an O_PATH descriptor holds, through the descriptor alone: no name
// is looked up, so nothing put in a name's place since can be changed instead. ENOSYS on a
// kernel without it.
bool ChangeModeThroughDescriptor(int fd, mode_t mode) {
    if (g_oldKernel) {
        errno = ENOSYS;
        return false;
    }
    return syscall(SYS_fchmodat2, fd, "", mode, AT_EMPTY_PATH) == 0;
}

// The same on an older kernel: the process's own link to the descriptor, which names that
// very object; it needs /proc.
bool ChangeModeThroughProc(int fd, mode_t mode) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return chmod(path, mode) == 0;
}

}  // namespace

bool ChangeModeOf(int fd, mode_t mode) {
    // A link held open is not changed, nor what it names.
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        return false;
    }
    if (fchmod(fd, mode) == 0) return true;
    // fchmod takes no O_PATH descriptor, the only kind that a folder or file without read
    // permission can be held by.
    if (errno != EBADF) return false;
    if (ChangeModeThroughDescriptor(fd, mode)) return true;
    if (errno != ENOSYS) return false;
    return ChangeModeThroughProc(fd, mode);
}

void ChangeModesAsOnAnOldKernel(bool old) {
    g_oldKernel = old;
}

}  // namespace plat
