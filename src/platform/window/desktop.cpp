/*
 * Keeps one process-wide model of the desktop behind a single mutex: the screen and work areas,
 * each window's outer rectangle with an optional mover, and the cursor with an optional warp.
 * Callbacks are copied under the lock and called after it is released, so a mover or warp may call
 * back into these functions without deadlocking. The areas start at the fixed values, are replaced
 * by SetDesktopAreas and are restored by ResetDesktopAreas.
 */
#include "platform/window/desktop.h"

#include <map>
#include <mutex>

namespace plat {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kTaskBarHeight = 30;

struct Placed {
    RECT rect;
    std::function<void(const RECT&)> mover;
};

constexpr RECT kFixedScreen{0, 0, kScreenWidth, kScreenHeight};
// The task bar is taken off the bottom, leaving 1280 x 994.
constexpr RECT kFixedWork{0, 0, kScreenWidth, kScreenHeight - kTaskBarHeight};

std::mutex g_mutex;
std::map<HWND, Placed> g_windows;
RECT g_screen = kFixedScreen;
RECT g_work = kFixedWork;
POINT g_cursor{kScreenWidth / 2, kScreenHeight / 2};
void (*g_warp)(int, int) = nullptr;

// True for zero or negative width or height.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

void SetDesktopAreas(const RECT& screen, const RECT& work) {
    std::lock_guard lock(g_mutex);
    g_screen = Empty(screen) ? kFixedScreen : screen;
    // An empty work area falls back to the screen just chosen, not to the fixed work area. For
    // example, a 1920 x 1080 screen with an empty work area gives a 1920 x 1080 work area.
    g_work = Empty(work) ? g_screen : work;
}

void ResetDesktopAreas() {
    std::lock_guard lock(g_mutex);
    g_screen = kFixedScreen;
    g_work = kFixedWork;
}

int GetSystemMetrics(int index) {
    // Both areas are copied under one lock, so the metrics read a consistent pair without holding
    // the mutex through the switch.
    RECT screen, work;
    {
        std::lock_guard lock(g_mutex);
        screen = g_screen;
        work = g_work;
    }
    // The classic theme's values: the frame extents of the window library follow from them.
    switch (index) {
        case SM_CXSCREEN:
            return screen.right - screen.left;
        case SM_CYSCREEN:
            return screen.bottom - screen.top;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return 17;
        case SM_CYCAPTION:
        case SM_CYMENU:
            return 19;
        // The client area of a maximised window: the work area less the caption.
        case SM_CXFULLSCREEN:
            return work.right - work.left;
        case SM_CYFULLSCREEN:
            // The work height less the 19-pixel caption: 994 - 19 = 975 on the fixed desktop.
            return work.bottom - work.top - 19;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        default:
            return 0;
    }
}

RECT GetWorkArea() {
    std::lock_guard lock(g_mutex);
    return g_work;
}

RECT GetDesktopRect() {
    std::lock_guard lock(g_mutex);
    return g_screen;
}

bool SetWindowPos(HWND hwnd, int x, int y, int width, int height) {
    if (!hwnd) return false;
    std::function<void(const RECT&)> mover;
    RECT rect{x, y, x + width, y + height};
    {
        std::lock_guard lock(g_mutex);
        // operator[] creates an entry for a window never seen, and an existing mover is kept. The
        // mover runs after the lock is released.
        Placed& placed = g_windows[hwnd];
        placed.rect = rect;
        mover = placed.mover;
    }
    if (mover) mover(rect);
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    if (!hwnd || !rect) return false;
    std::lock_guard lock(g_mutex);
    auto it = g_windows.find(hwnd);
    *rect = it == g_windows.end() ? RECT{} : it->second.rect;
    return true;
}

void SetWindowMover(HWND hwnd, std::function<void(const RECT&)> mover) {
    std::lock_guard lock(g_mutex);
    // A null mover clears it but leaves the entry. ForgetWindowRect removes both the rectangle and
    // the mover.
    g_windows[hwnd].mover = std::move(mover);
}

void NoteWindowRect(HWND hwnd, const RECT& rect) {
    if (!hwnd) return;
    std::lock_guard lock(g_mutex);
    // Unlike SetWindowPos, this never runs the mover.
    g_windows[hwnd].rect = rect;
}

void ForgetWindowRect(HWND hwnd) {
    std::lock_guard lock(g_mutex);
    g_windows.erase(hwnd);
}

bool SetCursorPos(int x, int y) {
    void (*warp)(int, int) = nullptr;
    {
        std::lock_guard lock(g_mutex);
        g_cursor = POINT{x, y};
        warp = g_warp;
    }
    // The position is stored first; the warp is called outside the lock.
    if (warp) warp(x, y);
    return true;
}

void SetPointerWarp(void (*warp)(int x, int y)) {
    std::lock_guard lock(g_mutex);
    g_warp = warp;
}

bool GetCursorPos(POINT* point) {
    if (!point) return false;
    std::lock_guard lock(g_mutex);
    *point = g_cursor;
    return true;
}

}  // namespace plat
