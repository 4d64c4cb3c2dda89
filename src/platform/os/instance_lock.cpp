#include "platform/os/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/clock.h"
#include "platform/seams/seams.h"

namespace plat {
namespace {

constexpr const char* kLockName = "kestrune4.lock";

// The private folder used when the session has no runtime folder: under the user's cache
// folder, never in a shared one where another user could plant the file first.
std::string PrivateFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return std::string(cache) + "/kestrune4";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/kestrune4";
    return {};
}

bool UsesRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime;
}

// Makes the private folder (and its parent) when missing and checks that it is a real folder
// of this user that nobody else may write. Empty when it is fit, else why not.
std::string PreparePrivateFolder(const std::string& folder) {
    if (folder.empty()) return "no runtime folder and no home folder";
    const std::string parent = folder.substr(0, folder.rfind('/'));
    if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
        return parent + ": " + std::strerror(errno);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return folder + ": " + std::strerror(errno);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (st.st_uid != getuid()) return folder + " belongs to another user";
    if (st.st_mode & 077) return folder + " is open to other users";
    return {};
}

int PidfdOpen(int pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// Signals the process the descriptor holds (it cannot be a reused pid), or by pid where the
// kernel has no process descriptors.
bool Kill(int pidfd, int pid) {
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0) return syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0 ||
                           errno == ESRCH;
#endif
    (void)pidfd;
    return kill(pid, SIGKILL) == 0 || errno == ESRCH;
}

}  // namespace

std::string InstanceLockPath() {
    if (UsesRuntimeFolder()) return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + kLockName;
    const std::string folder = PrivateFolder();
    return folder.empty() ? std::string() : folder + "/" + kLockName;
}

bool RunsOurExecutable(int pid) {
    struct stat ours {}, theirs {};
    if (stat("/proc/self/exe", &ours) != 0) return false;
    if (stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &theirs) != 0) return false;
    return ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino;
}

InstanceLock::~InstanceLock() {
    Release();
}

bool InstanceLock::Acquire() {
    if (held_) return true;
    holder_ = 0;
    if (fd_ < 0) {
        if (!UsesRuntimeFolder()) {
            problem_ = PreparePrivateFolder(PrivateFolder());
            if (!problem_.empty()) return false;
        }
        const std::string path = InstanceLockPath();
        // Never follow a link planted in place of the file.
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            problem_ = path + ": " + std::strerror(errno);
            return false;
        }
        problem_.clear();
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd_, F_SETLK, &lock) == 0) {
        held_ = true;
        return true;
    }
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd_, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holder_ = probe.l_pid;
    return false;
}

InstanceLock::End InstanceLock::EndHolder(int waitMs) {
    if (held_) return End::Ended;
    if (holder_ <= 0 || holder_ == getpid()) return End::NoCopy;
    // Held first, proven after: a pid that is reused in between is not the one signalled.
    const int pidfd = PidfdOpen(holder_);
    if (pidfd < 0 && errno != ENOSYS) return End::NoCopy;
    const bool copy = RunsOurExecutable(holder_);
    if (!copy) {
        if (pidfd >= 0) close(pidfd);
        return End::NoCopy;
    }
    if (FailStep("terminate_process") || !Kill(pidfd, holder_)) {
        if (pidfd >= 0) close(pidfd);
        return End::Refused;
    }
    if (pidfd >= 0) close(pidfd);
    const std::uint64_t end = RealMilliseconds() + static_cast<std::uint64_t>(waitMs);
    while (!Acquire() && RealMilliseconds() < end) usleep(2000);
    return End::Ended;
}

void InstanceLock::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    held_ = false;
}

}  // namespace plat
