/*
 * Finds and deletes temporary files that the save writer left behind when its process was killed.
 * The folder table pairs each save folder with a test for the file names saved there.
 * LeftoverTempOwner strips ".tmp", splits off the "<pid>-<n>" tag and returns the pid only when
 * the remaining name passes that folder's test. RemoveLeftoverTemps lists every table folder and
 * deletes each such temporary whose process is neither this one nor still running.
 */
#include "shell/leftover_temps.h"

#include <cerrno>
#include <cstdint>

#include "base/log.h"
#include "platform/os/folder_list.h"
#include "platform/os/game_folder.h"
#include "platform/os/host_path.h"
#include "platform/os/process_id.h"

namespace {

// Empty input counts as no digits, so a missing number fails every caller.
bool Digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool StartsWith(std::string_view s, std::string_view start) {
    return s.substr(0, start.size()) == start;
}

// A ranking file: a stage's name and "rkg".
bool RankingFile(std::string_view file) {
    return file.size() > 4 && EndsWith(file, ".rkg");
}

bool StorySlot(std::string_view file) {
    // The name is "Story", a non-empty run of digits, then ".dat": for "Story12.dat" the middle is
    // substr(5, 11 - 9) = "12".
    return StartsWith(file, "Story") && EndsWith(file, ".dat") &&
           Digits(file.substr(5, file.size() - 5 - 4));
}

bool ReplayFile(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    // The extension must be "rpl4_" followed by digits, and the name must not begin with its dot:
    // "x.rpl4_3" passes, while ".rpl4_3" and "x.rpl4_" do not.
    return dot != std::string_view::npos && dot > 0 && StartsWith(file.substr(dot + 1), "rpl4_") &&
           Digits(file.substr(dot + 6));
}

// The player's own folders and the files it saves in each.
struct SaveFolder {
    const char* folder;
    bool (*ours)(std::string_view file);
};

const SaveFolder kSaveFolders[] = {
    {"user_data\\",
     [](std::string_view f) {
         return f == "Option.dat" || f == "KeyConfig.dat" || f == "Boot.dat" || f == "Window.dat";
     }},
    {"user_data\\story\\", [](std::string_view f) { return StorySlot(f) || RankingFile(f); }},
    {"user_data\\challenge\\",
     [](std::string_view f) { return f == "Challenge.dat" || RankingFile(f); }},
    {"user_data\\free\\", RankingFile},
    {"user_data\\rpl4\\", ReplayFile},
};

}  // namespace

int LeftoverTempOwner(std::string_view folder, std::string_view name) {
    constexpr std::string_view kTmp = ".tmp";
    if (!EndsWith(name, kTmp)) return 0;
    const std::string_view stem = name.substr(0, name.size() - kTmp.size());
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string_view::npos) return 0;
    const std::string_view tag = stem.substr(dot + 1);  // "<pid>-<n>"
    // Both halves must be digits, and the pid half at most nine of them, so it fits an int. For
    // example, "Option.dat.4321-2.tmp" gives the file "Option.dat" and the pid 4321.
    const std::size_t dash = tag.find('-');
    if (dash == std::string_view::npos || !Digits(tag.substr(0, dash)) ||
        !Digits(tag.substr(dash + 1)) || dash > 9)
        return 0;
    const std::string_view file = stem.substr(0, dot);
    for (const SaveFolder& save : kSaveFolders) {
        // The folder must match a table entry exactly, trailing backslash included.
        if (folder != save.folder || !save.ours(file)) continue;
        std::int64_t pid = 0;
        for (char c : tag.substr(0, dash)) pid = pid * 10 + (c - '0');
        return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<int>(pid) : 0;
    }
    return 0;
}

int RemoveLeftoverTemps() {
    int removed = 0;
    for (const SaveFolder& save : kSaveFolders) {
        for (const std::string& name : plat::ListFolderFiles(save.folder)) {
            const int owner = LeftoverTempOwner(save.folder, name);
            // A running copy may be saving through it right now.
            if (owner == 0 || owner == plat::ProcessId() || plat::ProcessExists(owner)) continue;
            const std::string path = std::string(save.folder) + name;
            if (!plat::DeleteFile(path)) {
                // A folder that leads out of the game folder is not the player's to clean.
                if (errno == EXDEV)
                    ReportLog("%s : not removed: %s", path.c_str(),
                              plat::FileErrorText(EXDEV).c_str());
                // Other delete failures are passed over without a log line and are not counted.
                continue;
            }
            ReportLog("left-over temporary file removed: %s", path.c_str());
            ++removed;
        }
    }
    return removed;
}
