// Message boxes on the window thread. The box's modal loop runs on the thread that shows it,
// and GTK belongs to the window thread, so a box asked elsewhere becomes a synchronous
// request to that thread. Headless, the box never waits for a person: the
// script answers it, or its default button does.
#include "platform/ui/message_box.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "platform/os/cp932.h"
#include "platform/os/stderr_write.h"
#include "platform/seams/script_state.h"
#include "platform/seams/seams.h"
#include "platform/ui/gtk_ui.h"
#include "platform/ui/modal_gtk_dialog.h"
#include "platform/ui/modal_scope.h"

namespace plat {
namespace {

constexpr unsigned kButtonMask = 0x00F;
constexpr unsigned kIconMask = 0x0F0;
constexpr unsigned kDefaultMask = 0xF00;

std::mutex g_boxesMutex;
std::vector<BoxRecord> g_boxes;

// The buttons of a box, in the order they are shown; held in place, so that the answer of a
// box that cannot be shown for want of memory is found without any.
struct Buttons {
    int ids[3] = {};
    std::size_t count = 0;
    const int* begin() const { return ids; }
    const int* end() const { return ids + count; }
    std::size_t size() const { return count; }
    int operator[](std::size_t i) const { return ids[i]; }
};

// Types the player does not use (abort/retry/ignore and the like) are shown as a plain OK
// box.
Buttons ButtonsOf(unsigned type) {
    switch (type & kButtonMask) {
        case MB_OKCANCEL:
            return {{IDOK, IDCANCEL}, 2};
        case MB_YESNO:
            return {{IDYES, IDNO}, 2};
        case MB_YESNOCANCEL:
            return {{IDYES, IDNO, IDCANCEL}, 3};
        default:
            return {{IDOK}, 1};
    }
}

bool Fits(unsigned type, int answer) {
    for (int id : ButtonsOf(type))
        if (id == answer) return true;
    return false;
}

// The answer of a box that the program's close ends: its close box's (Cancel, or OK on a
// box that has only OK). A Yes/No box has no close box; it answers No, the answer that
// starts nothing, as the program is leaving.
int CloseAnswer(unsigned type) {
    if (Fits(type, IDCANCEL)) return IDCANCEL;
    return Fits(type, IDNO) ? IDNO : IDOK;
}

const char* AnswerName(int id) {
    switch (id) {
        case IDOK:
            return "ok";
        case IDCANCEL:
            return "cancel";
        case IDYES:
            return "yes";
        case IDNO:
            return "no";
        default:
            return "?";
    }
}

// Quoted for the log: one line per box, and a caption or text can always be read back.
std::string Escape(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

// Shows the box with GTK; nullopt when no display can be opened. The buttons and the
// default are Windows' for the type, with GTK's own labels. Closing the box (Esc, the close
// box, its window gone) gives Cancel, or OK on a box that has only OK; a Yes/No box cannot be
// closed or escaped, as on Windows.
std::optional<int> ShowGtkBox(const std::string& caption, const std::string& text, unsigned type,
                              std::string* error) {
    if (!EnsureGtk(error)) return std::nullopt;
    const Buttons ids = ButtonsOf(type);
    GtkMessageType icon = GTK_MESSAGE_OTHER;
    switch (type & kIconMask) {
        case MB_ICONERROR:
            icon = GTK_MESSAGE_ERROR;
            break;
        case MB_ICONWARNING:
            icon = GTK_MESSAGE_WARNING;
            break;
        case MB_ICONQUESTION:
            icon = GTK_MESSAGE_QUESTION;
            break;
        case MB_ICONINFORMATION:
            icon = GTK_MESSAGE_INFO;
            break;
        default:
            break;
    }
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, icon, GTK_BUTTONS_NONE, "%s",
                                            text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    for (int id : ids) {
        const char* label = id == IDOK       ? "_OK"
                            : id == IDCANCEL ? "_Cancel"
                            : id == IDYES    ? "_Yes"
                                             : "_No";
        gtk_dialog_add_button(GTK_DIALOG(box), g_dgettext("gtk30", label), id);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(box), DefaultButton(type));
    // Esc and the close box end a box that can be closed, as a cancel.
    const bool closable = !(Fits(type, IDYES) && !Fits(type, IDCANCEL));
    if (!closable) {
        // Esc does not end it either.
        g_signal_connect(box, "close", G_CALLBACK(+[](GtkDialog* d, gpointer) {
                             g_signal_stop_emission_by_name(d, "close");
                         }),
                         nullptr);
    }
    const int response = ModalGtkDialog(box).Run(CloseAnswer(type),
                                                 [closable](int r) { return r >= 0 || closable; });
    if (response > 0 && Fits(type, response)) return response;
    return Fits(type, IDCANCEL) ? IDCANCEL : DefaultButton(type);
}

LRESULT ShowOnThisThread(const char* text, const char* caption, unsigned type) {
    // A missing caption reads "Error", as it does on Windows.
    std::string captionUtf8 = Cp932ToUtf8(caption ? caption : "Error");
    std::string textUtf8 = Cp932ToUtf8(text ? text : "");
    int def = DefaultButton(type);
    int answer = def;
    std::string note;
    bool headless = GetSeams().headless;
    bool shown = false;
    if (ModalCloseRequested()) {
        // Nobody is to be kept waiting once the program is closing.
        answer = CloseAnswer(type);
        note = " (closing: not shown)";
    } else if (headless) {
        int refused = 0;
        if (auto scripted = TakeBoxAnswer([&](int id) { return Fits(type, id); }, &refused)) {
            answer = *scripted;
        } else if (refused) {
            // An answer meant for another kind of box is kept for the box it fits, so one
            // unexpected box does not shift every later answer onto the wrong box.
            note = std::string(" (default; the scripted ") + AnswerName(refused) +
                   " does not fit this box and stays queued)";
        } else {
            note = " (default)";
        }
    } else {
        std::string error;
        ModalScope modal;
        if (auto chosen = ShowGtkBox(captionUtf8, textUtf8, type, &error)) {
            answer = *chosen;
            shown = true;
        } else {
            note = " (default; no display: " + error + ")";
        }
    }

    std::string line =
        "box " + Escape(captionUtf8) + " " + Escape(textUtf8) + " -> " + AnswerName(answer) + note;
    // When no box could appear on a screen, stderr is the only place a person sees it.
    if (!shown) std::fprintf(stderr, "kestrune4: %s\n", line.c_str());
    AppendScriptLog(line);
    {
        std::lock_guard lock(g_boxesMutex);
        g_boxes.push_back(
            BoxRecord{captionUtf8, textUtf8, type, answer, std::this_thread::get_id()});
    }
    return answer;
}

// A box that could not be shown for want of memory: its text on stderr, written without
// allocating, and its default answer.
int UnshownBox(const char* text, const char* caption, unsigned type) noexcept {
    static constexpr char kHead[] = "kestrune4: box not shown for want of memory: ";
    const char* parts[] = {kHead, caption ? caption : "Error", " ", text ? text : "", "\n"};
    for (const char* part : parts) WriteToStderr(part);
    return DefaultButton(type);
}

int ShowBox(const char* text, const char* caption, unsigned type) {
    // The owner only matters to Windows' z-order; the box is kept above the game window
    // whoever asks. When the process is closing, the box is not shown and answers
    // as if nobody chose: its default button.
    //
    // A sender that gives up (closing) leaves its request queued, and the window thread
    // may still run it later. So the task owns copies of everything it uses, and a request
    // whose sender has already left is dropped instead of showing a box nobody waits for.
    struct Request {
        std::mutex mutex;
        bool started = false;
        bool abandoned = false;
    };
    auto request = std::make_shared<Request>();
    // Also when a terminated thread unwinds out of the wait.
    struct LeaveGuard {
        Request& r;
        ~LeaveGuard() {
            std::lock_guard lock(r.mutex);
            if (!r.started) r.abandoned = true;
        }
    } leave{*request};
    std::optional<std::string> textCopy, captionCopy;
    if (text) textCopy = text;
    if (caption) captionCopy = caption;
    LRESULT result = RunOnWindowThread(
        [request, textCopy, captionCopy, type]() -> LRESULT {
            {
                std::lock_guard lock(request->mutex);
                if (request->abandoned) return 0;
                request->started = true;
            }
            const char* t = textCopy ? textCopy->c_str() : nullptr;
            const char* c = captionCopy ? captionCopy->c_str() : nullptr;
            // A failure here would leave the window thread's pump.
            try {
                return ShowOnThisThread(t, c, type);
            } catch (const std::bad_alloc&) {
                return UnshownBox(t, c, type);
            }
        },
        DefaultButton(type));
    return static_cast<int>(result);
}

}  // namespace

int MessageBox(HWND /*owner*/, const char* text, const char* caption, unsigned type) {
    // Not even a box may fail: the memory-error path shows one when memory has run out.
    try {
        return ShowBox(text, caption, type);
    } catch (const std::bad_alloc&) {
        return UnshownBox(text, caption, type);
    }
}

HWND GetActiveWindow() {
    return IsWindowThread() ? GetMainWindow() : nullptr;
}

int DefaultButton(unsigned type) noexcept {
    // A default beyond the box's buttons falls back to the first, as on Windows.
    const Buttons ids = ButtonsOf(type);
    std::size_t index = 0;
    switch (type & kDefaultMask) {
        case MB_DEFBUTTON2:
            index = 1;
            break;
        case MB_DEFBUTTON3:
            index = 2;
            break;
        default:
            break;
    }
    return index < ids.size() ? ids[index] : ids[0];
}

std::vector<BoxRecord> ShownBoxes() {
    std::lock_guard lock(g_boxesMutex);
    return g_boxes;
}

void ClearShownBoxes() {
    std::lock_guard lock(g_boxesMutex);
    g_boxes.clear();
}

}  // namespace plat
