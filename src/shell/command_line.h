// The command line as the player reads it: the stage file to play directly.
#pragma once

#include <string>

// The arguments joined by single spaces (a path with spaces may come unquoted). The host hands
// them over in UTF-8, while paths inside the program are CP932 like the project's own: a
// stage named in Japanese must reach the loader as the bytes the path mapper turns back into
// the host's name.
std::string CommandLineOf(int argc, const char* const* argv);
