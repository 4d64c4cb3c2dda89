#include "base/window_requests.h"

#include "base/globals.h"

std::atomic<std::int32_t> bNameEntryDone{0};
std::atomic<std::int32_t> bFileDialogDone{0};
std::atomic<std::int32_t> bFileDialogResult{0};

namespace {

// Both kinds of sound are one request with the slot number.
void PlaySeSlot(std::int32_t slot) {
    plat::SendMessage(hWndMain, WM_USER_PLAYSE, static_cast<plat::WPARAM>(slot), 0);
}

}  // namespace

void PlaySystemSe(SystemSe se) {
    PlaySeSlot(static_cast<std::int32_t>(se));
}

void PlayDataSe(std::int16_t n) {
    if (n == 0) return;
    PlaySeSlot(n + kDataSeBase);
}
