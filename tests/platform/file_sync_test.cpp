// Syncing a file's folder after a rename into it.
#include "platform/os/file_sync.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

TEST(FileSync, SyncsTheFolderOfAProgramPath) {
    TempDir dir;
    std::filesystem::create_directory("User_Data");
    // The folder as the mapper finds it, in any case; the file itself need not exist.
    EXPECT_TRUE(plat::SyncFolderOf("user_data\\Window.dat"));
    EXPECT_TRUE(plat::SyncFolderOf("Report_Game.txt"));
    EXPECT_TRUE(plat::SyncFolderOf(dir.path + "/x.dat"));
    EXPECT_FALSE(plat::SyncFolderOf("missing\\Window.dat"));
}

}  // namespace
