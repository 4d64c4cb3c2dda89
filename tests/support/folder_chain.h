// Folders inside folders, far deeper than a path may name: made through descriptors.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Makes `levels` folders below the new folder `top`, each inside the one before and named
// "d", each holding an empty file `file` when that is not empty.
inline bool MakeFolderChain(const std::string& top, int levels, const std::string& file = "") {
    if (mkdir(top.c_str(), 0755) != 0) return false;
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        if (!file.empty()) close(openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        const int next =
            mkdirat(fd, "d", 0755) == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        close(fd);
        fd = next;
    }
    if (fd < 0) return false;
    close(fd);
    return true;
}
