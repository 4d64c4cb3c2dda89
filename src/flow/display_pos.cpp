/*
 * Places a box of the given width and height in map dots. It can be centred on the executing
 * actor's sprite, on the first hero's sprite, placed at block and dot offsets from the view or
 * from the stage, or otherwise centred in the view. The dot offsets are added in every case.
 */
#include "flow/display_pos.h"

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/actor_services.h"

namespace {

// The centre of an actor's sprite in map dots: its screen rectangle is in view coordinates.
void ActorCenter(const cActorBase& actor, double sx, double sy, double& x, double& y) {
    // Halving the sprite size rounds down, so a width of 33 puts the centre 16 dots right of the
    // left edge; the sum is taken in 64 bits.
    x = static_cast<double>(std::int64_t{actor.m_rcScreen.left} + (actor.m_nSpriteW >> 1)) + sx;
    y = static_cast<double>(std::int64_t{actor.m_rcScreen.top} + (actor.m_nSpriteH >> 1)) + sy;
}

}  // namespace

void CalcDisplayPos(double& outX, double& outY, std::int32_t width, std::int32_t height,
                    const cActorBase& actor, std::int32_t mode, std::int32_t blockX,
                    std::int32_t blockY, std::int32_t dotX, std::int32_t dotY) {
    const double sx = ViewPosition(kScrollAxisX);
    const double sy = ViewPosition(kScrollAxisY);
    const std::int64_t marginX = StageMargin(kScrollAxisX);
    const std::int64_t marginY = StageMargin(kScrollAxisY);
    const std::int32_t hw = width >> 1;
    const std::int32_t hh = height >> 1;
    const cActorBase* anchor = nullptr;
    if (mode == DISPPOS_ACTOR_CENTER) anchor = &actor;
    // Without a hero the anchor stays null, and this mode, being neither screen nor stage, falls
    // through to the view's centre.
    if (mode == DISPPOS_HERO_CENTER) anchor = FirstHero();
    if (anchor) {
        double cx = 0, cy = 0;
        ActorCenter(*anchor, sx, sy, cx, cy);
        outX = cx - hw + dotX;
        outY = cy - hh + dotY;
    } else if (mode == DISPPOS_SCREEN) {
        outX = sx + static_cast<double>(std::int64_t{blockX} * kBlockDots) + dotX;
        outY = sy + static_cast<double>(std::int64_t{blockY} * kBlockDots) + dotY;
    } else if (mode == DISPPOS_STAGE) {
        // Stage positions count from the map's edge, so the margin blocks are added before
        // scaling, all in 64 bits.
        outX = static_cast<double>((blockX + marginX) * kBlockDots + dotX);
        outY = static_cast<double>((blockY + marginY) * kBlockDots + dotY);
    } else {
        outX = sx + (kViewW / 2) - hw + dotX;
        outY = sy + (kViewH / 2) - hh + dotY;
    }
}
