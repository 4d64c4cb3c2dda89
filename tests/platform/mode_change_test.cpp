// Permission changes where /proc is not mounted (a minimal container or chroot), as root and
// as a user whose permissions count: the first start's copy takes the permissions of
// "default", and a left-over folder holding a folder of mode 000 is removed. On a kernel that
// cannot change a mode through a descriptor without read permission, /proc is the last way,
// and without it such a folder is left, never changed by a name that a link could bend.
#include "platform/os/mode_change.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/host_path.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Act { kCopyPermissions, kRemoveLockedFolder };

struct ModeCase {
    const char* name;
    Act act;
    bool hideProc;
    bool asUser;     // as an unprivileged user rather than root
    bool oldKernel;  // no fchmodat2
    bool succeeds;
};

const ModeCase kModeCases[] = {
    {"RootCopiesPermissionsWithoutProc", Act::kCopyPermissions, true, false, false, true},
    {"RootRemovesALockedFolderWithoutProc", Act::kRemoveLockedFolder, true, false, false, true},
    {"UserCopiesPermissionsWithoutProc", Act::kCopyPermissions, true, true, false, true},
    {"UserRemovesALockedFolderWithoutProc", Act::kRemoveLockedFolder, true, true, false, true},
    {"UserOnAnOldKernelRemovesALockedFolder", Act::kRemoveLockedFolder, false, true, true, true},
    {"UserOnAnOldKernelWithoutProcLeavesIt", Act::kRemoveLockedFolder, true, true, true, false},
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class ModeChange : public testing::TestWithParam<ModeCase> {};

mode_t ModeOf(const char* path) {
    struct stat info;
    return lstat(path, &info) == 0 ? info.st_mode & 07777 : 0;
}

// 0 when the act did what the case expects; 1 when its answer was not, 2 when what it left was
// not.
int DoAct(const ModeCase& c) {
    if (c.act == Act::kCopyPermissions) {
        if (plat::CopyPermissions("from", "to") != c.succeeds) return 1;
        return c.succeeds && ModeOf("to") != 0751 ? 2 : 0;
    }
    if (static_cast<bool>(plat::RemoveDirectoryTree("tree")) != c.succeeds) return 1;
    return (access("tree/locked", F_OK) != 0) != c.succeeds ? 2 : 0;
}

TEST_P(ModeChange, WithoutProcOrReadPermission) {
    const ModeCase& c = GetParam();
    TempDir dir;
    fs::create_directory("from");
    fs::create_directory("to");
    ASSERT_EQ(chmod("from", 0751), 0);
    ASSERT_EQ(chmod("to", 0700), 0);
    fs::create_directories("tree/locked/inner");
    std::ofstream("tree/locked/inner/f.dat") << "f";
    ASSERT_EQ(chmod("tree/locked", 0), 0);
    ASSERT_EQ(chmod("tree", 0500), 0);
    if (c.asUser) {
        ASSERT_EQ(lchown(".", kNobody, kNobody), 0);
        for (const auto& entry : fs::recursive_directory_iterator(".", fs::directory_options::none))
            ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        ASSERT_EQ(lchown("tree/locked", kNobody, kNobody), 0);
    }
    const int exit = ExitOfChild([&c] {
        if (c.hideProc && !HideProc()) return kChildSetUpFailed;
        if (c.asUser && !BecomeNobody()) return kChildSetUpFailed;
        if (c.hideProc && access("/proc/self/fd", F_OK) == 0) return kChildSetUpFailed;
        plat::ChangeModesAsOnAnOldKernel(c.oldKernel);
        return DoAct(c);
    });
    if (exit == kChildSetUpFailed) GTEST_SKIP() << "no mount namespace or user change here";
    EXPECT_NE(exit, 1) << (c.succeeds ? "it failed" : "it claimed success");
    EXPECT_NE(exit, 2) << "what it left is not what it said";
    EXPECT_EQ(exit, 0);
    // Whatever is left can be removed by the test.
    chmod("tree", 0700);
    chmod("tree/locked", 0700);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeChange, testing::ValuesIn(kModeCases),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
