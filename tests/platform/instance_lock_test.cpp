// The one-copy lock between processes: a copy that holds it is found with its pid, ending it
// hands the lock over, a lock file left by a killed copy stops nobody, a refused end leaves
// the running copy alone, another program holding the file is never signalled, and a lock
// that cannot be opened says why.
#include "platform/os/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/seams/seams.h"
#include "support/foreign_lock_holder.h"
#include "support/temp_dir.h"

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before anything is changed; had tells an unset variable from one set to an empty
        // string, so TearDown unsets the first and restores the second.
        for (Saved& s : savedEnv) {
            const char* old = std::getenv(s.name);
            s.had = old != nullptr;
            if (old) s.value = old;
        }
        // The 1 overwrites any value from the session, so no test touches the user's real runtime
        // folder.
        setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
        // Kept so that a test which installs failing seams cannot leave them in place for later
        // tests.
        seams = plat::GetSeams();
    }
    void TearDown() override {
        // Each listed child is a holder paused forever; SIGKILL then waitpid leaves no zombie and
        // nothing holding the lock for the next test. Tests that reap a child themselves clear the
        // list first.
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        for (const Saved& s : savedEnv) {
            if (s.had)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
        plat::SetSeams(seams);
    }
    // A copy that takes the lock, tells the test through a pipe, and runs until killed.
    pid_t StartHolder() {
        int fds[2];
        // The pipe makes the parent wait until the child has tried the lock, so the test never
        // goes on before the holder holds it.
        if (pipe(fds) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            plat::InstanceLock lock;
            const char held = lock.Acquire() ? '1' : '0';
            // _exit skips the exit handlers and buffered-output flushes that the forked copy
            // shares with the test process.
            if (write(fds[1], &held, 1) != 1) _exit(3);
            // pause never returns on its own, so the lock object stays alive until SIGKILL.
            for (;;) pause();
        }
        // With the parent's write end closed, read sees end of file instead of blocking if the
        // child dies before writing.
        close(fds[1]);
        char held = 0;
        const bool told = read(fds[0], &held, 1) == 1;
        close(fds[0]);
        // A child that failed to take the lock is still listed, so TearDown ends it too.
        if (child > 0) children.push_back(child);
        // A failed fork, no answer and '0' all give -1; a child writing '0' yields -1, and the
        // test's ASSERT_GT then fails.
        return told && held == '1' ? child : -1;
    }

    // The holder another process finds (0: it took the lock itself, -1: no answer).
    static int HolderSeenByAnotherProcess() {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            plat::InstanceLock lock;
            const int holder = lock.Acquire() ? 0 : lock.HolderPid();
            _exit(write(fds[1], &holder, sizeof holder) == sizeof holder ? 0 : 1);
        }
        close(fds[1]);
        int holder = -1;
        // A short read, as when the child died before writing, leaves -1.
        if (read(fds[0], &holder, sizeof holder) != sizeof holder) holder = -1;
        close(fds[0]);
        waitpid(child, nullptr, 0);
        return holder;
    }

    struct Saved {
        const char* name;
        bool had = false;
        std::string value;
    };
    Saved savedEnv[3] = {{"XDG_RUNTIME_DIR", false, {}}, {"XDG_CACHE_HOME", false, {}}, {"HOME", false, {}}};
    TempDir dir;
    plat::Seams seams;
    std::vector<pid_t> children;
};

TEST_F(InstanceLockTest, TheFileLiesInTheRuntimeFolderElseInAPrivateCacheFolder) {
    EXPECT_EQ(plat::InstanceLockPath(), dir.path + "/kestrune4.lock");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_CACHE_HOME", (dir.path + "/cache").c_str(), 1);
    EXPECT_EQ(plat::InstanceLockPath(), dir.path + "/cache/kestrune4/kestrune4.lock");
    plat::InstanceLock lock;
    // Acquire creates the kestrune4 cache folder that the stat below checks.
    ASSERT_TRUE(lock.Acquire()) << lock.Problem();
    struct stat st {};
    ASSERT_EQ(stat((dir.path + "/cache/kestrune4").c_str(), &st), 0);
    // Exactly 0700: only the owner may enter or list it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Released so that the same object can take the lock again at the new path.
    lock.Release();
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", (dir.path + "/home").c_str(), 1);
    ASSERT_EQ(mkdir((dir.path + "/home").c_str(), 0700), 0);
    EXPECT_EQ(plat::InstanceLockPath(), dir.path + "/home/.cache/kestrune4/kestrune4.lock");
    EXPECT_TRUE(lock.Acquire()) << lock.Problem();
}

// Each of these leaves the lock unusable with a reason, and creates nothing elsewhere.
TEST_F(InstanceLockTest, ALockThatCannotBeOpenedSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a link planted as the lock file",
         [](const std::string& d) {
             std::filesystem::create_symlink(d + "/elsewhere", d + "/kestrune4.lock");
             setenv("XDG_RUNTIME_DIR", d.c_str(), 1);
         }},
        {"a folder in place of the lock file",
         [](const std::string& d) {
             std::filesystem::create_directory(d + "/kestrune4.lock");
             setenv("XDG_RUNTIME_DIR", d.c_str(), 1);
         }},
        {"a runtime folder that does not exist",
         [](const std::string& d) { setenv("XDG_RUNTIME_DIR", (d + "/missing").c_str(), 1); }},
        {"a private folder open to other users",
         [](const std::string& d) {
             unsetenv("XDG_RUNTIME_DIR");
             setenv("XDG_CACHE_HOME", d.c_str(), 1);
             mkdir((d + "/kestrune4").c_str(), 0700);
             // chmod comes after mkdir because mkdir's mode is cut by the umask; chmod sets 0777
             // exactly.
             chmod((d + "/kestrune4").c_str(), 0777);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir place;
        c.make(place.path);
        plat::InstanceLock lock;
        EXPECT_FALSE(lock.Acquire());
        EXPECT_FALSE(lock.Usable());
        EXPECT_FALSE(lock.Problem().empty());
        // Only the link case could create elsewhere, and only by Acquire following the link.
        EXPECT_FALSE(std::filesystem::exists(place.path + "/elsewhere"));
    }
}

TEST_F(InstanceLockTest, AnotherProgramHoldingTheFileIsNeverSignalled) {
    // A process that is not a copy of this program holds the lock file.
    const ForeignLockHolder holder(plat::InstanceLockPath());
    ASSERT_GT(holder.Pid(), 0);
    plat::InstanceLock second;
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(second.HolderPid(), holder.Pid());
    // NoCopy, and the last check confirms that the holder was not signalled and still runs.
    EXPECT_EQ(second.EndHolder(500), plat::InstanceLock::End::NoCopy);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(holder.Running());
}

TEST_F(InstanceLockTest, ASecondCopyFindsTheHolderAndEndingItHandsTheLockOver) {
    const pid_t holder = StartHolder();
    ASSERT_GT(holder, 0);
    plat::InstanceLock second;
    EXPECT_FALSE(second.Acquire());
    // Usable even though Acquire failed: a lock held by another copy differs from one that cannot
    // be opened.
    EXPECT_TRUE(second.Usable());
    EXPECT_EQ(second.HolderPid(), holder);
    // A generous wait: a loaded machine may take long to reap the killed copy.
    EXPECT_EQ(second.EndHolder(5000), plat::InstanceLock::End::Ended);
    EXPECT_TRUE(second.Held());
    int status = 0;
    // The test reaps the holder itself to read how it ended.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    // Cleared since the pid is reaped, so TearDown does not signal it or wait on it again.
    children.clear();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // A third copy (another process: a process never locks itself out) now meets this one.
    EXPECT_EQ(HolderSeenByAnotherProcess(), getpid());
}

TEST_F(InstanceLockTest, ARefusedEndLeavesTheRunningCopyAlone) {
    const pid_t holder = StartHolder();
    ASSERT_GT(holder, 0);
    plat::Seams failing = seams;
    // Only the "terminate_process" step fails; TearDown restores the saved seams.
    failing.failSteps = {"terminate_process"};
    plat::SetSeams(failing);
    plat::InstanceLock second;
    EXPECT_FALSE(second.Acquire());
    EXPECT_EQ(second.EndHolder(500), plat::InstanceLock::End::Refused);
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(waitpid(holder, nullptr, WNOHANG), 0);  // still running
}

TEST_F(InstanceLockTest, AFileLeftByAKilledCopyStopsNobody) {
    const pid_t holder = StartHolder();
    ASSERT_GT(holder, 0);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    children.clear();
    // The killed copy's lock file is still there, so what follows shows that a stale file alone
    // blocks nothing.
    ASSERT_TRUE(std::filesystem::exists(dir.path + "/kestrune4.lock"));
    plat::InstanceLock next;
    EXPECT_TRUE(next.Acquire());
    // 0 once this object holds the lock itself.
    EXPECT_EQ(next.HolderPid(), 0);
}

}  // namespace
