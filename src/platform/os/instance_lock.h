// The one-running-copy lock: an fcntl write lock on a file of the user's own
// ($XDG_RUNTIME_DIR/kestrune4.lock, else kestrune4.lock in a private 0700 folder under the
// user's cache folder). The kernel drops the lock with its holder, so a file left by a killed
// copy stops nobody. The descriptor stays open for the life of the process.
#pragma once

#include <string>

namespace plat {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock. True when this process holds it; false when another copy does
    // (HolderPid() then names it, or is 0 when it cannot be told) or when the file cannot be
    // opened (Usable() is then false and Problem() says why: the program runs unguarded).
    bool Acquire();
    bool Held() const { return held_; }
    bool Usable() const { return fd_ >= 0; }
    const std::string& Problem() const { return problem_; }
    int HolderPid() const { return holder_; }

    enum class End {
        Ended,    // the holder was a copy of this player and was ended (Held() tells the rest)
        NoCopy,   // the holder is no copy of this player (or is gone): nothing was signalled
        Refused,  // the copy could not be ended (K4_FAIL=terminate_process)
    };
    // Ends the holding process when it is proven to be a copy of this player (its executable
    // is this one's), with SIGKILL, and waits up to `waitMs` of real time for its lock to
    // fall, taking it. Another process that holds the file is never signalled.
    End EndHolder(int waitMs);
    // Drops the lock and closes the file.
    void Release();

private:
    int fd_ = -1;
    bool held_ = false;
    int holder_ = 0;
    std::string problem_;
};

// The lock file's path for the current environment.
std::string InstanceLockPath();

// True when process `pid` runs the same executable file as this process.
bool RunsOurExecutable(int pid);

}  // namespace plat
