/*
 * Joins the arguments after the program name with single spaces, then converts them from UTF-8 to
 * CP932.
 */
#include "shell/command_line.h"

#include "platform/os/cp932.h"

std::string CommandLineOf(int argc, const char* const* argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    return plat::Utf8ToCp932(joined);
}
