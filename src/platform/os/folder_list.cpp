#include "platform/os/folder_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/os/cp932.h"
#include "platform/os/host_path.h"

namespace plat {

namespace {

// The names, in CP932, of the entries of `folder` that are of the type `type` (S_IFREG...),
// links not followed.
std::vector<std::string> ListEntriesOfType(std::string_view folder, mode_t type) {
    std::vector<std::string> names;
    const std::string host = MapPath(folder);
    DIR* dir = opendir(host.c_str());
    if (!dir) return names;
    const int fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            (info.st_mode & S_IFMT) != type)
            continue;
        std::string cp932 = Utf8ToCp932(name);
        if (cp932.empty() || Cp932ToUtf8(cp932) != name) continue;
        names.push_back(std::move(cp932));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::string> ListFolderFiles(std::string_view folder) {
    return ListEntriesOfType(folder, S_IFREG);
}

std::vector<std::string> ListFolderFolders(std::string_view folder) {
    return ListEntriesOfType(folder, S_IFDIR);
}

bool ListNamesAt(int fd, std::vector<std::string>& names) {
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    // A descriptor shares its place in the listing with those it was duplicated from: the
    // listing starts from the beginning whoever read it before.
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace plat
