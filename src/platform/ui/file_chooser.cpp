#include "platform/ui/file_chooser.h"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>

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

// The program form of a host path: CP932, '\\' between the components.
std::string ProgramForm(const std::string& host) {
    std::string path = Utf8ToCp932(host);
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Why a chosen name cannot be taken.
enum class Refusal { kNone, kTooLong, kUnholdable, kFolder };

// What a save or an open of a chosen name reaches.
struct ChosenTarget {
    std::string path;  // absolute, Windows form, with the default extension
    std::string
        existing;  // the host path of the entry it reaches, in that entry's case; "" for none
    Refusal refusal = Refusal::kNone;
};

// The one answer to "which file does this name stand for": the name (UTF-8, either separator,
// relative to the current folder) with the default extension a save gives a name without
// one, as the game folder maps it, so in any case, as every later open, write and rename of
// it does. A name the program's paths cannot hold, and for a save a folder, is refused.
ChosenTarget ResolveChosen(const std::string& utf8, const FileChooserRequest& request) {
    ChosenTarget target;
    const std::string cp932 = Utf8ToCp932(utf8);
    target.path = WithDefaultExtension(AbsoluteProgramPath(cp932), request.defaultExtension);
    if (Cp932ToUtf8(cp932) != utf8) {
        target.refusal = Refusal::kUnholdable;
        return target;
    }
    if (target.path.size() > kMaxChosenPath) {
        target.refusal = Refusal::kTooLong;
        return target;
    }
    const std::string host = MapPath(target.path);
    struct stat info;
    if (lstat(host.c_str(), &info) != 0) return target;
    target.existing = host;
    if (request.save && S_ISDIR(info.st_mode)) target.refusal = Refusal::kFolder;
    return target;
}

// A refused name: a box says why, and the chooser stays.
void ShowRefusal(const FileChooserRequest& request, const ChosenTarget& target) {
    std::string text;
    switch (target.refusal) {
        case Refusal::kTooLong:
            text = std::string(request.save ? "名前が長すぎます。"
                                            : "パスが長すぎるため開けません。") +
                   "\nパスは " + std::to_string(kMaxChosenPath) + " バイトまでです。";
            break;
        case Refusal::kUnholdable:
            text = "この名前には、このゲームで使えない文字が含まれています。";
            break;
        case Refusal::kFolder:
            text = Utf8ToCp932(target.existing.substr(target.existing.find_last_of('/') + 1)) +
                   " はフォルダです。\nファイルとして保存できません。";
            break;
        case Refusal::kNone:
            return;
    }
    if (request.save) text += "\n別の名前を付けてください。";
    MessageBox(nullptr, text.c_str(), request.save ? "名前を付けて保存" : "ファイルを開く",
               MB_OK | MB_ICONWARNING);
}

// Whether the chooser may end with `target`: a refused name gets its box, and a save replaces
// an existing file only when `agrees` (the face's question about that file) says so.
bool MayEndWith(const FileChooserRequest& request, const ChosenTarget& target,
                const std::function<bool(const std::string& existingHost)>& agrees) {
    if (target.refusal != Refusal::kNone) {
        ShowRefusal(request, target);
        return false;
    }
    return !request.save || target.existing.empty() || agrees(target.existing);
}

// The question before a file is replaced, headless.
bool ConfirmOverwrite(const std::string& existingHost) {
    const std::string text = ProgramForm(existingHost) + " は既に存在します。\n上書きしますか?";
    return MessageBox(nullptr, text.c_str(), "名前を付けて保存",
                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

FileChooserResult Scripted(const FileChooserRequest& request) {
    const std::string kind = KindOf(request);
    // As the chooser on a screen stays open after a refused name or a file kept, the script's
    // next answer of this kind is taken then.
    for (;;) {
        auto answer = TakeDialogAnswer([&](const std::string& line) {
            return Lower(line.substr(0, kind.size())) == kind &&
                   (line.size() == kind.size() || line[kind.size()] == ' ');
        });
        if (!answer) {
            Log(request, "cancel (default)");
            return {};
        }
        std::string path = answer->substr(kind.size());
        while (!path.empty() && path.front() == ' ') path.erase(0, 1);
        if (Lower(path) == "cancel" || path.empty()) {
            Log(request, "cancel");
            return {};
        }
        const ChosenTarget target = ResolveChosen(path, request);
        if (MayEndWith(request, target, ConfirmOverwrite)) {
            Log(request, Cp932ToUtf8(target.path));
            return {true, target.path};
        }
    }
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
// place, or no list is coming (no folder was read), or after four seconds: eight times the
// timer's half second, since on a busy machine this thread may wait long for a processor.
constexpr gint64 kListSettleMicros = 4 * G_USEC_PER_SEC;
void LetTheListSettle(GtkWidget* dialog) {
    gtk_widget_hide(dialog);
    GtkTreeView* list = FileList(dialog);
    const auto settled = [&] {
        GFile* folder = gtk_file_chooser_get_current_folder_file(GTK_FILE_CHOOSER(dialog));
        if (!folder) return true;
        g_object_unref(folder);
        return !list || gtk_tree_view_get_model(list) != nullptr;
    };
    const gint64 end = g_get_monotonic_time() + kListSettleMicros;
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
    // which asks about the name as typed: the file written is the one the game folder maps
    // that name to, in any case and with the default extension. A refused name or Cancel keeps
    // the chooser open.
    ChosenTarget target;
    const auto answered = [&](int response) {
        target = {};
        if (response != GTK_RESPONSE_ACCEPT) return true;
        gchar* file = gtk_file_chooser_get_filename(chooser);
        if (!file) return true;
        const std::string host = file;
        g_free(file);
        target = ResolveChosen(host, request);
        // On the host a name may hold the character the program's paths separate with.
        if (host.find('\\') != std::string::npos) target.refusal = Refusal::kUnholdable;
        return MayEndWith(request, target, [&](const std::string& existing) {
            return AgreesToReplace(dialog.Widget(), existing);
        });
    };
    if (dialog.Run(GTK_RESPONSE_CANCEL, answered) == GTK_RESPONSE_ACCEPT && !target.path.empty())
        result = {true, target.path};
    if (!dialog.Destroyed()) LetTheListSettle(dialog.Widget());
    Log(request, result.chosen ? Cp932ToUtf8(result.path) : "cancel");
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
