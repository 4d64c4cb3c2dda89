// The command line: the arguments joined into the stage path, in the program's CP932.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, ArgumentsJoinIntoOneCp932Path) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        std::string expected;
    };
    const Case cases[] = {
        {"none", {"player"}, ""},
        {"one path", {"player", "data\\stg4\\forest-1.stg4"}, "data\\stg4\\forest-1.stg4"},
        {"a path split at its spaces", {"player", "my", "stage.stg4"}, "my stage.stg4"},
        // ステージ in UTF-8 becomes its Shift-JIS bytes; ソ's trail byte is a backslash.
        {"Japanese",
         {"player", "data\\stg4\\\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xBC\xE3\x82\xB8.stg4"},
         "data\\stg4\\\x83\x58\x83\x65\x81\x5B\x83\x57.stg4"},
        {"a trail byte that is a backslash", {"player", "\xE3\x82\xBD.stg4"}, "\x83\x5C.stg4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandLineOf(static_cast<int>(c.args.size()), c.args.data()), c.expected);
    }
}

}  // namespace
