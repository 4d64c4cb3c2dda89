// The file choosers in GTK's real chooser under xvfb-run, used as a person uses them through
// XTest: the chooser opens in the asked folder, offers the files of the pattern in any case
// and hides a name the game's text cannot hold, and a typed name is the answer, as an
// absolute Windows-form path; the working folder stays. Saving proposes the name and asks
// before it replaces a file. Esc and the close box cancel a chooser, and the question.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>  // also the clocks: <chrono> itself cannot be compiled to CP932

#include "e2e/real_dialog_fixture.h"
#include "e2e/real_way_out.h"
#include "e2e/x_input.h"
#include "gfx/display/file_dialogs.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace {

using real_way_out::Focused;
using real_way_out::WayOut;

// Every text of every row the chooser's file lists show now.
void ListedTexts(GtkWidget* w, std::set<std::string>& out) {
    if (GTK_IS_TREE_VIEW(w) && gtk_widget_get_mapped(w)) {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(w));
        GtkTreeIter iter;
        for (bool more = model && gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            for (int col = 0; col < gtk_tree_model_get_n_columns(model); ++col) {
                if (gtk_tree_model_get_column_type(model, col) != G_TYPE_STRING) continue;
                gchar* text = nullptr;
                gtk_tree_model_get(model, &iter, col, &text, -1);
                if (text) out.insert(text);
                g_free(text);
            }
        }
    }
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l; l = l->next) ListedTexts(GTK_WIDGET(l->data), out);
        g_list_free(children);
    }
}

std::string CurrentFolder(GtkWidget* chooser) {
    gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
    std::string out = folder ? folder : "";
    g_free(folder);
    return out;
}

std::string WindowsForm(std::string host) {
    std::replace(host.begin(), host.end(), '/', '\\');
    return host;
}

void Touch(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "x";
}

class RealChooser : public RealDialogs {
protected:
    void SetUp() override {
        RealDialogs::SetUp();
        if (IsSkipped()) return;
        if (!xinput::Available()) GTEST_SKIP() << "no XTest";
    }
    TempDir dir_;
    // The steps of the person: each waits for what it needs; past the deadline the chooser
    // is cancelled and the test fails.
    std::chrono::steady_clock::time_point deadline_ =
        std::chrono::steady_clock::now() + testsupport::kEventLimit;
    int step_ = 0;
    bool WaitFor(bool ready, GtkWidget* chooser) {
        if (ready) return true;
        if (std::chrono::steady_clock::now() > deadline_) {
            ADD_FAILURE() << "step " << step_ << " timed out";
            if (chooser) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
            step_ = 99;
        }
        return false;
    }
    // Once the chooser has the keyboard: Ctrl and `field` (the location field's "l", or "a"
    // over the save chooser's proposed name), the name typed, Enter. False until then.
    bool TypeName(GtkWidget* chooser, const char* field, const std::string& name) {
        if (!WaitFor(Focused(chooser), chooser)) return false;
        xinput::Tap(field, true);
        xinput::Type(name);
        xinput::Tap("Return");
        return true;
    }
};

TEST_F(RealChooser, OpenOffersTheStageFilesAndAnswersTheTypedName) {
    std::filesystem::create_directory("Stages");
    Touch("Stages/forest.STG4_000");
    Touch("Stages/caf\xC3\xA9.stg4_001");  // é: the game's text cannot hold it
    Touch("Stages/notes.txt");
    std::string folder;
    std::set<std::string> offered;
    WhileModal modal([&]() {
        GtkWidget* chooser = OpenWindow(GTK_TYPE_FILE_CHOOSER_DIALOG);
        if (step_ == 99) return true;
        if (!WaitFor(chooser && gtk_widget_get_mapped(chooser), chooser)) return false;
        switch (step_) {
            case 0: {
                // The folder's files are listed once GTK has read it.
                std::set<std::string> listed;
                ListedTexts(chooser, listed);
                if (!WaitFor(listed.count("forest.STG4_000") > 0, chooser)) return false;
                offered = listed;
                folder = CurrentFolder(chooser);
                step_ = 1;
                return false;
            }
            case 1:
                if (!TypeName(chooser, "l", "forest.STG4_000")) return false;
                step_ = 2;
                return true;
        }
        return true;
    });
    char path[260] = {};
    EXPECT_TRUE(GetOpenFileName(nullptr, path, sizeof path, "Stages", "ステージを開く",
                                "ステージ\0*.stg4_*\0", nullptr, 0, nullptr));
    EXPECT_EQ(folder, dir_.path + "/Stages");
    EXPECT_EQ(offered.count("notes.txt"), 0u);
    for (const std::string& text : offered) EXPECT_EQ(text.find("caf"), std::string::npos) << text;
    EXPECT_EQ(std::string(path), WindowsForm(dir_.path + "/Stages/forest.STG4_000"));
    EXPECT_EQ(std::filesystem::current_path().string(), dir_.path);
}

TEST_F(RealChooser, SaveProposesTheNameAndAsksBeforeReplacing) {
    std::filesystem::create_directory("Replays");
    Touch("Replays/old.rpl4_000");
    std::string folder, proposed;
    int questions = 0;
    WhileModal modal([&]() {
        if (step_ == 99) return true;
        GtkWidget* chooser = OpenWindow(GTK_TYPE_FILE_CHOOSER_DIALOG);
        GtkWidget* question = OpenWindow(GTK_TYPE_MESSAGE_DIALOG);
        if (!WaitFor(chooser && gtk_widget_get_mapped(chooser), chooser)) return false;
        switch (step_) {
            case 0: {
                gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser));
                proposed = name ? name : "";
                g_free(name);
                folder = CurrentFolder(chooser);
                // Another name over the proposed one: an existing file's.
                if (!TypeName(chooser, "a", "old.rpl4_000")) return false;
                step_ = 1;
                return false;
            }
            case 1:
                // Asked; not replacing returns to the chooser.
                if (!WaitFor(question && gtk_widget_get_mapped(question), chooser)) return false;
                ++questions;
                gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
                step_ = 2;
                return false;
            case 2:
                if (!WaitFor(!question && Focused(chooser), chooser)) return false;
                xinput::Tap("Return");
                step_ = 3;
                return false;
            case 3:
                if (!WaitFor(question && gtk_widget_get_mapped(question), chooser)) return false;
                ++questions;
                gtk_dialog_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
                step_ = 4;
                return true;
        }
        return true;
    });
    char path[260] = "replay01.rpl4_000";
    EXPECT_TRUE(GetSaveFileName(nullptr, path, "Replays", "リプレイを保存", "リプレイ\0*.rpl4_*\0",
                                "rpl4_000", 1));
    EXPECT_EQ(proposed, "replay01.rpl4_000");
    EXPECT_EQ(folder, dir_.path + "/Replays");
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(std::string(path), WindowsForm(dir_.path + "/Replays/old.rpl4_000"));
    EXPECT_EQ(std::filesystem::current_path().string(), dir_.path);
}

}  // namespace

namespace {

// Esc and the close box end either chooser as its Cancel does. In the question before a file
// is replaced they are its Cancel too: the chooser stays for another name, and the same way
// out of it then cancels it. GTK ends a dialog on its own on these ways; nothing of it may be
// used after (the fixture makes GLib's criticals fatal), and the next chooser opens as ever.
TEST_F(RealChooser, EscAndTheCloseBoxCancelEachChooserAndTheReplaceQuestion) {
    std::filesystem::create_directory("Replays");
    Touch("Replays/old.rpl4_000");
    struct Case {
        bool save;
        bool question;
        WayOut way;
    };
    const Case cases[] = {{false, false, WayOut::Esc}, {false, false, WayOut::CloseBox},
                          {true, false, WayOut::Esc},  {true, false, WayOut::CloseBox},
                          {true, true, WayOut::Esc},   {true, true, WayOut::CloseBox}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.save ? (c.question ? "replace question" : "save") : "open") +
                     ", " + real_way_out::NameOf(c.way));
        step_ = c.question ? 0 : 2;
        deadline_ = std::chrono::steady_clock::now() + testsupport::kEventLimit;
        bool backInChooser = false;
        WhileModal modal([&]() {
            if (step_ == 99) return true;
            GtkWidget* chooser = OpenWindow(GTK_TYPE_FILE_CHOOSER_DIALOG);
            GtkWidget* question = OpenWindow(GTK_TYPE_MESSAGE_DIALOG);
            if (!WaitFor(chooser && gtk_widget_get_mapped(chooser), chooser)) return false;
            switch (step_) {
                case 0:
                    if (!TypeName(chooser, "a", "old.rpl4_000")) return false;
                    step_ = 1;
                    return false;
                case 1:
                    if (!WaitFor(question && gtk_widget_get_mapped(question), chooser))
                        return false;
                    if (!WaitFor(real_way_out::Take(question, c.way), chooser)) return false;
                    step_ = 2;
                    return false;
                case 2:
                    if (c.question) {
                        if (!WaitFor(!question, chooser)) return false;
                        backInChooser = true;
                    }
                    if (!WaitFor(real_way_out::Take(chooser, c.way), chooser)) return false;
                    step_ = 3;
                    return false;
            }
            // Taken: the chooser ends, and this step with it; past the deadline it is
            // cancelled and the test fails.
            WaitFor(false, chooser);
            return false;
        });
        char path[260] = "replay01.rpl4_000";
        const bool chosen =
            c.save ? GetSaveFileName(nullptr, path, "Replays", "リプレイを保存",
                                     "リプレイ\0*.rpl4_*\0", "rpl4_000", 1)
                   : GetOpenFileName(nullptr, path, sizeof path, "Replays", "リプレイを開く",
                                     "リプレイ\0*.rpl4_*\0", nullptr, 0, nullptr);
        EXPECT_FALSE(chosen) << path;
        EXPECT_EQ(step_, 3);
        EXPECT_EQ(backInChooser, c.question);
        EXPECT_EQ(OpenWindow(GTK_TYPE_FILE_CHOOSER_DIALOG), nullptr);
        EXPECT_EQ(OpenWindow(GTK_TYPE_MESSAGE_DIALOG), nullptr);
    }
}

}  // namespace

namespace {

// The first widget of a type in a window, or null.
GtkWidget* FirstOfType(GtkWidget* w, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) return w;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(w)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l && !found; l = l->next)
            found = FirstOfType(GTK_WIDGET(l->data), type);
        g_list_free(children);
    }
    return found;
}

// The chooser's list of files has its rows' model.
bool ListInPlace(GtkWidget* chooser) {
    GtkWidget* list = FirstOfType(chooser, GTK_TYPE_TREE_VIEW);
    return list && gtk_tree_view_get_model(GTK_TREE_VIEW(list)) != nullptr;
}

// A chooser ended while it still reads a large folder, and held a while longer by something
// else (as GTK's own pending work may hold it): GTK's listing of the folder, which goes on,
// touches nothing the chooser's end took away (the fixture makes GLib's criticals fatal).
TEST_F(RealChooser, AChooserEndedWhileItReadsItsFolderLeavesNothingToTouchIt) {
    std::filesystem::create_directory("Many");
    for (int i = 0; i < 4000; ++i) Touch("Many/stage" + std::to_string(i) + ".stg4_000");
    GtkWidget* held = nullptr;
    bool endedBeforeTheList = false;
    WhileModal modal([&]() {
        GtkWidget* chooser = OpenWindow(GTK_TYPE_FILE_CHOOSER_DIALOG);
        if (step_ == 99) return true;
        if (!WaitFor(chooser && gtk_widget_get_mapped(chooser) && !CurrentFolder(chooser).empty(),
                     chooser))
            return false;
        endedBeforeTheList = !ListInPlace(chooser);
        held = FirstOfType(chooser, GTK_TYPE_FILE_CHOOSER_WIDGET);
        if (held) g_object_ref(held);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return true;
    });
    char path[260] = {};
    EXPECT_FALSE(GetOpenFileName(nullptr, path, sizeof path, "Many", "ステージを開く",
                                 "ステージ\0*.stg4_*\0", nullptr, 0, nullptr));
    // Past the chooser's half-second timer, while the chooser is still held.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    while (std::chrono::steady_clock::now() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(held, nullptr);
    g_object_unref(held);
    EXPECT_TRUE(endedBeforeTheList) << "the folder was read before the chooser ended";
    EXPECT_EQ(OpenWindow(GTK_TYPE_FILE_CHOOSER_DIALOG), nullptr);
}

}  // namespace
