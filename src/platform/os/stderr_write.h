// Writing to stderr where nothing may be allocated: the last report of a path that runs
// because memory has run out.
#pragma once

namespace plat {

// The text's bytes as they are, straight to file descriptor 2; nothing when it fails.
void WriteToStderr(const char* text) noexcept;

}  // namespace plat
