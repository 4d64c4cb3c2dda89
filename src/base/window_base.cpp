/*
 * Turns a wanted client size and a style into frame extents, an outer rectangle and a drawing
 * area, places the window, and routes messages to virtual handlers. SetGeometry stores the sizes,
 * then every change to the client or the style ends in Recalc, which derives rcWindow and rcDraw
 * from rcClient and dwStyle through system metrics. Place and MoveTo use rcWindow, so the geometry
 * has to be set before a window is placed. Dispatch records the handle on each message and keeps
 * Mouse current before any handler runs.
 */
#include "base/window_base.h"

#include "platform/window/desktop.h"
#include "platform/window/display_window.h"

cWindowList WindowList;

namespace {

// Matches the -1000 default of nPlaceX and nPlaceY: a placement coordinate that was never
// requested.
constexpr int kNoRequest = -1000;

// Sizes are differences, so they hold for any origin, though every setter here puts rcClient at
// 0,0.
int ClientWidth(const cWindowBase& w) {
    return w.rcClient.right - w.rcClient.left;
}
int ClientHeight(const cWindowBase& w) {
    return w.rcClient.bottom - w.rcClient.top;
}

}  // namespace

cWindowBase::cWindowBase() = default;
cWindowBase::~cWindowBase() = default;

void cWindowBase::Init(int resourceId, plat::HWND owner, cWindowList* registry) {
    // Only the low 16 bits are kept; 0x12345 becomes 0x2345.
    nResourceId = resourceId & 0xFFFF;
    hWndOwner = owner;
    lpRegistry = registry;
}

void cWindowBase::SetGeometry(int clientWidth, int clientHeight, int minWidth, int minHeight,
                              int maxWidth, int maxHeight, std::uint32_t style, int menu,
                              int toolRows, int statusKind, int extra, int scrollFlags) {
    ptWanted = plat::POINT{clientWidth, clientHeight};
    ptMinClient = plat::POINT{minWidth, minHeight};
    ptMaxClient = plat::POINT{maxWidth, maxHeight};
    dwStyle = style;
    bMenu = menu;
    nToolRows = toolRows;
    nStatusKind = statusKind;
    nExtra = extra;
    nScrollFlags = scrollFlags;
    rcDraw.left = 0;
    rcDraw.top = toolRows * kToolRowHeight;
    // At most one scroll bar counts: flags 2 widens by a vertical bar, flags 1 heightens by a
    // horizontal one.
    const int v = scrollFlags == 2 ? plat::GetSystemMetrics(plat::SM_CXVSCROLL) : 0;
    int h = scrollFlags == 1 ? plat::GetSystemMetrics(plat::SM_CYHSCROLL) : 0;
    // Example: client 320×240, one tool row, status kind 1, no scroll bar: h = 20 + 28 = 48, so
    // rcClientInit is 320×288 and the track limits grow by 48 in height. Status kind 2 is added
    // here, but Recalc takes only kind 1 out of the drawing area.
    if (statusKind == 1 || statusKind == 2) h += kStatusHeight;
    h += toolRows * kToolRowHeight;
    ptMinTrack = plat::POINT{minWidth + v, minHeight + h};
    ptMaxTrack = plat::POINT{maxWidth + v, maxHeight + h};
    rcClientInit = plat::RECT{0, 0, clientWidth + v, clientHeight + h};
    rcClient = rcClientInit;
    Recalc();
}

void cWindowBase::Recalc() {
    // Extents are rebuilt from zero on every call, so removing a style bit also removes its frame.
    nFrameLeft = nFrameRight = nFrameTop = nFrameBottom = 0;
    // Either bit gives a caption; a thick frame wins over a dialog frame for the side and bottom
    // widths.
    if (dwStyle & (plat::WS_BORDER | plat::WS_DLGFRAME))
        nFrameTop += plat::GetSystemMetrics(plat::SM_CYCAPTION);
    if (dwStyle & plat::WS_THICKFRAME) {
        nFrameLeft = nFrameRight = plat::GetSystemMetrics(plat::SM_CXFRAME);
        nFrameTop += plat::GetSystemMetrics(plat::SM_CYFRAME);
        nFrameBottom = plat::GetSystemMetrics(plat::SM_CYFRAME);
    } else if (dwStyle & plat::WS_DLGFRAME) {
        nFrameLeft = nFrameRight = plat::GetSystemMetrics(plat::SM_CXDLGFRAME);
        nFrameTop += plat::GetSystemMetrics(plat::SM_CYDLGFRAME);
        nFrameBottom = plat::GetSystemMetrics(plat::SM_CYDLGFRAME);
    }
    if (bMenu) nFrameTop += plat::GetSystemMetrics(plat::SM_CYMENU);
    // The outer rectangle sits at 0,0 and only carries the size; the position lives in ptWindow.
    rcWindow = plat::RECT{0, 0, ClientWidth(*this) + nFrameLeft + nFrameRight,
                          ClientHeight(*this) + nFrameTop + nFrameBottom};
    rcDraw.left = 0;
    rcDraw.top = nToolRows * kToolRowHeight;
    int width = ClientWidth(*this);
    // The drawing area is the client less the tool rows on top, a scroll bar and a kind-1 status
    // bar. Example: client 320×288, one row, kind 1: rcDraw is {0, 28, 320, 268}, 320×240.
    int height = ClientHeight(*this) - nToolRows * kToolRowHeight;
    if (nScrollFlags == 2) width -= plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    if (nScrollFlags == 1) height -= plat::GetSystemMetrics(plat::SM_CYHSCROLL);
    if (nStatusKind == 1) height -= kStatusHeight;
    rcDraw.right = rcDraw.left + width;
    rcDraw.bottom = rcDraw.top + height;
}

void cWindowBase::RefreshStyle() {
    // The style lives in this object (the window system draws its own frame). The client
    // rectangle is read from the window when the window system has one for it, and the outer
    // rectangle follows it with this object's frame extents; otherwise the client is the
    // outer rectangle less the frame extents.
    if (hWnd) {
        plat::RECT outer{};
        plat::GetWindowRect(hWnd, &outer);
        plat::RECT client{};
        // Frame extents must match the current style before they are used to convert the outer
        // rectangle.
        Recalc();
        // An empty client rectangle is ignored, so a minimized or not yet sized window keeps its
        // stored client.
        if (plat::GetClientRect(hWnd, &client) && client.right > client.left &&
            client.bottom > client.top) {
            rcClient = plat::RECT{0, 0, client.right - client.left, client.bottom - client.top};
            // Recomputes rcWindow from the client just read, so the noted outer rectangle keeps
            // its corner and takes this object's size.
            Recalc();
            if (outer.right > outer.left)
                plat::NoteWindowRect(hWnd, plat::RECT{outer.left, outer.top,
                                                      outer.left + rcWindow.right,
                                                      outer.top + rcWindow.bottom});
        } else if (outer.right > outer.left) {
            // Example: outer 340 wide with 3-dot side frames gives a client 334 wide.
            rcClient = plat::RECT{0, 0, outer.right - outer.left - nFrameLeft - nFrameRight,
                                  outer.bottom - outer.top - nFrameTop - nFrameBottom};
        }
    }
    // Without a window only the stored client and style drive the result.
    Recalc();
}

void cWindowBase::AddStyle(std::uint32_t bits) {
    dwStyle |= bits;
    RefreshStyle();
}

void cWindowBase::RemoveStyle(std::uint32_t bits) {
    dwStyle &= ~bits;
    RefreshStyle();
}

void cWindowBase::SetClientSize(int width, int height) {
    rcClient = plat::RECT{0, 0, width, height};
    // Refreshes the frame extents for the new client before the outer size is computed from them.
    Recalc();
    if (hWnd) {
        plat::RECT outer{};
        plat::GetWindowRect(hWnd, &outer);
        // Keeps the current corner and only resizes.
        plat::SetWindowPos(hWnd, outer.left, outer.top, width + nFrameLeft + nFrameRight,
                           height + nFrameTop + nFrameBottom);
        // The window system's window has no frame of ours: it takes the client size itself.
        plat::SetWindowClientSize(hWnd, width, height);
    }
    Recalc();
}

void cWindowBase::MoveTo(int x, int y) {
    // rcWindow starts at 0,0, so its right and bottom are the outer width and height.
    if (hWnd) plat::SetWindowPos(hWnd, x, y, rcWindow.right, rcWindow.bottom);
    // Stored even without a window, so a later Place over this object uses it.
    ptWindow = plat::POINT{x, y};
    Recalc();
}

void cWindowBase::CentreOnDesktop() {
    const plat::RECT desktop = plat::GetDesktopRect();
    // Example: desktop 1920×1080, window 656×518: x = (1920 − 656) / 2 = 632, y = (1080 − 518) / 2
    // = 281.
    MoveTo((rcWindow.left + desktop.right - rcWindow.right) / 2,
           (rcWindow.top + desktop.bottom - rcWindow.bottom) / 2);
}

void cWindowBase::Place() {
    int x = 0, y = 0;
    // Starts at the other window's corner; with bCentre the client centres are aligned. Example:
    // owner at (100,50) with client 640×480, this client 320×240: x = 100 + 320 − 160 = 260, y =
    // 50 + 240 − 120 = 170.
    auto centreOver = [&](const cWindowBase& other) {
        x = other.ptWindow.x;
        y = other.ptWindow.y;
        if (bCentre) {
            x += ClientWidth(other) / 2 - ClientWidth(*this) / 2;
            y += ClientHeight(other) / 2 - ClientHeight(*this) / 2;
        }
    };
    // Priority: owner, then a target that has a window, then a requested position with both
    // coordinates; with none of them the window is not moved.
    if (lpOwnerWnd) {
        centreOver(*lpOwnerWnd);
    } else if (lpTargetWnd && lpTargetWnd->hWnd) {
        centreOver(*lpTargetWnd);
    } else if (nPlaceX != kNoRequest && nPlaceY != kNoRequest) {
        x = nPlaceX;
        y = nPlaceY;
    } else {
        return;
    }
    const plat::RECT work = plat::GetWorkArea();
    const int width = rcWindow.right - rcWindow.left;
    const int height = rcWindow.bottom - rcWindow.top;
    // The left and top edges are clamped to 0 and the right and bottom edges to the work area.
    // Example: work right 1920, width 656, x 1500 gives x = 1264.
    if (x < 0)
        x = 0;
    else if (x + width >= work.right)
        x = work.right - width;
    if (y < 0)
        y = 0;
    else if (y + height >= work.bottom)
        y = work.bottom - height;
    MoveTo(x, y);
}

plat::POINT cWindowBase::GetWindowPos() const {
    plat::RECT outer{};
    // Without a window the result is (0,0).
    if (hWnd) plat::GetWindowRect(hWnd, &outer);
    return plat::POINT{outer.left, outer.top};
}

void cWindowBase::GetClientRect(plat::RECT* rect) const {
    // Returns the stored client, not the window system's; a missing window or null pointer leaves
    // *rect untouched.
    if (!hWnd || !rect) return;
    *rect = rcClient;
}

void cWindowBase::GetMinMaxInfo(MINMAXINFO* info) const {
    // The track limits already hold tool rows, status and scroll bar from SetGeometry; only the
    // frame is added here. The other fields of the record are left as the caller passed them.
    info->ptMinTrackSize = plat::POINT{ptMinTrack.x + nFrameLeft + nFrameRight,
                                       ptMinTrack.y + nFrameTop + nFrameBottom};
    info->ptMaxTrackSize = plat::POINT{ptMaxTrack.x + nFrameLeft + nFrameRight,
                                       ptMaxTrack.y + nFrameTop + nFrameBottom};
}

bool cWindowBase::UpdateMouse(bool allowOutside, int /*parts*/) {
    // Only the position is kept: nothing in the player reads the button edges of a window.
    plat::POINT cursor;
    plat::GetCursorPos(&cursor);
    plat::RECT outer{};
    if (hWnd) plat::GetWindowRect(hWnd, &outer);
    // Screen cursor to drawing-area coordinates: outer corner, then frame, then the drawing
    // offset. Example: cursor (400,300), outer (100,50), frame left 3 and top 22, drawing top 28:
    // x = 297, y = 200.
    const int x = cursor.x - outer.left - nFrameLeft - rcDraw.left;
    const int y = cursor.y - outer.top - nFrameTop - rcDraw.top;
    const int width = rcDraw.right - rcDraw.left, height = rcDraw.bottom - rcDraw.top;
    // Outside the drawing area Mouse keeps its last values and false is returned.
    if (!allowOutside && (x < 0 || x >= width || y < 0 || y >= height)) return false;
    Mouse.x = x;
    Mouse.y = y;
    return true;
}

plat::LRESULT cWindowBase::Dispatch(plat::HWND hwnd, std::uint32_t msg, plat::WPARAM wParam,
                                    plat::LPARAM lParam) {
    // Taken from every message, so the handle is known from the first message the window receives.
    hWnd = hwnd;
    if (msg == plat::WM_COMMAND) {
        // A command that arrives while one is handled (through a nested box) is refused.
        if (bInCommand) return 0;
        // Set before the handler and cleared after OnCommand returns, so a command arriving inside
        // it is dropped.
        bInCommand = 1;
    }
    // Mouse is refreshed before every message, only while the cursor is inside the drawing area.
    UpdateMouse(false, 7);
    switch (msg) {
        case plat::WM_DESTROY:
            // Cleared so that later calls stop using the window system and work on the stored
            // rectangles.
            hWnd = nullptr;
            return 1;
        case plat::WM_MOVE: {
            plat::RECT outer{};
            plat::GetWindowRect(hwnd, &outer);
            ptWindow = plat::POINT{outer.left, outer.top};
            return 1;
        }
        case plat::WM_SIZE:
            // Re-reads the client from the window and rebuilds the outer rectangle and drawing
            // area.
            RefreshStyle();
            return 1;
        case plat::WM_ACTIVATEAPP:
            return 1;
        case plat::WM_PAINT:
            OnPaint();
            return 1;
        case plat::WM_GETMINMAXINFO:
            // A null record pointer is skipped, as GetMinMaxInfo does not check it.
            if (lParam) GetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return 1;
        case plat::WM_COMMAND:
            OnCommand(wParam, lParam);
            bInCommand = 0;
            return 1;
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, lParam);
            return 1;
        case WM_LBUTTONDOWN:
            OnLButtonDown(wParam, lParam);
            return 1;
        case WM_RBUTTONDOWN:
            OnRButtonDown(wParam, lParam);
            return 1;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(wParam, lParam);
            return 1;
        case WM_RBUTTONDBLCLK:
            OnRButtonDblClk(wParam, lParam);
            return 1;
        case WM_LBUTTONUP:
            OnLButtonUp(wParam, lParam);
            return 1;
        case WM_RBUTTONUP:
            OnRButtonUp(wParam, lParam);
            return 1;
        // 0 for any message not handled here; WndProc is not called from this dispatcher.
        default:
            return 0;
    }
}
