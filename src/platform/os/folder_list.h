// The files of a folder, for the few places that look for names rather than open one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The names, in the program's CP932 form and sorted, of the regular files (not links,
// folders or devices) in `folder` (a path in the program's form); empty when it cannot be
// read. A host name with no CP932 spelling is left out: the program never made it.
std::vector<std::string> ListFolderFiles(std::string_view folder);
// The same for the folders in `folder` (not links to folders).
std::vector<std::string> ListFolderFolders(std::string_view folder);

// The host names of every entry in the open folder `fd` (which it closes), but "." and "..",
// sorted so that every run meets them in the same order; false when it cannot be read.
bool ListNamesAt(int fd, std::vector<std::string>& names);

}  // namespace plat
