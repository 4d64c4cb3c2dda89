// A test's body run in a child process of its own: for what must not touch the test process
// (a mount namespace without /proc, another user, lower limits, a crash).
#pragma once

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The exit code of a child that could not set up what it was asked to.
inline constexpr int kChildSetUpFailed = 77;

// Runs `body` in a forked child; its exit code, 128 + the signal that ended it, or -1.
inline int ExitOfChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) _exit(body());
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A process number that no longer runs: a child that has ended and been reaped (-1 when none
// could be made).
inline pid_t EndedProcess() {
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    if (ended > 0) waitpid(ended, nullptr, 0);
    return ended;
}

// In a child: a private copy of the mounts, which the child may change without the rest of
// the system seeing it. False when the system allows no mount namespace.
inline bool PrivateMounts() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A fresh memory file system on the folder `at` (with tmpfs's `options`, or none).
inline bool MountMemory(const char* at, const char* options = nullptr) {
    return mount("none", at, "tmpfs", 0, options) == 0;
}

// In a child: a private copy of the mounts in which /proc is an empty file system, as in a
// minimal container or chroot. False when the system allows no mount namespace.
inline bool HideProc() {
    return PrivateMounts() && MountMemory("/proc");
}

// The user and group "nobody" on Debian.
inline constexpr uid_t kNobody = 65534;

// In a child run as root: the rest runs as an unprivileged user, whose permissions are
// checked. False when it could not.
inline bool BecomeNobody() {
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}
