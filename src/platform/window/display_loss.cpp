#include "platform/window/display_loss.h"

#include <X11/Xlib.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

#include "platform/os/close_signals.h"
#include "platform/os/stderr_write.h"

namespace plat {
namespace {

// The exit code when the program has set no end, or its end came back.
constexpr int kLostDisplayExitCode = 1;

std::atomic<bool> g_lost{false};
std::atomic<DisplayLostEnd> g_end{nullptr};
// The thread that runs the end; 0 (no thread's handle) until the first loss.
std::atomic<pthread_t> g_ender{0};

int OnIoError(Display*) {
    const pthread_t self = pthread_self();
    pthread_t ender = 0;
    if (!g_ender.compare_exchange_strong(ender, self)) {
        if (pthread_equal(ender, self)) {
            // The end met the connection again: it cannot go on without the window system.
            WriteToStderr("kestrune4: the display was met again while the program ended\n");
            ExitProcessNow(kLostDisplayExitCode);
        }
        // Another thread met the loss too: the first one's end ends the process.
        for (;;) pause();
    }
    g_lost = true;
    WriteToStderr("kestrune4: the connection to the display was lost\n");
    if (DisplayLostEnd end = g_end.load()) end();
    ExitProcessNow(kLostDisplayExitCode);
}

}  // namespace

void SetDisplayLostEnd(DisplayLostEnd end) {
    g_end = end;
}

void WatchDisplayLoss() {
    XSetIOErrorHandler(OnIoError);
}

bool DisplayLost() {
    return g_lost.load();
}

}  // namespace plat
