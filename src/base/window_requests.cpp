#include "base/window_requests.h"

#include "base/globals.h"
#include "platform/audio/audio_mixer.h"
#include "platform/os/threads.h"

std::atomic<std::int32_t> bNameEntryDone{0};
std::atomic<std::int32_t> bFileDialogDone{0};
std::atomic<std::int32_t> bFileDialogResult{0};
SoundRequestServer ServeSoundRequestHook = nullptr;
LastMusicRequest lastMusicRequest;

namespace {

// Both kinds of sound are one request with the slot number.
void PlaySeSlot(std::int32_t slot) {
    if (SoundRequestServer serve = ServeSoundRequestHook) {
        // As a send would: a suspended thread parks here, and a closing program plays nothing.
        plat::CancellationPoint();
        if (!plat::IsClosing()) serve(slot);
        return;
    }
    plat::SendMessage(hWndMain, WM_USER_PLAYSE, static_cast<plat::WPARAM>(slot), 0);
}

}  // namespace

void RequestMusic(plat::WPARAM which, plat::LPARAM record, std::int32_t loop) {
    // Taken before the send: the restart happens at this moment or later, so an equal moment
    // afterwards means nothing was mixed since the tune restarted.
    const std::uint64_t moment = plat::AudioMoment();
    const LastMusicRequest request{moment, which, record, loop};
    if (moment != 0 && request == lastMusicRequest) return;
    plat::SendMessage(hWndMain, WM_USER_PLAYBGM, which, record);
    lastMusicRequest = request;
}

void PlaySystemSe(SystemSe se) {
    PlaySeSlot(static_cast<std::int32_t>(se));
}

void PlayDataSe(std::int16_t n) {
    if (n == 0) return;
    PlaySeSlot(n + kDataSeBase);
}
