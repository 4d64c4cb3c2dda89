// The message windows: opening, the text and its codes, the surface, and the frame update
// that times, refreshes, places and draws each entry.
#include "stage/presentation/message_window.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/globals.h"
#include "data/player/game_progress.h"
#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface.h"
#include "gfx/surfaces/surface_tables.h"
#include "gfx/text/font_tables.h"
#include "platform/os/messages.h"
#include "platform/os/trunc.h"
#include "stage/actors/actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/count_down.h"
#include "stage/play/game_scene.h"
#include "stage/presentation/graphic_source.h"
#include "stage/presentation/message_text.h"

namespace {

constexpr int kIconSize = 16;
// The opening shows the window from this count of frames on.
constexpr double kOpeningFrames = 10;
constexpr int kAccessorySheet = 49;
constexpr int kExtraLifeMarkY = 48;
constexpr int kStatusBarHeight = 20;

// Narrows a 64-bit position to int32, holding it at the limits instead of wrapping.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Positions 1 to 6 stand at an actor found by its serial number, self or hero alike.
bool UsesAnchor(int position) {
    return position >= MESSAGE_ABOVE_SELF && position <= MESSAGE_CENTRE_HERO;
}

}  // namespace

void MeasureTextWidth(const char* text, std::int32_t* width, std::int32_t* height) {
    // Measured as Font16 draws: a font with a pitch in its cells, cached or not; one without
    // by its face's extents.
    const plat::SIZE size =
        Font16.Measure(text ? text : "", Screen.lpDTCon ? nullptr : &Font16.Work);
    // The 2 extra dots each way match the text being drawn at (1, 1).
    if (width) *width = Clamp32(std::int64_t{size.cx} + 2);
    if (height) *height = Clamp32(std::int64_t{size.cy} + 2);
}

MessageSettings RisingNotice(std::int32_t kind, std::int32_t anchor) {
    MessageSettings s;
    s.nKind = kind;
    s.nPosition = MESSAGE_ABOVE_HERO;
    s.bFixedToScreen = 1;
    s.nDurationKind = MESSAGE_FOR_TIME;
    s.nTime = kMessageIconFrames;
    s.nAnchor = anchor;
    return s;
}

void MessageWindow::ExpandText(std::string& text) {
    ExpandMessageCodes(text, [](int kind, int n, std::int32_t* value) {
        const CheckedVector<std::int32_t>* vars = nullptr;
        // Common variables come from the progress. Stage variables exist only while a game is
        // running; without one, or out of range, the lookup fails and the code stays.
        if (kind == MESSAGE_VAR_COMMON)
            vars = &Progress.m_vecVariable;
        else if (lpGame)
            vars = &lpGame->StageVars();
        if (!vars || n < 0 || static_cast<std::size_t>(n) >= vars->size()) return false;
        *value = (*vars)[n];
        return true;
    });
}

bool MessageWindow::Open(cGameScene& scene, const MessageSettings& s) {
    nKind = s.nKind;
    strText = s.strText;
    strSource = s.strText;
    nIconKind = s.nIconKind;
    nIconNumber = s.nIconNumber;
    nIconSub = s.nIconSub;
    // A position the window does not know stands at the screen centre.
    nPosition = s.nPosition >= MESSAGE_SCREEN_CENTRE && s.nPosition <= MESSAGE_STAGE_POS
                    ? s.nPosition
                    : MESSAGE_SCREEN_CENTRE;
    nBlockX = s.nBlockX;
    nBlockY = s.nBlockY;
    nDotX = s.nDotX;
    nDotY = s.nDotY;
    bKeepInside = s.bKeepInside;
    bFixedToScreen = s.bFixedToScreen;
    nDurationKind = s.nDurationKind;
    nRemaining = s.nTime;
    bWait = s.bWait;
    nAnchor = s.nAnchor;
    bExpand = s.bExpand;
    bRefresh = s.bRefresh;
    nRefreshInterval = s.nRefreshInterval;
    bZoomIn = s.bZoomIn;
    bManagedById = s.bManagedById;
    nId = s.nId;
    bPosRemembered = 0;
    dOpening = 0;

    // The source text is kept unexpanded in strSource so a refresh can expand it anew.
    if (bExpand) ExpandText(strText);
    // Only a wait-for-key window that is not chained plays the opening.
    bOpening = nDurationKind == MESSAGE_UNTIL_KEY && s.bChained == 0 ? 1 : 0;
    if (nKind == MESSAGE_TEXT) {
        std::int32_t width = 0, height = 0;
        MeasureTextWidth(strText.c_str(), &width, &height);
        return RenderInSurfaceOf(scene, width, height);
    }
    // Icons take 16 x 16; an invisible entry has no size and no surface.
    nWidth = nHeight = nKind == MESSAGE_ICON || nKind == MESSAGE_EXTRA_LIFE ? kIconSize : 0;
    return true;
}

bool MessageWindow::RenderInSurfaceOf(cGameScene& scene, std::int32_t width, std::int32_t height) {
    // A surface of the same size is reused: a window opened again in place keeps its surface.
    if (!lpSD || width != nWidth || height != nHeight) {
        nWidth = width;
        nHeight = height;
        ReleaseSurface(scene);
        if (!CreateSurface(scene)) return false;
    }
    RenderText(lpSD);
    return true;
}

bool MessageWindow::CreateSurface(cGameScene& scene) {
    // The video memory left is not known here, so the surface takes the back end's default
    // place. A size the display cannot make fails like any other creation, before anything
    // is allocated for it.
    if (DDAddSurfaceToList(scene.MessageSurfaces(), scene.MessageDefs(), nWidth, nHeight, 1, 0, 0,
                           nullptr)) {
        // The new surface and its definition are the last entries of the scene's lists; the window
        // keeps pointers to them.
        lpSD = &*std::prev(scene.MessageSurfaces().end());
        lpDef = &*std::prev(scene.MessageDefs().end());
        return true;
    }
    DDRemoveSurfaceFromList(scene.MessageSurfaces(), scene.MessageDefs(),
                            &*std::prev(scene.MessageSurfaces().end()));
    lpSD = nullptr;
    lpDef = nullptr;
    // A surface that cannot be made ends the program through the main window.
    plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
    return false;
}

void MessageWindow::ReleaseSurface(cGameScene& scene) {
    if (lpSD) DDRemoveSurfaceFromList(scene.MessageSurfaces(), scene.MessageDefs(), lpSD);
    lpSD = nullptr;
    lpDef = nullptr;
}

void MessageWindow::RenderText(DDSURFACEDATA* surface) {
    if (!surface) return;
    // Cleared first in both forms: a reused surface still holds the text before.
    DDFillSurface(surface, 0);
    if (bZoomIn)
        Font16.DrawWrap(surface, 1, 1, strText.c_str());
    else
        Font16.Draw(surface, 1, 1, strText.c_str(), 0);
}

void MessageWindow::Refresh(cGameScene& scene) {
    // Only text windows with expansion and refresh on ever refresh.
    if (!bRefresh || nRefreshInterval <= 0 || nKind != MESSAGE_TEXT || !bExpand) return;
    // Due on frames that are multiples of the interval; for example interval 30 refreshes at 0,
    // 30, 60.
    if (scene.Frame() % nRefreshInterval != 0) return;
    std::string text = strSource;
    ExpandText(text);
    // An unchanged text keeps its surface and picture.
    if (text == strText) return;
    strText = std::move(text);
    std::int32_t width = 0, height = 0;
    MeasureTextWidth(strText.c_str(), &width, &height);
    RenderInSurfaceOf(scene, width, height);
}

bool MessageWindow::Place(cGameScene& scene, int* outX, int* outY) const {
    // Scroll positions are truncated to whole dots, as are the actor positions below.
    const std::int64_t sx = plat::TruncToInt(scene.ScrollX().m_dPos);
    const std::int64_t sy = plat::TruncToInt(scene.ScrollY().m_dPos);
    const std::int64_t w = nWidth, h = nHeight;
    std::int64_t x = 0, y = 0;
    if (UsesAnchor(nPosition)) {
        const cActorBase* a = FindActorBySerial(nAnchor);
        if (!a) return false;
        const std::int64_t ax = plat::TruncToInt(a->m_dX - static_cast<double>(sx));
        const std::int64_t ay = plat::TruncToInt(a->m_dY - static_cast<double>(sy));
        // Centres the window on the sprite. For example ax 100, sprite width 32 and window width
        // 40 give 100 + 16 - 20 = 96, before the dot and offset shifts.
        x = ax + a->m_nSpriteW / 2 - w / 2 + nDotX - a->m_nOffsetX;
        switch (nPosition) {
            case MESSAGE_ABOVE_SELF:
            case MESSAGE_ABOVE_HERO:
                // The window's bottom touches the sprite's top.
                y = ay - a->m_nOffsetY - h + nDotY;
                break;
            case MESSAGE_BELOW_SELF:
            case MESSAGE_BELOW_HERO:
                // The window starts one dot below the sprite's bottom.
                y = ay + a->m_nSpriteH - a->m_nOffsetY + 1 + nDotY;
                break;
            default:
                y = ay + a->m_nSpriteH / 2 - h / 2 - a->m_nOffsetY + nDotY;
                break;
        }
    } else if (nPosition == MESSAGE_SCREEN_POS) {
        // Screen positions count 32-dot blocks from the screen's corner.
        x = std::int64_t{nBlockX} * 32 + nDotX;
        y = std::int64_t{nBlockY} * 32 + nDotY;
    } else if (nPosition == MESSAGE_STAGE_POS) {
        // Stage blocks are shifted by the scroll margin, then made screen-relative by the scroll.
        x = (std::int64_t{nBlockX} + scene.ScrollX().m_nMargin) * 32 + nDotX - sx;
        y = (std::int64_t{nBlockY} + scene.ScrollY().m_nMargin) * 32 + nDotY - sy;
    } else {
        // The centre of the 640 x 480 screen.
        x = 320 + std::int64_t{nDotX} - w / 2;
        y = 240 + std::int64_t{nDotY} - h / 2;
    }
    *outX = Clamp32(x);
    *outY = Clamp32(y);
    return true;
}

int MessageWindow::Update(cGameScene& scene, DDSURFACEDATA* target, int frozen) {
    // A frozen frame stops the countdown unless the game waits on this window.
    if (nDurationKind == MESSAGE_FOR_TIME && (bWait || !frozen)) {
        if (CountDownFrame(nRemaining)) {
            ReleaseSurface(scene);
            return 1;
        }
    }
    Refresh(scene);

    int x = 0, y = 0;
    // A text window whose actor is gone ends; an icon keeps drawing at its last place.
    if (!Place(scene, &x, &y)) {
        if (nKind == MESSAGE_TEXT) {
            ReleaseSurface(scene);
            return 1;
        }
        // An icon whose actor is gone stays where it was last.
        Draw(target, nLastX, nLastY);
        return 0;
    }
    const std::int64_t sx = plat::TruncToInt(scene.ScrollX().m_dPos);
    const std::int64_t sy = plat::TruncToInt(scene.ScrollY().m_dPos);
    const bool screenPlaced = nPosition == MESSAGE_SCREEN_CENTRE || nPosition == MESSAGE_SCREEN_POS;
    // An anchored window fixed to the screen keeps its first screen place even as the actor moves.
    if (!screenPlaced && bFixedToScreen) {
        if (!bPosRemembered) {
            nRememberedX = x;
            nRememberedY = y;
            bPosRemembered = 1;
        }
        x = nRememberedX;
        y = nRememberedY;
    } else if (screenPlaced && !bFixedToScreen) {
        // Placed on the screen, it stays on the stage where it first showed.
        if (!bPosRemembered) {
            // A screen-placed window is remembered in stage coordinates, so it scrolls with the
            // stage afterwards.
            nRememberedX = Clamp32(x + sx);
            nRememberedY = Clamp32(y + sy);
            bPosRemembered = 1;
        }
        x = Clamp32(nRememberedX - sx);
        y = Clamp32(nRememberedY - sy);
    }
    // Keeps the window within x 0 to 640 - width and below the status bar. For example width 100
    // at x 560 reaches 660, so x becomes 540.
    if (bKeepInside) {
        if (x < 0)
            x = 0;
        else if (std::int64_t{x} + nWidth >= 639)
            x = Clamp32(640 - std::int64_t{nWidth});
        if (y < kStatusBarHeight)
            y = kStatusBarHeight;
        else if (std::int64_t{y} + nHeight >= 479)
            y = Clamp32(480 - std::int64_t{nHeight});
    }
    nLastX = x;
    nLastY = y;
    Draw(target, x, y);
    return 0;
}

void MessageWindow::Draw(DDSURFACEDATA* target, int x, int y) {
    // Icons rise one dot every 4 frames as nRemaining counts down from 30. For example nRemaining
    // 10 gives (30 - 10) >> 2 = 5 dots up.
    const int rise = static_cast<int>((kMessageIconFrames - std::int64_t{nRemaining}) >> 2);
    switch (nKind) {
        case MESSAGE_TEXT:
            break;
        case MESSAGE_ICON:
            DrawGraphicIcon(target, x, Clamp32(std::int64_t{y} - rise), nIconKind, nIconNumber,
                            nIconSub);
            return;
        case MESSAGE_EXTRA_LIFE:
            DDBltRect(target, x, Clamp32(std::int64_t{y} - rise), kIconSize, kIconSize,
                      &StdSD[kAccessorySheet], 0, kExtraLifeMarkY, DDBLT_COLORKEY);
            return;
        default:
            return;
    }
    // A restored surface comes back blank, so the text is rendered again before the blit.
    if (lpSD && lpSD->bLost) {
        RenderText(lpSD);
        lpSD->bLost = 0;
    }
    if (strText.empty()) return;
    // For the first 9 frames of the opening the text is not shown; with zoom-in only a frame grows
    // around the centre. For example width 100 at k 0.5 draws 50 wide from x + 25. At the tenth
    // frame the text is blitted.
    if (bOpening && dOpening < kOpeningFrames) {
        dOpening += 1;
        if (dOpening < kOpeningFrames) {
            if (bZoomIn) {
                const double k = dOpening * 0.1;
                const double hw = nWidth / 2, hh = nHeight / 2;
                Font16.DrawWindow(target, plat::TruncToInt(x + hw - hw * k),
                                  plat::TruncToInt(y + hh - hh * k), plat::TruncToInt(nWidth * k),
                                  plat::TruncToInt(nHeight * k));
            }
            return;
        }
    }
    if (lpSD) DDBltRect(target, x, y, nWidth, nHeight, lpSD, 0, 0, DDBLT_COLORKEY);
}
