// Another program that holds a lock file: a child process takes an fcntl write lock on the
// file and then runs on as /bin/sleep (the lock stays with the process across exec). For the
// tests that show a copy of the player never signals a process that is not one of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class ForeignLockHolder {
public:
    explicit ForeignLockHolder(const std::string& lockPath) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            const char held = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? '1' : '0';
            if (write(fds[1], &held, 1) != 1) _exit(3);
            close(fds[1]);
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(4);
        }
        close(fds[1]);
        char held = 0;
        const bool told = read(fds[0], &held, 1) == 1;
        close(fds[0]);
        pid_ = child;
        holds_ = child > 0 && told && held == '1';
        // The lock is taken before exec; wait until the child runs the other program.
        const std::string self = ExeOf(getpid());
        for (int i = 0; holds_ && i < 500 && ExeOf(pid_) == self; ++i) usleep(2000);
    }
    ~ForeignLockHolder() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ForeignLockHolder(const ForeignLockHolder&) = delete;
    ForeignLockHolder& operator=(const ForeignLockHolder&) = delete;

    // The holder's pid when it holds the lock, else -1.
    pid_t Pid() const { return holds_ ? pid_ : -1; }
    // True while it runs (it is never reaped before the end of the test).
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    static std::string ExeOf(pid_t pid) {
        char buf[4096];
        const std::string link = "/proc/" + std::to_string(pid) + "/exe";
        const ssize_t n = readlink(link.c_str(), buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }

    pid_t pid_ = -1;
    bool holds_ = false;
};
