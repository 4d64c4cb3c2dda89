// A file pinned in place for a test.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// A file that not even root may remove until it is released (the file system's immutable
// flag), standing in for whatever keeps a removal from ending.
class PinnedFile {
public:
    ~PinnedFile() { Release(); }
    // False when the file system cannot pin a file.
    bool Pin(int folder, const char* name) {
        fd_ = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        int flags = 0;
        if (fd_ < 0 || ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
        flags |= FS_IMMUTABLE_FL;
        pinned_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        return pinned_;
    }
    bool Pinned() const { return pinned_; }
    void Release() {
        int flags = 0;
        if (pinned_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        pinned_ = false;
    }

private:
    int fd_ = -1;
    bool pinned_ = false;
};
