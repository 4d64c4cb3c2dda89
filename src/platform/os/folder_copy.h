// Copying what one folder holds into another, for a copy that must come out whole: the
// walk stops at the first entry it cannot copy, and what it passed over or stopped at is
// handed back for the caller to report.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FolderCopyNote {
    enum Kind {
        kNestedTooDeep,    // the copy stopped: folders inside folders past the limit
        kLeadsBack,        // the copy stopped: a folder it is copying or has made
        kDanglingLink,     // passed over: a symbolic link that leads to nothing
        kNotFileOrFolder,  // passed over (a pipe or a device, or a link to one)
        kLeadsOutside,     // a link that leads out of the game folder: passed over inside
                           // `from`; the copy stopped when `from` itself is one
        kLinkLeadsBack,    // passed over: a link to a folder that holds the copy or its source
        kNoRoom,           // the copy stopped: it does not fit on the disk
    };
    Kind kind;
    std::string hostPath;  // the entry of the source, as the host spells it
};

struct FolderCopy {
    bool ok = false;
    bool stopped = false;               // ended because `stop` asked for it
    std::vector<FolderCopyNote> notes;  // in the order met
};

// Copies the files and folders inside `from` (program paths) into the existing folder `to`,
// in name order, both beneath the game folder. A symbolic link is copied as what it leads
// to when that lies beneath the game folder (the link's name, the target's content), and
// passed over when it leads out, to nothing, or to a folder that holds the copy or is being
// copied (which would never end); `from` itself may be a link too, but one that leads out
// stops the copy. Pipes and devices are passed over: they hold no project data, and reading
// one could wait forever. Holes in files stay holes. Nothing is copied when the disk of `to`
// has less room free than the source takes. The copy stops, not ok, at the first entry it
// cannot copy, leaving what it made so far inside `to`; so it does, `stopped`, soon after
// `stop` (asked between entries and between pieces of a file) says true.
// With `failStep`, K4_FAIL="failStep NAME" fails the copy at the file NAME (host spelling),
// "failStep_full" finds no room for it, "failStep_full NAME" runs out of room at NAME, and
// "failStep_slow" makes every piece of a file take a while, as a slow disk would.
FolderCopy CopyFolderContents(std::string_view from, std::string_view to,
                              const char* failStep = nullptr,
                              const std::function<bool()>& stop = {});

}  // namespace plat
