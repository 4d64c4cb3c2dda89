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
std::atomic<int> g_first{0};
// The close request of the first signal goes to one main window once: the watcher posts it,
// or start-up does when the signal came before its window existed.
std::mutex g_deliverMutex;
bool g_delivered = false;

void WatchLoop() {
    for (;;) {
        int signal = 0;
        if (sigwait(&g_blocked, &signal) != 0) continue;
        // A second request means the person does not want to wait for the close.
        if (g_taken.load() > 0) {
            ++g_taken;
            ExitProcessNow(128 + signal);
        }
        // Which signal it was is known before anyone sees that one came.
        g_first = signal;
        g_taken = 1;
        DeliverCloseSignal();
    }
}

// The close signals that are not ignored now.
sigset_t NotIgnored() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCloseSignals) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

void BlockCloseSignals() {
    const sigset_t set = NotIgnored();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0) g_anyBlocked.store(true);
}

void WatchCloseSignals() {
    if (!g_anyBlocked) return;
    std::call_once(g_watchOnce, [] {
        // The signals blocked in this thread that are still not ignored: one ignored by the
        // time the watcher starts (whoever set up the process asked for that) stays ignored.
        sigset_t blocked;
        if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0) return;
        const sigset_t wanted = NotIgnored();
        sigemptyset(&g_blocked);
        int members = 0;
        for (int signal : kCloseSignals) {
            if (sigismember(&blocked, signal) != 1 || sigismember(&wanted, signal) != 1) continue;
            sigaddset(&g_blocked, signal);
            ++members;
        }
        if (members == 0) return;
        std::thread(WatchLoop).detach();
    });
}

void DeliverCloseSignal() {
    std::lock_guard lock(g_deliverMutex);
    if (g_first == 0 || g_delivered) return;
    const HWND window = GetMainWindow();
    if (!window || !PostMessage(window, WM_CLOSE, 0, 0)) return;
    g_delivered = true;
    WakeWindowThread();
}

int FirstCloseSignal() {
    return g_first.load();
}

const char* CloseSignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "signal";
    }
}

int CloseSignalsTaken() {
    return g_taken.load();
}

void ExitProcessNow(int code) {
    _exit(code);
}

}  // namespace plat
