// The player's command. It blocks the close signals and runs the player in their mask: a
// process's mask survives exec, so a signal that comes while the dynamic loader is still
// bringing in the player's many shared libraries (a good part of a second on a busy
// machine, before any of the player's own code can run) waits for the player's watcher and
// becomes a close, instead of ending the process by the signal's default action. Linked
// statically, nothing but the C library's own start runs before this does.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The player itself, beside this command.
constexpr char kPlayerSuffix[] = "-core";

}  // namespace

int main(int, char** argv) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // One ignored by whoever started the player stays ignored, as the player leaves it.
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    sigprocmask(SIG_BLOCK, &set, nullptr);
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - sizeof kPlayerSuffix);
    if (n <= 0) {
        std::perror("kestrune4: /proc/self/exe");
        return 1;
    }
    std::memcpy(path + n, kPlayerSuffix, sizeof kPlayerSuffix);
    execv(path, argv);
    std::fprintf(stderr, "kestrune4: cannot start %s: %s\n", path, std::strerror(errno));
    return 1;
}
