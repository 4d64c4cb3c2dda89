// A fresh temporary folder that becomes the current folder for one test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/host_path.h"

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/k4-test-XXXXXX";
        // mkdtemp rewrites the six X's of the writable array into a unique name and creates that
        // folder.
        path = mkdtemp(pattern);
        old = std::filesystem::current_path();
        std::filesystem::current_path(path);
        // The path cache is cleared after each change of current folder.
        plat::ClearPathCache();
    }
    ~TempDir() {
        // The old folder is restored before removal, so the process never stands in a folder being
        // deleted.
        std::filesystem::current_path(old);
        std::error_code ec;
        // The error_code overload keeps remove_all from throwing inside a destructor.
        std::filesystem::remove_all(path, ec);
        plat::ClearPathCache();
    }
    // Copies are refused, so no two objects remove the same folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path;

private:
    std::filesystem::path old;
};
