// The dialogs' frames on a desktop with a window manager (tests/e2e/desktop-run starts one): a
// dialog whose template has a caption gets a title bar, and the ranking-name dialog, whose
// template has none, gets none; it still takes the keyboard, stands where the window library
// placed it and closes with Esc, which stands in for the missing close box. Without a window
// manager the tests skip: the frame is the window manager's.
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>  // also the clocks: <chrono> itself cannot be compiled to CP932

#include "data/player/boot_settings.h"
#include "data/player/system_ini.h"
#include "data/project/system_record.h"
#include "e2e/real_dialog_fixture.h"
#include "e2e/x_input.h"
#include "platform/ui/dialog.h"
#include "platform/window/desktop.h"
#include "shell/main_window.h"
#include "shell/name_entry_dialog.h"
#include "shell/shell_globals.h"
#include "shell/start_dialog.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

// What the window manager made of a dialog's window, once it framed it and gave it the focus.
struct Seen {
    bool settled = false;
    xinput::Extents extents;
    xinput::Geometry client;  // the client area on the screen
    plat::RECT placed{};      // where the window library put the dialog's outer rectangle
};

class RealDialogFrame : public RealDialogs {
protected:
    void SetUp() override {
        RealDialogs::SetUp();
        if (IsSkipped()) return;
        if (!xinput::Available()) GTEST_SKIP() << "no XTest";
        if (!xinput::WindowManagerRuns())
            GTEST_SKIP()
                << "no window manager (scripts/test runs this under tests/e2e/desktop-run)";
        ResetShellGlobals();
        std::filesystem::create_directory("user_data");
        EdSystem.strTitle = "テストゲーム";
        MainWnd.SetGeometry(640, 480, 100, 100, 640, 480, kMainWindowStyle, 0, 0, 0, 0, 0);
        MainWnd.CentreOnDesktop();
        SystemIni.Direct3D = 2;
    }

    // Runs `dialog` modally. From its modal loop: waits until the window manager has framed
    // the window, given it the keyboard focus and it stands still, records that in *seen,
    // then calls `finish` (which ends the dialog as a person would).
    plat::LRESULT Run(DLG_CLASS& dialog, Seen* seen, const std::function<void()>& finish) {
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kEventLimit;
        xinput::Geometry last{};
        int still = 0;
        WhileModal modal([&]() {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the window manager never framed and focused the dialog";
                plat::EndDialog(dialog.hWnd, -2);
                return true;
            }
            GtkWidget* window = OpenWindow(GTK_TYPE_WINDOW);
            if (!window || !gtk_widget_get_mapped(window)) return false;
            const unsigned long x = gdk_x11_window_get_xid(gtk_widget_get_window(window));
            xinput::Geometry now{};
            if (!xinput::FrameExtents(x, &seen->extents) || !xinput::GetGeometry(x, &now) ||
                !gtk_window_has_toplevel_focus(GTK_WINDOW(window)))
                return false;
            const bool same = now.x == last.x && now.y == last.y && now.width == last.width &&
                              now.height == last.height;
            last = now;
            still = same ? still + 1 : 0;
            if (still < 5) return false;
            seen->settled = true;
            seen->client = now;
            plat::GetWindowRect(dialog.hWnd, &seen->placed);
            finish();
            return true;
        });
        return dialog.DoModal(0);
    }

    // The outer frame stands where the window library placed it, wherever that lies wholly
    // on the screen (the window manager keeps a window on the screen otherwise).
    static void ExpectPlaced(const Seen& seen) {
        const xinput::Extents& e = seen.extents;
        int screenW = 0, screenH = 0;
        xinput::ScreenSize(&screenW, &screenH);
        const plat::RECT& r = seen.placed;
        if (r.left < 0 || r.top < 0 || r.right > screenW || r.bottom > screenH) return;
        EXPECT_EQ(seen.client.x - e.left, r.left);
        EXPECT_EQ(seen.client.y - e.top, r.top);
    }

    TempDir dir;
};

TEST_F(RealDialogFrame, TheRankingNameDialogHasNoTitleBarAndEscClosesIt) {
    std::string name = "old";
    cNameEntryDialog dialog(MainWnd, name);
    Seen seen;
    const plat::LRESULT result = Run(dialog, &seen, [] { xinput::Tap("Escape"); });
    ASSERT_TRUE(seen.settled);
    const xinput::Extents& e = seen.extents;
    // At most a thin border, the same on every side: no title bar above the client.
    EXPECT_EQ(e.top, e.bottom) << "left " << e.left << " right " << e.right;
    EXPECT_EQ(e.left, e.bottom);
    EXPECT_EQ(e.right, e.bottom);
    EXPECT_LE(e.top, plat::GetSystemMetrics(plat::SM_CYDLGFRAME));
    // Where the window library placed it: its rectangle is its client area, and the border
    // the window manager may keep goes around that place.
    ExpectPlaced(seen);
    // Esc reached it (it had the keyboard) and closed it as the close box would: the old
    // name stays.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(name, "old");
}

TEST_F(RealDialogFrame, TheStartDialogKeepsItsTitleBarAndCaption) {
    cBootSettings settings;
    cStartDialog dialog(MainWnd, settings);
    Seen seen;
    std::string title;
    const plat::LRESULT result = Run(dialog, &seen, [&] {
        title = plat::GetDialogTitle(dialog.hWnd);
        plat::EndDialog(dialog.hWnd, 0);
    });
    ASSERT_TRUE(seen.settled);
    const xinput::Extents& e = seen.extents;
    // A title bar: the frame above the client is taller than the one below.
    EXPECT_GT(e.top, e.bottom + 8) << "left " << e.left << " right " << e.right;
    ExpectPlaced(seen);
    EXPECT_EQ(title, EdSystem.strTitle);
    EXPECT_EQ(result, 0);
}

}  // namespace
