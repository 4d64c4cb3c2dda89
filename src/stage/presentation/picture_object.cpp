/*
 * Keeps one shown picture's position and timing and draws it each frame. Set stores the values
 * and, for a picture fixed to the screen, turns its stage position into a screen position once
 * from the current view. Draw counts a timed picture down, then blits it at that stored position
 * or at its stage position less the view.
 */
#include "stage/presentation/picture_object.h"

#include <cstdint>

#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface.h"
#include "platform/os/trunc.h"
#include "stage/actors/game_object.h"
#include "stage/play/count_down.h"
#include "stage/play/game_scene.h"

namespace {

// The view's top-left in stage dots (the origin without a scene).
int ViewX() {
    // The scroll position truncated toward zero; without lpGame the view sits at 0, so screen and
    // stage positions coincide.
    return lpGame ? plat::TruncToInt(lpGame->ScrollX().m_dPos) : 0;
}
int ViewY() {
    return lpGame ? plat::TruncToInt(lpGame->ScrollY().m_dPos) : 0;
}

}  // namespace

void PictureObject::Set(std::int16_t number, double x, double y, std::int32_t width,
                        std::int32_t height, std::int32_t fixedToScreen, std::int32_t layer,
                        std::int32_t scale, std::int32_t durationKind, std::int32_t frames,
                        std::int32_t wait, std::int32_t managedById, std::int32_t id) {
    nNumber = number;
    dX = x;
    dY = y;
    nWidth = width;
    nHeight = height;
    bFixedToScreen = fixedToScreen;
    nLayer = layer;
    // Scale 100 copies nWidth by nHeight from the surface's top-left; any other value, such as 50
    // or 200, scales the whole surface into that size.
    bStretched = scale != 100 ? 1 : 0;
    nDurationKind = durationKind;
    nFramesLeft = frames;
    bWait = wait;
    bManagedById = managedById;
    nId = id;
    if (bFixedToScreen) {
        // The subtraction is done in 64 bits so it cannot overflow before Wrap32; for example, dX
        // 700.9 with the view at 640 gives 60.
        nScreenX = Wrap32(std::int64_t{plat::TruncToInt(dX)} - ViewX());
        nScreenY = Wrap32(std::int64_t{plat::TruncToInt(dY)} - ViewY());
        bScreenPosSet = 1;
    }
}

int PictureObject::Draw(DDSURFACEDATA* target, DDSURFACEDATA* surface, int hold) {
    if (nDurationKind == PICTURE_FOR_TIME && (bWait || !hold)) {
        // Once the countdown ends, 1 is returned before anything is drawn, and the caller removes
        // the picture.
        if (CountDownFrame(nFramesLeft)) return 1;
    }
    int x = nScreenX, y = nScreenY;
    if (!bFixedToScreen) {
        x = Wrap32(std::int64_t{plat::TruncToInt(dX)} - ViewX());
        y = Wrap32(std::int64_t{plat::TruncToInt(dY)} - ViewY());
    }
    // A picture without a surface still has its time counted above, but nothing is drawn.
    if (surface == nullptr) return 0;
    if (bStretched)
        DDBltScale(target, x, y, nWidth, nHeight, surface, 0, 0, surface->nWidth, surface->nHeight,
                   DDBLT_COLORKEY);
    else
        DDBltRect(target, x, y, nWidth, nHeight, surface, 0, 0, DDBLT_COLORKEY);
    return 0;
}
