// Boxes and dialogs in real GTK windows (run under xvfb-run by scripts/test with the real
// window tests; without a display they skip and say why). A GLib timeout does what a
// person would while the modal loop runs: it reads the widgets and presses or closes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/player/boot_settings.h"
#include "data/player/system_ini.h"
#include "data/project/system_record.h"
#include "e2e/real_dialog_fixture.h"
#include "e2e/real_way_out.h"
#include "e2e/x_input.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/platform_state.h"
#include "platform/seams/script_state.h"
#include "platform/seams/seams.h"
#include "platform/ui/gtk_ui.h"
#include "platform/ui/message_box.h"
#include "platform/window/display_window.h"
#include "platform/window/keyboard.h"
#include "shell/main_window.h"
#include "shell/shell_globals.h"
#include "shell/start_dialog.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

TEST_F(RealDialogs, BoxesHaveTheButtonsAndTheDefaultOfTheirType) {
    struct Case {
        unsigned type;
        std::vector<int> buttons;
        int def;
        bool closable;
        int closed;  // the answer of the close box
    };
    const Case cases[] = {
        {plat::MB_OK, {plat::IDOK}, plat::IDOK, true, plat::IDOK},
        {plat::MB_OKCANCEL, {plat::IDOK, plat::IDCANCEL}, plat::IDOK, true, plat::IDCANCEL},
        {plat::MB_YESNO | plat::MB_DEFBUTTON2, {plat::IDYES, plat::IDNO}, plat::IDNO, false, 0},
        {plat::MB_YESNOCANCEL,
         {plat::IDYES, plat::IDNO, plat::IDCANCEL},
         plat::IDYES,
         true,
         plat::IDCANCEL},
    };
    for (const Case& c : cases) {
        bool checked = false;
        int phase = 0;
        // The box has taken the close request: every handler of it has run, so a box that can
        // be closed has its answer then (its loop may end before this step's next turn, or
        // just after it).
        bool closeTaken = false;
        WhileModal modal([&]() {
            GtkWidget* box = OpenWindow(GTK_TYPE_MESSAGE_DIALOG);
            if (!box) return false;
            if (phase == 1 && !closeTaken) return false;
            if (phase == 0) {
                for (int id : {plat::IDOK, plat::IDCANCEL, plat::IDYES, plat::IDNO}) {
                    const bool expected =
                        std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end();
                    EXPECT_EQ(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), id) != nullptr,
                              expected)
                        << c.type << " button " << id;
                }
                EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(box)),
                          gtk_dialog_get_widget_for_response(GTK_DIALOG(box), c.def))
                    << c.type;
                checked = true;
                g_signal_connect_after(box, "event-after",
                                       G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer data) {
                                           if (event->type == GDK_DELETE)
                                               *static_cast<bool*>(data) = true;
                                       }),
                                       &closeTaken);
                // A close request, as the window manager's close box sends it.
                gtk_window_close(GTK_WINDOW(box));
                phase = 1;
                return false;
            }
            // Yes ends a box that stayed; one that took the close already has its answer, and
            // a second answer changes nothing of it.
            gtk_dialog_response(GTK_DIALOG(box), plat::IDYES);
            return true;
        });
        const int answer = plat::MessageBox(nullptr, "テキスト", "見出し", c.type);
        EXPECT_TRUE(checked);
        EXPECT_EQ(answer, c.closable ? c.closed : plat::IDYES) << c.type;
    }
}

// Esc and the close box, taken through the X server, end a box that can be closed with its
// close answer (Cancel, or OK on a box of OK alone); a Yes/No box stays for its answer. GTK
// ends a dialog on its own on these ways: nothing of the box may be used after (the fixture
// makes GLib's criticals fatal).
TEST_F(RealDialogs, EscAndTheCloseBoxEndABoxWithItsCloseAnswer) {
    if (!xinput::Available()) GTEST_SKIP() << "no XTest";
    struct Case {
        unsigned type;
        int closed;  // 0: the box cannot be closed
    };
    const Case cases[] = {{plat::MB_OK, plat::IDOK},
                          {plat::MB_OKCANCEL, plat::IDCANCEL},
                          {plat::MB_YESNO | plat::MB_DEFBUTTON2, 0},
                          {plat::MB_YESNOCANCEL, plat::IDCANCEL}};
    for (const Case& c : cases) {
        for (const real_way_out::WayOut way :
             {real_way_out::WayOut::Esc, real_way_out::WayOut::CloseBox}) {
            SCOPED_TRACE(std::to_string(c.type) + ", " + real_way_out::NameOf(way));
            bool taken = false, stayed = false;
            int steps = 0;
            WhileModal modal([&]() {
                GtkWidget* box = OpenWindow(GTK_TYPE_MESSAGE_DIALOG);
                if (!box || !gtk_widget_get_mapped(box)) return false;
                if (!taken) {
                    taken = real_way_out::Take(box, way);
                    return false;
                }
                // A box that can be closed is left to end; one that cannot is answered once
                // it has stood a while after the way out, or every box past the limit.
                constexpr int kStaySteps = 25;
                constexpr int kLimitSteps = static_cast<int>(testsupport::kEventLimit.count() / 20);
                if (++steps < (c.closed ? kLimitSteps : kStaySteps)) return false;
                stayed = true;
                gtk_dialog_response(GTK_DIALOG(box), plat::IDYES);
                return true;
            });
            const int answer = plat::MessageBox(nullptr, "テキスト", "見出し", c.type);
            EXPECT_TRUE(taken);
            EXPECT_EQ(stayed, c.closed == 0);
            EXPECT_EQ(answer, c.closed ? c.closed : plat::IDYES);
            EXPECT_EQ(OpenWindow(GTK_TYPE_MESSAGE_DIALOG), nullptr);
        }
    }
}

std::atomic<int> g_sends{0};
std::atomic<int> g_closes{0};

plat::LRESULT CountingProc(plat::HWND, std::uint32_t msg, plat::WPARAM, plat::LPARAM) {
    if (msg == plat::WM_USER) ++g_sends;
    if (msg == plat::WM_CLOSE) ++g_closes;
    return 7;
}

// A worker's sends are answered while the box waits for a person, and the close posted
// meanwhile is handled only once the box has ended. Order and outcome only: the box is
// answered once every send has come back, so a send the modal loop did not serve leaves the
// box open until the hang guard closes it and the counts below fail.
TEST_F(RealDialogs, AnOpenBoxServesSendsAndKeepsPostsUntilItEnds) {
    g_sends = 0;
    g_closes = 0;
    constexpr int kSends = 5;
    // Modal steps (20 ms each) before a box still waiting for the worker is closed anyway:
    // a guard against a hang, far beyond any machine's scheduling delay.
    constexpr int kGuardSteps = 1500;
    plat::HWND main = plat::CreateWindow(CountingProc);
    plat::SetMainWindow(main);
    plat::SetKeyState('A', true);
    std::atomic<int> answered{0};
    std::thread worker;
    int steps = 0;
    int sendsDuringBox = -1;
    int closesDuringBox = -1;
    WhileModal modal([&]() {
        if (!OpenWindow(GTK_TYPE_MESSAGE_DIALOG)) return false;
        if (!worker.joinable()) {
            plat::PostMessage(main, plat::WM_CLOSE, 0, 0);
            worker = std::thread([&] {
                for (int i = 0; i < kSends; ++i)
                    if (plat::SendMessage(main, plat::WM_USER, 0, 0) == 7) ++answered;
            });
            return false;
        }
        if (g_sends < kSends && ++steps < kGuardSteps) return false;
        sendsDuringBox = g_sends;
        closesDuringBox = g_closes;
        gtk_dialog_response(GTK_DIALOG(OpenWindow(GTK_TYPE_MESSAGE_DIALOG)), plat::IDOK);
        return true;
    });
    EXPECT_EQ(plat::MessageBox(nullptr, "待って", "見出し", plat::MB_OK), plat::IDOK);
    ASSERT_TRUE(worker.joinable());
    // Sends the box left unserved are served here, so the worker ends either way.
    while (g_sends < kSends) {
        plat::ServeSentMessages();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(sendsDuringBox, kSends) << "the box did not serve the worker's sends";
    EXPECT_EQ(closesDuringBox, 0);  // the posted close waited for the box
    EXPECT_EQ(answered, kSends);
    plat::MSG m;
    while (plat::PeekMessage(&m, nullptr, true)) plat::DispatchMessage(&m);
    EXPECT_EQ(g_closes, 1);
    EXPECT_EQ(plat::GetAsyncKeyState('A'), 0);  // keys are released after the box
    plat::DestroyWindow(main);
    plat::SetMainWindow(nullptr);
}

class RealStartDialog : public RealDialogs {
protected:
    void SetUp() override {
        RealDialogs::SetUp();
        if (IsSkipped()) return;
        ResetShellGlobals();
        std::filesystem::create_directory("user_data");
        EdSystem.strTitle = "テストゲーム";
        MainWnd.SetGeometry(640, 480, 100, 100, 640, 480, kMainWindowStyle, 0, 0, 0, 0, 0);
        MainWnd.CentreOnDesktop();
        SystemIni.Direct3D = 2;
    }
    TempDir dir;
};

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(RealStartDialog, ScriptAnswerDrivesTheWidgets) {
    plat::LoadScriptText("dialog start start mode=ddraw noask=1", dir.path + "/script.txt");
    EXPECT_TRUE(ChooseDrawingMode(MainWnd));
    EXPECT_EQ(SystemIni.Direct3D, 0);
    EXPECT_EQ(ReadFile("user_data/Boot.dat"),
              std::string("\xEB\x02\0\0\x02\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0", 20));
}

// Every label of the dialog, with its Pango layout.
void Labels(GtkWidget* w, std::vector<GtkWidget*>& out) {
    if (GTK_IS_LABEL(w)) out.push_back(w);
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l; l = l->next) Labels(GTK_WIDGET(l->data), out);
        g_list_free(children);
        if (GTK_IS_FRAME(w) && gtk_frame_get_label_widget(GTK_FRAME(w)))
            Labels(gtk_frame_get_label_widget(GTK_FRAME(w)), out);
    }
}

GtkWidget* ButtonLabelled(GtkWidget* w, const char* label) {
    if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w)) &&
        std::string(gtk_button_get_label(GTK_BUTTON(w))) == label)
        return w;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l && !found; l = l->next)
            found = ButtonLabelled(GTK_WIDGET(l->data), label);
        g_list_free(children);
    }
    return found;
}

TEST_F(RealStartDialog, TextsShowWholeAndThePointerRestsOnStart) {
    bool inspected = false;
    WhileModal modal([&]() {
        GtkWidget* window = OpenWindow(GTK_TYPE_WINDOW);
        if (!window || !gtk_widget_get_mapped(window)) return false;
        std::vector<GtkWidget*> labels;
        Labels(window, labels);
        EXPECT_GE(labels.size(), 6u);
        for (GtkWidget* label : labels) {
            PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
            EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0)
                << gtk_label_get_text(GTK_LABEL(label));
            int width = 0, height = 0;
            pango_layout_get_pixel_size(layout, &width, &height);
            GtkAllocation a;
            gtk_widget_get_allocation(label, &a);
            EXPECT_LE(width, a.width) << gtk_label_get_text(GTK_LABEL(label));
            EXPECT_LE(height, a.height) << gtk_label_get_text(GTK_LABEL(label));
        }
        const char start[] = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE9\x96\x8B\xE5\xA7\x8B";
        GtkWidget* button = ButtonLabelled(window, start);
        EXPECT_NE(button, nullptr);
        if (button) {
            int ox = 0, oy = 0;
            gdk_window_get_origin(gtk_widget_get_window(window), &ox, &oy);
            int bx = 0, by = 0;
            gtk_widget_translate_coordinates(button, window, 0, 0, &bx, &by);
            GtkAllocation a;
            gtk_widget_get_allocation(button, &a);
            int px = 0, py = 0;
            gdk_device_get_position(
                gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())),
                nullptr, &px, &py);
            EXPECT_GE(px, ox + bx);
            EXPECT_LT(px, ox + bx + a.width);
            EXPECT_GE(py, oy + by);
            EXPECT_LT(py, oy + by + a.height);
            gtk_button_clicked(GTK_BUTTON(button));
        }
        inspected = true;
        return true;
    });
    EXPECT_TRUE(ChooseDrawingMode(MainWnd));
    EXPECT_TRUE(inspected);
    EXPECT_EQ(SystemIni.Direct3D, 1);  // Direct3D was checked
    EXPECT_EQ(ReadFile("user_data/Boot.dat"),
              std::string("\xEB\x02\0\0\x02\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0", 20));
}

TEST_F(RealStartDialog, TheCloseBoxCancels) {
    WhileModal modal([&]() {
        GtkWidget* window = OpenWindow(GTK_TYPE_WINDOW);
        if (!window || !gtk_widget_get_mapped(window)) return false;
        gtk_window_close(GTK_WINDOW(window));
        return true;
    });
    EXPECT_FALSE(ChooseDrawingMode(MainWnd));
    EXPECT_FALSE(std::filesystem::exists("user_data/Boot.dat"));
}

// The start dialog has a title bar and no Cancel of Esc's own: Esc leaves it open, as on
// Windows, and its close box, asked for by the window manager, cancels it.
TEST_F(RealStartDialog, EscLeavesItOpenAndTheWindowManagersCloseCancels) {
    if (!xinput::Available()) GTEST_SKIP() << "no XTest";
    bool escaped = false, closed = false;
    int steps = 0;
    WhileModal modal([&]() {
        GtkWidget* window = OpenWindow(GTK_TYPE_WINDOW);
        if (!window || !gtk_widget_get_mapped(window)) return false;
        if (!escaped) {
            escaped = real_way_out::Take(window, real_way_out::WayOut::Esc);
            return false;
        }
        if (++steps < 25) return false;
        closed = real_way_out::Take(window, real_way_out::WayOut::CloseBox);
        return true;
    });
    EXPECT_FALSE(ChooseDrawingMode(MainWnd));
    EXPECT_TRUE(escaped);
    EXPECT_TRUE(closed) << "Esc ended the dialog";
    EXPECT_FALSE(std::filesystem::exists("user_data/Boot.dat"));
}

// A window destroyed under a box or a dialog (not by its end) ends it as its close box
// would, with nothing of it used after and no loop left waiting for a window that is gone.
TEST_F(RealStartDialog, AWindowDestroyedUnderABoxOrADialogEndsItAsItsCloseBox) {
    for (const GType type : {GTK_TYPE_MESSAGE_DIALOG, GTK_TYPE_WINDOW}) {
        SCOPED_TRACE(g_type_name(type));
        WhileModal modal([&]() {
            GtkWidget* window = OpenWindow(type);
            if (!window || !gtk_widget_get_mapped(window)) return false;
            gtk_widget_destroy(window);
            return true;
        });
        if (type == GTK_TYPE_MESSAGE_DIALOG) {
            EXPECT_EQ(plat::MessageBox(nullptr, "消える", "見出し", plat::MB_OKCANCEL),
                      plat::IDCANCEL);
        } else {
            EXPECT_FALSE(ChooseDrawingMode(MainWnd));
            EXPECT_FALSE(std::filesystem::exists("user_data/Boot.dat"));
        }
        EXPECT_EQ(OpenWindow(type), nullptr);
    }
}

}  // namespace

namespace {

plat::LRESULT Quiet(plat::HWND, std::uint32_t, plat::WPARAM, plat::LPARAM) {
    return 0;
}

TEST_F(RealDialogs, FullScreenIsLeftForABoxAndComesBack) {
    plat::HWND main = plat::CreateWindow(Quiet);
    plat::SetMainWindow(main);
    if (!plat::OpenDisplayWindow(main, "Kestrune4", 640, 480)) {
        plat::DestroyWindow(main);
        plat::SetMainWindow(nullptr);
        GTEST_SKIP() << "no SDL window";
    }
    plat::ShowWindow(main, plat::SW_SHOWNORMAL);
    plat::SetDisplayFullScreen(true);
    ASSERT_TRUE(plat::IsDisplayFullScreen());
    int fullDuringBox = -1;
    WhileModal modal([&]() {
        GtkWidget* box = OpenWindow(GTK_TYPE_MESSAGE_DIALOG);
        if (!box) return false;
        fullDuringBox = plat::IsDisplayFullScreen() ? 1 : 0;
        gtk_dialog_response(GTK_DIALOG(box), plat::IDOK);
        return true;
    });
    EXPECT_EQ(plat::MessageBox(nullptr, "全画面", "見出し", plat::MB_OK), plat::IDOK);
    EXPECT_EQ(fullDuringBox, 0);
    EXPECT_TRUE(plat::IsDisplayFullScreen());
    plat::CloseDisplayWindow();
    plat::DestroyWindow(main);
    plat::SetMainWindow(nullptr);
}

}  // namespace
