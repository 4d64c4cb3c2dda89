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

// In a child: a private copy of the mounts in which /proc is an empty file system, as in a
// minimal container or chroot. False when the system allows no mount namespace.
inline bool HideProc() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

// The user and group "nobody" on Debian.
inline constexpr uid_t kNobody = 65534;

// In a child run as root: the rest runs as an unprivileged user, whose permissions are
// checked. False when it could not.
inline bool BecomeNobody() {
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}
