// The status bar across the top of the play screen (score, stage score, the hero's HP and
// SP gauges, lives) and the time limit's three digits under it.
#include <cstdint>
#include <string>

#include "base/sjis.h"
#include "base/window_requests.h"
#include "data/player/game_progress.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface_tables.h"
#include "gfx/text/font_tables.h"
#include "gfx/text/number_sprite.h"
#include "gfx/timing/frame_timing.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"
#include "stage/presentation/graphic_source.h"

namespace {

// The values are indexes into the system record's HUD list as well as the cases DrawStatusBar
// switches on; every index other than 0 to 3 is drawn by the lives drawer.
enum HudItem { kHudScore = 0, kHudStageScore = 1, kHudHp = 2, kHudSp = 3, kHudLives = 4 };
// Lives that never run out.
constexpr std::int32_t kUnlimitedLives = 999999;
// Pixel width of an HP or SP bar, used for both its empty frame and its full fill.
constexpr int kGaugeWidth = 50;
constexpr int kTextY = 3;

bool IsGauge(int item) {
    return item == kHudHp || item == kHudSp;
}

// An item's width is its label plus its value. The label is one 16-pixel icon cell, or 16 pixels
// per SJIS character. The value is the 50-pixel gauge, or 16 pixels per digit. It is summed in 64
// bits and clamped to ±640 so that a long label or a huge digit count cannot overflow int. For
// example, a 3-character label with 7 digits gives 48 + 112 = 160.
int ItemWidth(int item, const cEdSystemSubB& hud) {
    std::int64_t w = hud.bIconLabel ? 16 : 16 * std::int64_t{CountSjisChars(hud.strLabel)};
    w += IsGauge(item) ? kGaugeWidth : 16 * std::int64_t{hud.nDigits};
    return static_cast<int>(w > 640 ? 640 : (w < -640 ? -640 : w));
}

// Icons are 16×16 cells on row 32 of the accessory sheet. The callers pick the cell with sx: 0 for
// score, 16 for stage score, 32 for HP, 48 for SP, 64 for lives.
void DrawIcon(DDSURFACEDATA* target, int x, int sx) {
    DDBltRect(target, x, kTextY, 16, 16, &StdSD[kAccessorySurface], sx, 32, DDBLT_COLORKEY);
}

void DrawNumberItem(DDSURFACEDATA* target, int x, int iconX, const cEdSystemSubB& hud,
                    std::int32_t value) {
    // With an icon, the number starts 16 pixels to its right. Otherwise the label and number are
    // one formatted string, so the number follows the label's own length.
    if (hud.bIconLabel) {
        DrawIcon(target, x, iconX);
        Font16.DrawF(target, x + 16, kTextY, "%d", value);
    } else {
        Font16.DrawF(target, x, kTextY, "%s%d", hud.strLabel.c_str(), value);
    }
}

void DrawGaugeItem(DDSURFACEDATA* target, int x, int item, const cEdSystemSubB& hud) {
    const bool sp = item == kHudSp;
    int gx = x;
    if (hud.bIconLabel) {
        DrawIcon(target, x, sp ? 48 : 32);
        gx += 16;
    } else {
        Font16.DrawF(target, x, kTextY, "%s", hud.strLabel.c_str());
        // The gauge starts right after the label, whose width is measured the same way ItemWidth
        // measures it.
        gx += 16 * CountSjisChars(hud.strLabel);
    }
    // With no hero, value and max stay 0, so the fill is 0 and the bar shows empty.
    std::int32_t value = 0, max = 0;
    if (!Stage.Player.Empty()) {
        const cHeroActor& hero = Stage.Player[0];
        value = sp ? hero.m_nSp : hero.m_nHp;
        max = sp ? hero.m_Chara.nMaxSp : hero.m_Chara.nMaxHp;
    }
    const int sx = sp ? 64 : 0;
    DDSURFACEDATA* sheet = &StdSD[kAccessorySurface];
    // The empty frame from row 128 goes down first, then the fill from a lower row is drawn over
    // it, cut to the fill width; SP uses sheet column 64 and HP column 0.
    DDBltRect(target, gx, kTextY, kGaugeWidth, 16, sheet, sx, 128, DDBLT_COLORKEY);
    // The fill is value × 50 / max in 64 bits, so a large value cannot overflow. For example, HP
    // 30 of 120 gives 12 pixels. It is then clamped to 0..50 for negative or overfull values.
    std::int64_t fill = max > 0 ? std::int64_t{value} * kGaugeWidth / max : 0;
    if (fill < 0) fill = 0;
    if (fill > kGaugeWidth) fill = kGaugeWidth;
    // The fill is taken from row 160 instead of 144 when the system record's threshold check holds
    // for this item and value.
    const int row = EdSystem.CheckThreshold(item, value, max) ? 160 : 144;
    DDBltRect(target, gx, kTextY, static_cast<int>(fill), 16, sheet, sx, row, DDBLT_COLORKEY);
    // The value is drawn in the 10-pixel font at the gauge's left end, on top of the bar.
    if (hud.bShowValue) Font10.DrawF(target, gx, 6, "%d", value);
}

void DrawLivesItem(DDSURFACEDATA* target, int x, const cEdSystemSubB& hud) {
    const std::int32_t lives = Progress.m_nLives;
    // The sentinel count is drawn as a dash rather than as a number.
    const bool unlimited = lives == kUnlimitedLives;
    if (hud.bIconLabel) {
        DrawIcon(target, x, 64);
        if (unlimited)
            Font16.DrawF(target, x + 16, kTextY, "-");
        else
            Font16.DrawF(target, x + 16, kTextY, "%d", lives);
    } else if (unlimited) {
        Font16.DrawF(target, x, kTextY, "%s-", hud.strLabel.c_str());
    } else {
        Font16.DrawF(target, x, kTextY, "%s%d", hud.strLabel.c_str(), lives);
    }
}

}  // namespace

void cGameScene::DrawStatusBar(DDSURFACEDATA* target) {
    // Two passes follow. The first measures every shown item, and the second draws them left to
    // right with equal gaps.
    if (!EdStageWork.bStatusShown) return;
    const auto& items = EdSystem.vecHudItems;
    // Only the first kHudItemCount records are read, even when the list holds more.
    const int count = static_cast<int>(items.Size()) < kHudItemCount
                          ? static_cast<int>(items.Size())
                          : kHudItemCount;
    int shown = 0;
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (!items[i].bShown) continue;
        ++shown;
        total += ItemWidth(i, items[i]);
    }
    // With no item shown, even the background strip is skipped.
    if (shown == 0) return;
    // The room left in 638 pixels is split into shown + 1 equal gaps: before, between and after
    // the items. For example, two items 320 wide in all give (638 − 320) / 3 = 106. Items wider
    // than 638 in total make the gap negative, and the items overlap.
    const std::int64_t gap = (638 - total) / (shown + 1);
    DDBltRect(target, 0, 0, 640, 20, &StdSD[kStatusWindowSurface], 0, 0, DDBLT_COLORKEY);
    std::int64_t x = gap;
    for (int i = 0; i < count; ++i) {
        const cEdSystemSubB& hud = items[i];
        if (!hud.bShown) continue;
        const int ix = static_cast<int>(x);
        switch (i) {
            case kHudScore:
                DrawNumberItem(target, ix, 0, hud, Progress.m_nScore);
                break;
            case kHudStageScore:
                DrawNumberItem(target, ix, 16, hud, Progress.m_nStageScore);
                break;
            case kHudHp:
            case kHudSp:
                DrawGaugeItem(target, ix, i, hud);
                break;
            default:
                DrawLivesItem(target, ix, hud);
                break;
        }
        // This advances by the same width the first pass measured, so the positions agree with the
        // gap.
        x += ItemWidth(i, hud) + gap;
    }
}

void cGameScene::DrawTimeLimit(DDSURFACEDATA* target, int sound) {
    if (!EdStageWork.bTimeLimit) return;
    // The remaining time is drawn as three 32×32 digits at (272, 24), taken from row 160 of the
    // word sheet.
    DDDrawNumber(target, 272, 24, 32, 32, &StdSD[kWordSurface], 0, 160, DDBLT_COLORKEY, m_nTime, 3,
                 0);
    // The warning sound needs the sound flag, a time from 1 up to the stage's warning limit, and a
    // frame on which FrameSkipCounter(2, 0) is true, so it does not play every frame.
    if (sound && m_nTime >= 1 && m_nTime <= EdStageWork.nTimeWarning && FrameSkipCounter(2, 0))
        PlaySystemSe(SystemSe::TimeWarning);
}
