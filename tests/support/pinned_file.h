// A file pinned in place for a test.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// A file that not even root may remove until it is released (the file system's immutable
// flag), standing in for whatever keeps a removal from ending.
class PinnedFile {
public:
    ~PinnedFile() { Release(); }
    // False when the file system cannot pin a file (or this user may not), which a caller may
    // skip for; any other failure fails the test as well, since it is no reason to skip.
    bool Pin(int folder, const char* name) {
        fd_ = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            ADD_FAILURE() << "cannot open " << name << " to pin it: " << std::strerror(errno);
            return false;
        }
        int flags = 0;
        if (ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            pinned_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!pinned_ && !CannotPinHere(errno))
            ADD_FAILURE() << "cannot pin " << name << ": " << std::strerror(errno);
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
    // What a file system without the immutable flag, or a user without the right to set it,
    // answers.
    static bool CannotPinHere(int error) {
        return error == ENOTTY || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS ||
               (error == EPERM && geteuid() != 0);
    }

    int fd_ = -1;
    bool pinned_ = false;
};
