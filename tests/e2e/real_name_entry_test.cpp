// The ranking-name dialog in a real window under xvfb-run, used through XTest as a person
// would: its controls stand at the template's rectangles; the old name is selected, so typing
// replaces it; a fourth letter is refused; Enter confirms; the English label reads "     Name";
// the window manager's close request (the dialog has no close box, but a window manager's
// close key sends it) keeps the old name.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>
#include <thread>  // also the clocks: <chrono> itself cannot be compiled to CP932

#include "data/player/system_ini.h"
#include "e2e/real_dialog_fixture.h"
#include "e2e/x_input.h"
#include "platform/ui/dialog.h"
#include "shell/main_window.h"
#include "shell/name_entry_dialog.h"
#include "support/wait_until.h"

namespace {

// The first descendant of `w` of a type, or null.
GtkWidget* FindChild(GtkWidget* w, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) return w;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l && !found; l = l->next)
            found = FindChild(GTK_WIDGET(l->data), type);
        g_list_free(children);
    }
    return found;
}

// Whether a label under `w` shows exactly `text`.
bool HasLabel(GtkWidget* w, const std::string& text) {
    if (GTK_IS_LABEL(w) && text == gtk_label_get_text(GTK_LABEL(w))) return true;
    bool found = false;
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l && !found; l = l->next)
            found = HasLabel(GTK_WIDGET(l->data), text);
        g_list_free(children);
    }
    return found;
}

class RealNameEntry : public RealDialogs {
protected:
    void SetUp() override {
        RealDialogs::SetUp();
        if (IsSkipped()) return;
        if (!xinput::Available()) GTEST_SKIP() << "no XTest";
        english_ = SystemIni.English;
    }
    void TearDown() override {
        SystemIni.English = english_;
        RealDialogs::TearDown();
    }
    // Runs the dialog on `name`; `act` is called from its modal loop with the window and its
    // field once the field has the focus, until it answers true.
    int Run(std::string& name, const std::function<bool(GtkWidget*, GtkWidget*)>& act) {
        cNameEntryDialog dialog(MainWnd, name);
        const auto deadline = std::chrono::steady_clock::now() + testsupport::kEventLimit;
        GtkWidget* window = nullptr;
        GtkWidget* entry = nullptr;
        bool focused = false;
        WhileModal modal([&]() {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the dialog did not get to its end";
                plat::EndDialog(dialog.hWnd, 0);
                return true;
            }
            if (!window) {
                window = OpenWindow(GTK_TYPE_WINDOW);
                if (!window || !gtk_widget_get_mapped(window)) {
                    window = nullptr;
                    return false;
                }
                entry = FindChild(window, GTK_TYPE_ENTRY);
                if (!entry) {
                    ADD_FAILURE() << "no name field";
                    plat::EndDialog(dialog.hWnd, 0);
                    return true;
                }
                gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
                gtk_widget_grab_focus(entry);
                return false;
            }
            if (!focused) {
                focused = gtk_window_has_toplevel_focus(GTK_WINDOW(window)) &&
                          gtk_widget_has_focus(entry);
                return false;
            }
            return act(window, entry);
        });
        return dialog.DoModal(0);
    }

    int english_ = 0;
};

TEST_F(RealNameEntry, TypingReplacesTheSelectedOldNameUpToThreeLetters) {
    SystemIni.English = 1;
    std::string name = "old";
    bool labelled = false;
    int selectedFrom = -1, selectedTo = -1;
    int step = 0;
    const int result = Run(name, [&](GtkWidget* window, GtkWidget* entry) {
        switch (step) {
            case 0:
                labelled = HasLabel(window, "     Name");
                gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &selectedFrom, &selectedTo);
                xinput::Type("xyzw");
                step = 1;
                return false;
            case 1:
                if (std::string(gtk_entry_get_text(GTK_ENTRY(entry))) != "xyz") return false;
                // The refused fourth letter, typed with the others, has arrived by now.
                while (g_main_context_iteration(nullptr, FALSE)) {
                }
                xinput::Tap("Return");
                step = 2;
                return true;
        }
        return true;
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(labelled);
    EXPECT_EQ(selectedFrom, 0);
    EXPECT_EQ(selectedTo, 3);
    EXPECT_EQ(name, "xyz");
}

// Every control stands at its rectangle of the dialog template, in the dialog font's dialog
// units, and the dialog is the template's size: the field is as narrow as three characters
// need, with the label before it, not stretched to the dialog's edge.
TEST_F(RealNameEntry, EveryControlStandsAtItsTemplateRectangle) {
    struct Rect {
        int x, y, width, height;
        bool operator==(const Rect& o) const {
            return x == o.x && y == o.y && width == o.width && height == o.height;
        }
        std::string Text() const {
            return std::to_string(width) + " x " + std::to_string(height) + " at " +
                   std::to_string(x) + ", " + std::to_string(y);
        }
    };
    auto pixels = [](int x, int y, int width, int height) {
        return Rect{plat::DialogUnitsToPixelsX(x), plat::DialogUnitsToPixelsY(y),
                    plat::DialogUnitsToPixelsX(width), plat::DialogUnitsToPixelsY(height)};
    };
    struct Control {
        int id;
        Rect expected;
    };
    // The template's rectangles (x, y, width, height in dialog units).
    const Control controls[] = {
        {IDC_NAME_IMAGE, pixels(7, 7, 20, 21)},
        {IDC_NAME_EDIT, pixels(75, 12, 24, 14)},
        {IDC_NAME_OK, pixels(30, 35, 50, 18)},
        {IDC_NAME_LABEL, pixels(15, 15, 56, 16)},
    };
    std::map<int, Rect> shown;
    Rect client{};
    std::string name = "abc";
    Run(name, [&](GtkWidget*, GtkWidget* entry) {
        GtkWidget* fixed = gtk_widget_get_parent(entry);
        GtkAllocation a;
        gtk_widget_get_allocation(fixed, &a);
        client = {0, 0, a.width, a.height};
        GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
        for (GList* l = children; l; l = l->next) {
            GtkWidget* w = GTK_WIDGET(l->data);
            gtk_widget_get_allocation(w, &a);
            shown[GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "k4-id"))] = {a.x, a.y, a.width,
                                                                               a.height};
        }
        g_list_free(children);
        xinput::Tap("Return");
        return true;
    });
    EXPECT_TRUE(client == pixels(0, 0, 110, 65))
        << "the dialog is " << client.Text() << ", its template " << pixels(0, 0, 110, 65).Text();
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(shown.count(c.id), 1u);
        EXPECT_TRUE(shown[c.id] == c.expected)
            << "shown " << shown[c.id].Text() << ", the template's " << c.expected.Text();
    }
}

TEST_F(RealNameEntry, TheCloseBoxKeepsTheOldName) {
    std::string name = "old";
    bool typed = false, asked = false;
    const int result = Run(name, [&](GtkWidget* window, GtkWidget* entry) {
        if (!typed) {
            xinput::Type("ab");
            typed = true;
            return false;
        }
        // Asked once; the loop goes on (to its deadline) until the dialog has ended, and reads
        // nothing of it meanwhile: the close may have destroyed the entry already.
        if (asked) return false;
        if (std::string(gtk_entry_get_text(GTK_ENTRY(entry))) != "ab") return false;
        // The dialog has no caption: the test names its window to find it at the X server.
        gtk_window_set_title(GTK_WINDOW(window), "name-entry-under-test");
        const unsigned long x = xinput::FindWindowNamed("name-entry-under-test");
        if (x == 0) return false;
        xinput::RequestClose(x);
        asked = true;
        return false;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(name, "old");
}

}  // namespace
