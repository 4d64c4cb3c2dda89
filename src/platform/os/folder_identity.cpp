/*
 * Maps both program paths to host paths and reports whether they stat as folders with equal device
 * and inode numbers.
 */
#include "platform/os/folder_identity.h"

#include <sys/stat.h>

#include <string>

#include "platform/os/host_path.h"

namespace plat {

bool SameFolder(std::string_view a, std::string_view b) {
    struct stat first;
    struct stat second;
    const std::string hostA = MapPath(a);
    const std::string hostB = MapPath(b);
    // stat follows links, so a link to a folder matches that folder; a path that cannot be stat'ed
    // gives false.
    if (stat(hostA.c_str(), &first) != 0 || stat(hostB.c_str(), &second) != 0) return false;
    return S_ISDIR(first.st_mode) && S_ISDIR(second.st_mode) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace plat
