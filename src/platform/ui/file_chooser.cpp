#include "platform/ui/file_chooser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

#include "platform/os/cp932.h"
#include "platform/os/host_path.h"
#include "platform/seams/script_state.h"
#include "platform/seams/seams.h"
#include "platform/ui/gtk_ui.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_gtk_dialog.h"
#include "platform/ui/modal_scope.h"

namespace plat {
namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Glob with '*' and '?' over bytes.
bool Glob(const char* p, const char* n) {
    if (*p == '\0') return *n == '\0';
    if (*p == '*') return Glob(p + 1, n) || (*n != '\0' && Glob(p, n + 1));
    if (*n == '\0') return false;
    return (*p == '?' || *p == *n) && Glob(p + 1, n + 1);
}

std::string KindOf(const FileChooserRequest& request) {
    return request.save ? "save" : "open";
}

void Log(const FileChooserRequest& request, const std::string& what) {
    const std::string line = "dialog " + KindOf(request) + " -> " + what;
    AppendScriptLog(line);
    if (!GetSeams().headless && what.find("no display") != std::string::npos)
        std::fprintf(stderr, "kestrune4: %s\n", line.c_str());
}

// The result for a chosen path: too long a path is a failed dialog.
FileChooserResult Chosen(const std::string& absolute) {
    FileChooserResult result;
    if (absolute.size() > kMaxChosenPath) {
        result.failed = true;
        return result;
    }
    result.chosen = true;
    result.path = absolute;
    return result;
}

// Save: an existing file is replaced only when the user agrees.
bool ConfirmOverwrite(const std::string& path) {
    if (!IsRegularFile(path)) return true;
    const std::string text = path + " は既に存在します。\n上書きしますか?";
    return MessageBox(nullptr, text.c_str(), "名前を付けて保存",
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

FileChooserResult Scripted(const FileChooserRequest& request) {
    const std::string kind = KindOf(request);
    auto answer = TakeDialogAnswer([&](const std::string& line) {
        return Lower(line.substr(0, kind.size())) == kind &&
               (line.size() == kind.size() || line[kind.size()] == ' ');
    });
    FileChooserResult result;
    if (!answer) {
        Log(request, "cancel (default)");
        return result;
    }
    std::string path = answer->substr(kind.size());
    while (!path.empty() && path.front() == ' ') path.erase(0, 1);
    if (Lower(path) == "cancel" || path.empty()) {
        Log(request, "cancel");
        return result;
    }
    result = Chosen(
        WithDefaultExtension(AbsoluteProgramPath(Utf8ToCp932(path)), request.defaultExtension));
    if (result.chosen && request.save && !ConfirmOverwrite(result.path)) result = {};
    Log(request, result.failed   ? "failed (path too long)"
                 : result.chosen ? Cp932ToUtf8(result.path)
                                 : "cancel");
    return result;
}

gboolean FilterMatches(const GtkFileFilterInfo* info, gpointer data) {
    const char* name = info->display_name;
    if (!name) return FALSE;
    // A name the game's text cannot hold is not offered.
    const std::string cp932 = Utf8ToCp932(name);
    if (Cp932ToUtf8(cp932) != name) return FALSE;
    return MatchesFilePatterns(cp932, *static_cast<std::string*>(data)) ? TRUE : FALSE;
}

// The question before a chosen file is replaced, GTK's own in its words and buttons, but run
// in the modal loop every box runs: GTK's runs a loop of its own, in which a close signal
// would wait for a person. A close ends it as its Cancel does; the chooser then stays, and
// its own loop ends it in turn.
bool AgreesToReplace(GtkWidget* chooser, const std::string& hostPath) {
    gchar* name = g_path_get_basename(hostPath.c_str());
    gchar* folder = g_path_get_dirname(hostPath.c_str());
    gchar* folderName = g_path_get_basename(folder);
    // The texts are GTK's (UTF-8 bytes, so that its translations find them).
    GtkWidget* question = gtk_message_dialog_new(
        GTK_WINDOW(gtk_widget_get_toplevel(chooser)), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE,
        g_dgettext(
            "gtk30",
            "A file named \xE2\x80\x9C%s\xE2\x80\x9D already exists.  Do you want to replace it?"),
        name);
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(question),
        g_dgettext("gtk30",
                   "The file already exists in \xE2\x80\x9C%s\xE2\x80\x9D.  Replacing it will "
                   "overwrite its contents."),
        folderName);
    g_free(folderName);
    g_free(folder);
    g_free(name);
    gtk_dialog_add_button(GTK_DIALOG(question), g_dgettext("gtk30", "_Cancel"),
                          GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(question), g_dgettext("gtk30", "_Replace"),
                          GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_ACCEPT);
    return ModalGtkDialog(question).Run(GTK_RESPONSE_CANCEL) == GTK_RESPONSE_ACCEPT;
}

// The host path of the chosen file, with the default extension a save gives a name without
// one: the file a save writes.
std::string ChosenHostPath(GtkFileChooser* chooser, const FileChooserRequest& request) {
    gchar* file = gtk_file_chooser_get_filename(chooser);
    if (!file) return std::string();
    const std::string chosen = file;
    g_free(file);
    return WithDefaultExtension(chosen, request.defaultExtension);
}

// The chooser's list of files (its only tree view), or null.
GtkTreeView* FileList(GtkWidget* widget) {
    if (GTK_IS_TREE_VIEW(widget)) return GTK_TREE_VIEW(widget);
    GtkTreeView* found = nullptr;
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                auto* out = static_cast<GtkTreeView**>(data);
                if (!*out) *out = FileList(child);
            },
            &found);
    return found;
}

// GTK's chooser puts a folder's list in place when it has read the folder, or from a timer
// half a second after it began. Neither is stopped when the chooser is destroyed while
// something of GTK's still holds it, and either then reaches for the list the destruction
// took away (a critical: with GLib's criticals fatal, the end of the program). So an ended
// chooser goes from the screen at once, but its window is destroyed only once the list is in
// place, or no list is coming (no folder was read), or after a second.
void LetTheListSettle(GtkWidget* dialog) {
    gtk_widget_hide(dialog);
    GtkTreeView* list = FileList(dialog);
    const auto settled = [&] {
        GFile* folder = gtk_file_chooser_get_current_folder_file(GTK_FILE_CHOOSER(dialog));
        if (!folder) return true;
        g_object_unref(folder);
        return !list || gtk_tree_view_get_model(list) != nullptr;
    };
    const gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC;
    while (!settled() && g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
}

FileChooserResult Gtk(const FileChooserRequest& request) {
    FileChooserResult result;
    std::string error;
    if (!EnsureGtk(&error)) {
        Log(request, "cancel (no display: " + error + ")");
        return result;
    }
    const bool save = request.save;
    ModalGtkDialog dialog(gtk_file_chooser_dialog_new(
        Cp932ToUtf8(request.title).c_str(), nullptr,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
        g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
        g_dgettext("gtk30", save ? "_Save" : "_Open"), GTK_RESPONSE_ACCEPT, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.Widget());
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const auto& [description, pattern] : request.filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, Cp932ToUtf8(description).c_str());
        // The patterns live as long as the filter that reads them, however long GTK keeps it.
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, FilterMatches,
                                   new std::string(pattern),
                                   [](gpointer data) { delete static_cast<std::string*>(data); });
        gtk_file_chooser_add_filter(chooser, filter);
    }
    const std::string folder = MapPath(AbsoluteProgramPath(request.initialFolder));
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (save && !request.proposedName.empty())
        gtk_file_chooser_set_current_name(chooser, Cp932ToUtf8(request.proposedName).c_str());
    // A save asks before it replaces a file here rather than through GTK's own question,
    // which asks about the name as typed: a name typed without an extension is given the
    // default one, and that other file is the one replaced. Cancel keeps the chooser open.
    const auto answered = [&](int response) {
        if (!save || response != GTK_RESPONSE_ACCEPT) return true;
        const std::string target = ChosenHostPath(chooser, request);
        return target.empty() || !g_file_test(target.c_str(), G_FILE_TEST_EXISTS) ||
               AgreesToReplace(dialog.Widget(), target);
    };
    if (dialog.Run(GTK_RESPONSE_CANCEL, answered) == GTK_RESPONSE_ACCEPT) {
        const std::string host = ChosenHostPath(chooser, request);
        if (!host.empty()) {
            std::string path = Utf8ToCp932(host);
            for (char& c : path)
                if (c == '/') c = '\\';
            result = Chosen(path);
        }
    }
    if (!dialog.Destroyed()) LetTheListSettle(dialog.Widget());
    Log(request, result.failed   ? "failed (path too long)"
                 : result.chosen ? Cp932ToUtf8(result.path)
                                 : "cancel");
    return result;
}

}  // namespace

std::string AbsoluteProgramPath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    if (!p.empty() && p.front() == '\\') return p;
    std::string base = Utf8ToCp932(CurrentDirectory());
    for (char& c : base)
        if (c == '/') c = '\\';
    while (p.rfind(".\\", 0) == 0) p.erase(0, 2);
    if (p.empty() || p == ".") return base;
    if (!base.empty() && base.back() != '\\') base += '\\';
    return base + p;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    const std::size_t separator = path.find_last_of("\\/");
    const std::size_t name = separator == std::string::npos ? 0 : separator + 1;
    if (extension.empty() || path.find('.', name) != std::string::npos) return path;
    return path + "." + extension;
}

bool MatchesFilePatterns(const std::string& name, const std::string& patterns) {
    const std::string lower = Lower(name);
    std::size_t pos = 0;
    while (pos <= patterns.size()) {
        const std::size_t end = std::min(patterns.find(';', pos), patterns.size());
        const std::string pattern = Lower(patterns.substr(pos, end - pos));
        if (!pattern.empty() && Glob(pattern.c_str(), lower.c_str())) return true;
        pos = end + 1;
    }
    return false;
}

FileChooserResult ChooseFile(const FileChooserRequest& request) {
    ModalScope modal;
    return GetSeams().headless ? Scripted(request) : Gtk(request);
}

}  // namespace plat
