#include "platform/ui/modal_scope.h"

#include <atomic>

#include "platform/os/close_signals.h"
#include "platform/os/messages.h"
#include "platform/window/display_window.h"
#include "platform/window/keyboard.h"

namespace plat {
namespace {

std::atomic<int> g_depth{0};

}  // namespace

ModalScope::ModalScope() {
    ++g_depth;
    if (HasDisplayWindow() && IsDisplayFullScreen()) {
        leftFullScreen_ = true;
        SetDisplayFullScreen(false);
    }
}

ModalScope::~ModalScope() {
    // What the main window received while the scope was open is dropped now, before its
    // input counts again: a close box clicked during the box does not close the game after.
    if (IsWindowThread()) PumpDisplayWindow();
    if (leftFullScreen_ && HasDisplayWindow()) SetDisplayFullScreen(true);
    --g_depth;
    ReleaseAllKeys();
}

bool InModalLoop() {
    return g_depth.load() > 0;
}

bool ModalCloseRequested() {
    return CloseSignalsTaken() > 0;
}

void ServeDuringModalLoop() {
    ServeSentMessages();
    if (IsWindowThread()) PumpDisplayWindow();
}

}  // namespace plat
