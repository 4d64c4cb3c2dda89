// Whether two program paths name one folder on disk: the same device and inode, however
// they are spelled (case, "..", links).
#pragma once

#include <string_view>

namespace plat {

// True when both paths lead to folders and they are the same folder.
bool SameFolder(std::string_view a, std::string_view b);

}  // namespace plat
