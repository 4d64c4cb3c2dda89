#include "platform/os/close_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/os/messages.h"

namespace plat {
namespace {

constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t g_blocked;
std::atomic<bool> g_anyBlocked{false};
std::once_flag g_watchOnce;
std::atomic<int> g_taken{0};

void WatchLoop() {
    for (;;) {
        int signal = 0;
        if (sigwait(&g_blocked, &signal) != 0) continue;
        // A second request means the person does not want to wait for the close.
        if (++g_taken > 1) ExitProcessNow(128 + signal);
        const HWND window = GetMainWindow();
        if (window && PostMessage(window, WM_CLOSE, 0, 0)) WakeWindowThread();
    }
}

}  // namespace

void BlockCloseSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCloseSignals) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    // Only the signals of the first call are waited for: a later call of the same process
    // (tests start several players) finds them blocked already, not ignored.
    if (!g_anyBlocked.load()) {
        g_blocked = set;
        g_anyBlocked.store(true);
    }
}

void WatchCloseSignals() {
    if (!g_anyBlocked) return;
    std::call_once(g_watchOnce, [] {
        int members = 0;
        for (int signal : kCloseSignals) members += sigismember(&g_blocked, signal) == 1;
        if (members == 0) return;
        std::thread(WatchLoop).detach();
    });
}

int CloseSignalsTaken() {
    return g_taken.load();
}

void ExitProcessNow(int code) {
    _exit(code);
}

}  // namespace plat
