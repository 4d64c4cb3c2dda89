/*
 * Places, animates and draws one animation of the Effect table. The constructor and InitHit set
 * the position, drawn size and stretch flag, then both call SetUpAnimation, which puts the
 * effect's run-time pattern from the stage's post-load table into the single animation sequence.
 * Draw moves that animation on, or holds it, once per drawn frame. It then blits the current
 * pattern's cell from the effect's image surfaces at the stage position less the game scene's
 * scroll. It returns 1 when the animation ends or the record has no frames.
 */
#include "stage/presentation/effect_instance.h"

#include <cstdint>

#include "base/random_range.h"
#include "data/database/database.h"
#include "data/player/system_ini.h"
#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "platform/os/trunc.h"
#include "stage/files/post_load_tables.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"

namespace {

// How far a hit effect strays from the contact's centre, per giant size.
constexpr int kHitJitter = 4;

}  // namespace

EffectInstance::EffectInstance(std::int32_t number, double x, double y, std::int32_t width,
                               std::int32_t height, std::int32_t keepRunning)
    : nNumber(number), dX(x), dY(y), nWidth(width), nHeight(height), bKeepRunning(keepRunning) {
    // Only the width is compared with the record's pattern width, so a differing height alone
    // leaves the effect unstretched.
    bStretched = Record().nPatWidth != width ? 1 : 0;
    SetUpAnimation(number);
}

cEdEffect& EffectInstance::Record() const {
    // Only the low 16 bits index the table, so a negative or large number wraps to an index
    // between 0 and 65535.
    return EdDatabase.vecEffect[static_cast<std::uint16_t>(nNumber)];
}

void EffectInstance::InitHit(std::int32_t number, const DoubleRect& a, const DoubleRect& b,
                             int giant) {
    // The instance may be reused, so the previous animation is cleared, and a hit effect never
    // keeps running in held frames.
    Anim.Clear();
    bKeepRunning = 0;
    nNumber = number;
    const cEdEffect& record = Record();
    int s = 1;
    if (record.bScaleWithChara && giant > 1) {
        bStretched = 1;
        // Example: giant 2 and a 32 by 24 pattern give a 64 by 48 drawing and a jitter range of -8
        // to 8.
        nWidth = WrapMul(giant, record.nPatWidth);
        nHeight = WrapMul(giant, record.nPatHeight);
        s = giant;
    } else {
        bStretched = 0;
        nWidth = record.nPatWidth;
        nHeight = record.nPatHeight;
    }
    DoubleRect contact;
    // The overlap test includes shared edges; without an overlap, contact keeps its
    // default-constructed value.
    if (a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top) {
        contact.left = a.left > b.left ? a.left : b.left;
        contact.right = a.right < b.right ? a.right : b.right;
        contact.top = a.top > b.top ? a.top : b.top;
        contact.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    }
    // Half the inclusive overlap width, truncated, less half the drawn width. Example: left 10,
    // right 29 and a drawn width of 32 give 10 + 10 - 16 = 4.
    dX = contact.left + (plat::TruncToInt(contact.right - contact.left + 1) >> 1) - (nWidth >> 1);
    dY = contact.top + (plat::TruncToInt(contact.bottom - contact.top + 1) >> 1) - (nHeight >> 1);
    // Two draws, x before y: a replay depends on their order.
    dX += RandomRange(-kHitJitter * s, kHitJitter * s);
    dY += RandomRange(-kHitJitter * s, kHitJitter * s);
    SetUpAnimation(number);
}

void EffectInstance::SetUpAnimation(std::int32_t number) {
    Anim.ClearSequences();
    Anim.m_vecSeq.resize(1);
    Anim.m_vecSeq[0] = Stage.EffectPatternTable[static_cast<std::uint16_t>(number)];
    Anim.SetSeq(0, 1);
}

int EffectInstance::Draw(DDSURFACEDATA* target, int hold) {
    const cEdEffect& record = Record();
    if (record.vecFrame.empty()) return 1;
    int pattern = 0;
    // A held frame keeps the current pattern unless bKeepRunning is set; otherwise the animation
    // steps and may end.
    if (hold && !bKeepRunning) {
        pattern = Anim.GetPattern();
    } else {
        pattern = Anim.Next();
        if (pattern == ANIM_ONESHOT_END) return 1;
    }
    // Without a game scene the animation has still advanced, but nothing is drawn and the effect
    // does not end.
    if (lpGame == nullptr) return 0;
    // Two surfaces per effect from record 1: the first copy and the second.
    const int n = static_cast<std::uint16_t>(nNumber);
    // Record 1 uses surfaces 0 and 1, record n uses 2n-2 and 2n-1; a number below 1 or a second
    // surface past the list draws nothing.
    const int first = 2 * n - 2;
    if (n < 1 || first + 1 >= static_cast<int>(lpGame->EffectImages().Size())) return 0;
    const int x = plat::TruncToInt(dX - lpGame->ScrollX().m_dPos);
    const int y = plat::TruncToInt(dY - lpGame->ScrollY().m_dPos);
    if (bStretched) {
        const bool videoStretch =
            Screen.lpDTCon == nullptr && Screen.lpDDCon != nullptr && SystemIni.DD_VideoStretch;
        DDSURFACEDATA* image = &lpGame->EffectImages()[videoStretch ? first : first + 1];
        // The whole pattern cell, at pattern index times the pattern width, is scaled onto nWidth
        // by nHeight.
        DDBltScale(target, x, y, nWidth, nHeight, image, WrapMul(pattern, record.nPatWidth), 0,
                   record.nPatWidth, record.nPatHeight, DDBLT_COLORKEY);
    } else {
        // Unstretched, nWidth equals the pattern width, so it locates the cell directly.
        DDBltRect(target, x, y, nWidth, nHeight, &lpGame->EffectImages()[first],
                  WrapMul(pattern, nWidth), 0, DDBLT_COLORKEY);
    }
    return 0;
}
