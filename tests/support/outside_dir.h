// A folder outside the game folder (a fresh temporary one, not entered), removed with the
// test, and a way to see that nothing in it changed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

class OutsideDir {
public:
    OutsideDir() {
        char pattern[] = "/tmp/k4-outside-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made) path = made;
    }
    ~OutsideDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    OutsideDir(const OutsideDir&) = delete;
    OutsideDir& operator=(const OutsideDir&) = delete;

    std::string path;
};

// Every entry below `folder`, as the host spells it, with its content (files) or its kind, so
// that a file written, made or removed there shows as a difference.
inline std::map<std::string, std::string> FolderSnapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = fs::symlink_status(entry.path());
        std::string what = "other";
        if (fs::is_regular_file(status)) {
            std::ifstream in(entry.path(), std::ios::binary);
            what = "file " + std::string(std::istreambuf_iterator<char>(in), {});
        } else if (fs::is_directory(status)) {
            what = "folder";
        }
        entries[entry.path().string()] = what;
    }
    return entries;
}
