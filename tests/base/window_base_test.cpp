// The window base's geometry on the desktop metrics: the main window's outer size with
// and without a sizing border, its tracking sizes, and the placement rules with the clamp
// to the work area.
#include "base/window_base.h"

#include <gtest/gtest.h>

#include "platform/window/desktop.h"

namespace {

// The caption, system menu and minimise and maximise boxes carry no sizing border, so the frame is
// taken from the dialog-frame metrics until WS_THICKFRAME is added.
constexpr std::uint32_t kMainStyle =
    0x80000000u | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX;

void MakeMain(cWindowBase& w) {
    // The tracking test below bears out the first six arguments: a 640 by 480 client, a minimum
    // client of 100 by 100 and a maximum of 640 by 480.
    w.SetGeometry(640, 480, 100, 100, 640, 480, kMainStyle, 0, 0, 0, 0, 0);
}

TEST(WindowBase, MainWindowOuterSizeFollowsTheFrameOfItsStyle) {
    cWindowBase w;
    MakeMain(w);
    const int dlgX = plat::GetSystemMetrics(plat::SM_CXDLGFRAME);
    const int dlgY = plat::GetSystemMetrics(plat::SM_CYDLGFRAME);
    const int caption = plat::GetSystemMetrics(plat::SM_CYCAPTION);
    // The outer rectangle starts at the origin, so its right and bottom are the outer width and
    // height: the client plus a frame on each side, plus the caption's height.
    EXPECT_EQ(w.rcWindow.right, 640 + 2 * dlgX);
    EXPECT_EQ(w.rcWindow.bottom, 480 + caption + 2 * dlgY);
    EXPECT_EQ(w.rcDraw.right - w.rcDraw.left, 640);
    EXPECT_EQ(w.rcDraw.bottom - w.rcDraw.top, 480);

    // Adding or removing a style recomputes rcWindow at once, with no further call.
    w.AddStyle(plat::WS_THICKFRAME);
    const int frameX = plat::GetSystemMetrics(plat::SM_CXFRAME);
    const int frameY = plat::GetSystemMetrics(plat::SM_CYFRAME);
    ASSERT_NE(frameX, dlgX);  // else the test could not tell the metrics apart
    EXPECT_EQ(w.rcWindow.right, 640 + 2 * frameX);
    EXPECT_EQ(w.rcWindow.bottom, 480 + caption + 2 * frameY);

    w.RemoveStyle(plat::WS_THICKFRAME);
    EXPECT_EQ(w.rcWindow.right, 640 + 2 * dlgX);
}

TEST(WindowBase, TrackingSizesAreTheClientLimitsPlusTheFrame) {
    cWindowBase w;
    MakeMain(w);
    MINMAXINFO info{};
    w.GetMinMaxInfo(&info);
    // The frame and caption sizes are read back from rcWindow, so the expected limits hold
    // whatever the desktop metrics are.
    const int extraX = w.rcWindow.right - 640, extraY = w.rcWindow.bottom - 480;
    EXPECT_EQ(info.ptMinTrackSize.x, 100 + extraX);
    EXPECT_EQ(info.ptMinTrackSize.y, 100 + extraY);
    EXPECT_EQ(info.ptMaxTrackSize.x, 640 + extraX);
    EXPECT_EQ(info.ptMaxTrackSize.y, 480 + extraY);
    // The dispatcher answers WM_GETMINMAXINFO the same way.
    MINMAXINFO dispatched{};
    // Dispatch returns 1 for a message it handled.
    EXPECT_EQ(
        w.Dispatch(nullptr, plat::WM_GETMINMAXINFO, 0, reinterpret_cast<plat::LPARAM>(&dispatched)),
        1);
    EXPECT_EQ(dispatched.ptMaxTrackSize.x, info.ptMaxTrackSize.x);
}

TEST(WindowBase, PlaceKeepsTheWindowInsideTheWorkArea) {
    const plat::RECT work = plat::GetWorkArea();
    struct Case {
        int x, y;
        bool moved;
        int expectX, expectY;
    };
    cWindowBase probe;
    MakeMain(probe);
    // Every case's window has the same geometry as this probe, so its outer size gives the edges
    // the clamp must keep.
    const int width = probe.rcWindow.right, height = probe.rcWindow.bottom;
    // -50 is pulled back to the left edge, while -1000 in either coordinate counts as no request.
    // A request at the work area's far corner is moved back until the whole outer rectangle fits.
    const Case cases[] = {
        {-50, 10, true, 0, 10},
        {work.right - width, 20, true, work.right - width, 20},  // reaches the edge
        {work.right - width - 1, 20, true, work.right - width - 1, 20},
        {work.right, work.bottom, true, work.right - width, work.bottom - height},
        {-1000, 300, false, 7, 9},  // no request: left where it was
        {300, -1000, false, 7, 9},
    };
    for (const Case& c : cases) {
        cWindowBase w;
        MakeMain(w);
        // A known starting point shows whether Place left the window alone.
        w.ptWindow = plat::POINT{7, 9};
        w.nPlaceX = c.x;
        w.nPlaceY = c.y;
        w.Place();
        EXPECT_EQ(w.ptWindow.x, c.expectX) << c.x << "," << c.y;
        EXPECT_EQ(w.ptWindow.y, c.expectY) << c.x << "," << c.y;
    }
}

TEST(WindowBase, PlaceCentresOverTheOwnersClientArea) {
    cWindowBase owner;
    MakeMain(owner);
    owner.ptWindow = plat::POINT{100, 50};
    cWindowBase w;
    w.SetGeometry(200, 100, 0, 0, 0, 0, plat::WS_CAPTION, 0, 0, 0, 0, 0);
    w.lpOwnerWnd = &owner;
    w.bCentre = 1;
    w.Place();
    // The expected position is the owner's origin plus half its 640 by 480 client, less half of
    // this window's 200 by 100 client: 100 + 320 - 100 = 320 and 50 + 240 - 50 = 240.
    EXPECT_EQ(w.ptWindow.x, 100 + 320 - 100);
    EXPECT_EQ(w.ptWindow.y, 50 + 240 - 50);
}

TEST(WindowBase, CentreOnDesktopRemembersWhereTheWindowWillShow) {
    cWindowBase w;
    MakeMain(w);
    w.CentreOnDesktop();
    const plat::RECT desktop = plat::GetDesktopRect();
    // Half of the space left around the outer rectangle, with integer division rounding down.
    EXPECT_EQ(w.ptWindow.x, (desktop.right - w.rcWindow.right) / 2);
    EXPECT_EQ(w.ptWindow.y, (desktop.bottom - w.rcWindow.bottom) / 2);
}

}  // namespace

// The real screen, once the window system has told it, is the one windows are centred on,
// kept inside and clamped to; without it (headless) the fixed desktop stays.
TEST(WindowBase, TheRealScreenIsTheOneWindowsAreCentredOnAndKeptInside) {
    // The destructor puts the fixed desktop back when the test ends, so later tests see it.
    struct Reset {
        ~Reset() { plat::ResetDesktopAreas(); }
    } reset;
    // An 800 by 600 screen whose work area starts 24 pixels down.
    plat::SetDesktopAreas(plat::RECT{0, 0, 800, 600}, plat::RECT{0, 24, 800, 600});
    EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CXSCREEN), 800);
    EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CYSCREEN), 600);
    EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CXFULLSCREEN), 800);
    // The full-screen height is the work area's 600 - 24 = 576 less the caption.
    EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CYFULLSCREEN),
              576 - plat::GetSystemMetrics(plat::SM_CYCAPTION));

    cWindowBase w;
    MakeMain(w);
    w.CentreOnDesktop();
    EXPECT_EQ(w.ptWindow.x, (800 - w.rcWindow.right) / 2);
    EXPECT_EQ(w.ptWindow.y, (600 - w.rcWindow.bottom) / 2);
    // A request beyond the screen is clamped until the outer rectangle's far edges meet the work
    // area's right and bottom, 800 and 600.
    w.nPlaceX = 1200;
    w.nPlaceY = 900;
    w.Place();
    EXPECT_EQ(w.ptWindow.x, 800 - w.rcWindow.right);
    EXPECT_EQ(w.ptWindow.y, 600 - w.rcWindow.bottom);

    // After the reset, the fixed 1280 by 1024 desktop and its work area come back.
    plat::ResetDesktopAreas();
    EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CXSCREEN), 1280);
    EXPECT_EQ(plat::GetWorkArea().bottom, 1024 - 30);
}
