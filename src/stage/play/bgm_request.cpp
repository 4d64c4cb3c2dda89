/*
 * Stores the stage music's loop setting in the progress record, then asks the window thread to
 * play the tune.
 */
#include "stage/play/bgm_request.h"

#include "base/window_requests.h"
#include "data/player/game_progress.h"

void RequestBgm(std::int32_t music, std::int32_t loop) {
    Progress.m_bBgmLoop = loop;
    RequestMusic(kBgmStageMusic, music, loop);
}
