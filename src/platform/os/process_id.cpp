#include "platform/os/process_id.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

int ProcessId() {
    return static_cast<int>(getpid());
}

bool ProcessExists(int pid) {
    if (pid < 1) return false;
    // EPERM: it exists, but belongs to someone else.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace plat
