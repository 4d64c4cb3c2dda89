#include "stage/play/bgm_request.h"

#include "base/globals.h"
#include "base/window_requests.h"
#include "data/player/game_progress.h"
#include "platform/os/messages.h"

void RequestBgm(std::int32_t music, std::int32_t loop) {
    Progress.m_bBgmLoop = loop;
    plat::SendMessage(hWndMain, WM_USER_PLAYBGM, kBgmStageMusic, music);
}
