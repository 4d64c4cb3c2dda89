// The modal dialog runner over the face seam, and the script's answers to dialogs.
#include "platform/ui/dialog.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/cp932.h"
#include "platform/seams/script_state.h"
#include "platform/seams/seams.h"
#include "platform/ui/dialog_face.h"
#include "platform/ui/gtk_ui.h"
#include "platform/ui/modal_scope.h"
#include "platform/window/desktop.h"

namespace plat {
namespace {

// The headless dialog font's base units, in pixels: IPAPGothic at 9 points averages 6 pixels
// a character and stands 12 high, which makes a dialog unit 1.5 pixels each way.
constexpr int kBaseUnitX = 6;
// With kBaseUnitX, ten dialog units come to 10*6/4 = 15 pixels across and 10*12/8 = 15 pixels
// down.
constexpr int kBaseUnitY = 12;

// The state of one running dialog, shared through g_open between DialogBox and the control calls.
// EndDialog sets ended and result, and DialogBox reads them after the procedure returns or while
// it waits. initialChecked is filled once, right after WM_INITDIALOG.
struct OpenDialog {
    DlgTemplate dialog;
    DLGPROC proc = nullptr;
    std::unique_ptr<DialogFace> face;
    bool ended = false;
    LRESULT result = 0;
    std::vector<int> initialChecked;
};

// Guards g_records: Record appends to it, ShownDialogs copies it, and ClearShownDialogs empties
// it.
std::mutex g_recordsMutex;
std::vector<DialogRecord> g_records;

// Dialogs belong to the thread that runs them; the map is only read on that thread, but
// dialogs of several threads (tests) may exist at once.
std::mutex g_openMutex;
// Held by shared_ptr so a pointer returned by Find stays valid even if DialogBox erases the entry
// meanwhile.
std::map<HWND, std::shared_ptr<OpenDialog>> g_open;

// Copies the entry under the lock. Null for an unknown handle, which every control call below
// treats as failure.
std::shared_ptr<OpenDialog> Find(HWND dlg) {
    std::lock_guard lock(g_openMutex);
    auto it = g_open.find(dlg);
    return it == g_open.end() ? nullptr : it->second;
}

// Messages that arrive before the dialog is registered, after it is erased, or while it has no
// procedure are answered with 0.
LRESULT DialogWindowProc(HWND hwnd, std::uint32_t msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<OpenDialog> open = Find(hwnd);
    return open && open->proc ? open->proc(hwnd, msg, wParam, lParam) : 0;
}

// With duplicate ids, the first item in the template wins.
const DlgItem* FindItem(const DlgTemplate& dialog, int id) {
    for (const DlgItem& item : dialog.items)
        if (item.id == id) return &item;
    return nullptr;
}

// Folds only ASCII A-Z. Every other byte, including CP932 double-byte bytes, must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Splits only on spaces and tabs, and runs of them collapse. There is no quoting, so a value
// cannot contain a space. For example, "save  ok\tName=a" gives save, ok, Name=a.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        if (end > pos) words.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// The first DefButton of the template, or null when it has none.
const DlgItem* DefaultButton(const DlgTemplate& dialog) {
    for (const DlgItem& item : dialog.items)
        if (item.kind == DlgItemKind::DefButton) return &item;
    return nullptr;
}

// Sets the values of an answer (NAME=VALUE words) as a person would; returns notes on the
// words that name nothing, for the log.
std::string ApplyValues(OpenDialog& open, const std::vector<std::string>& words) {
    std::string notes;
    // Words 0 and 1 are the kind and the action, so values start at word 2.
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word without '=' is all name with an empty value. "Flag" as a check box's name
        // therefore checks it, because "" is not "0".
        const std::size_t eq = word.find('=');
        const std::string name = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
        bool used = false;
        // The first item whose answerName matches takes the word. No other item sees it.
        for (const DlgItem& item : open.dialog.items) {
            if (item.answerName.empty() || !EqualsNoCase(item.answerName, name)) continue;
            if (item.kind == DlgItemKind::Radio) {
                // Radio buttons share a NAME and differ by VALUE. A radio is clicked only when it
                // is unchecked, so an answer never toggles a radio off.
                if (!EqualsNoCase(item.answerValue, value)) continue;
                if (!open.face->Checked(item.id)) open.face->Click(item.id);
            } else if (item.kind == DlgItemKind::CheckBox) {
                // Any value other than "0" (the empty one included) means checked. The box is
                // clicked only when its state differs, so it reports a change only when there is
                // one.
                if (open.face->Checked(item.id) != (value != "0")) open.face->Click(item.id);
            } else if (item.kind == DlgItemKind::Edit) {
                int start = 0, end = 0;
                // The whole text is replaced, as after select-all and typing.
                open.face->SetSelection(item.id, 0, -1);
                open.face->Selection(item.id, &start, &end);
                open.face->Type(item.id, value);
            } else {
                continue;
            }
            used = true;
            break;
        }
        // Each unmatched word adds a note such as " (Foo=1 names nothing)".
        if (!used) notes += " (" + word + " names nothing)";
    }
    return notes;
}

// The script's answer: the button pressed, or nothing when there is no answer of this kind.
std::string Answer(OpenDialog& open) {
    const std::string& kind = open.dialog.answerKind;
    // Takes the first queued line whose first word matches the dialog's kind, ignoring case. Lines
    // of other kinds stay queued.
    auto answer = TakeDialogAnswer([&](const std::string& line) {
        std::vector<std::string> words = Words(line);
        return !words.empty() && EqualsNoCase(words[0], kind);
    });
    // The empty string means there was no answer. Headless, DialogBox then presses the default
    // button.
    if (!answer) return std::string();
    const std::vector<std::string> words = Words(*answer);
    // Values are applied before the action, so the pressed button's handler already sees them.
    std::string notes = ApplyValues(open, words);
    const std::string action = words.size() > 1 ? words[1] : std::string();
    // The close box is the dialog's own message; the caller sends it.
    // The log shows the answer as written.
    std::string taken = action;
    // Rebuilt from the words, so spacing is normalised. The words save, ok, Name=a give "ok
    // Name=a".
    for (std::size_t i = 2; i < words.size(); ++i) taken += " " + words[i];
    // Nothing is clicked here. DialogBox sees the leading "close" and sends WM_CLOSE itself.
    if (EqualsNoCase(action, "close")) return taken + notes;
    // Only buttons and default buttons match the action. The first one whose answerName matches is
    // clicked.
    for (const DlgItem& item : open.dialog.items) {
        if ((item.kind == DlgItemKind::Button || item.kind == DlgItemKind::DefButton) &&
            EqualsNoCase(item.answerName, action)) {
            open.face->Click(item.id);
            return taken + notes;
        }
    }
    // An unknown action presses nothing. Headless, the dialog then stays open and is closed as
    // still open.
    return taken + " (no such button)" + notes;
}

// Snapshots the dialog for ShownDialogs and writes one line to the script log. Titles and texts
// are converted to CP932. The window rectangle is filled only when a window exists.
void Record(HWND hwnd, const OpenDialog& open, const std::string& answer, const std::string& note) {
    DialogRecord record;
    record.kind = open.dialog.answerKind;
    record.answer = answer;
    record.result = open.result;
    record.initialChecked = open.initialChecked;
    std::string titleUtf8;
    if (open.face) {
        titleUtf8 = open.face->Title();
        record.title = Utf8ToCp932(titleUtf8);
        for (const DlgItem& item : open.dialog.items)
            record.texts[item.id] = Utf8ToCp932(open.face->Text(item.id));
    }
    if (hwnd) GetWindowRect(hwnd, &record.window);
    std::string line = "dialog " + record.kind + " \"" + titleUtf8 + "\" -> " + answer + " = " +
                       std::to_string(open.result) + note;
    // Only the failure to open a display under a non-headless run also reaches stderr.
    if (!GetSeams().headless && note.find("no display") != std::string::npos)
        std::fprintf(stderr, "kestrune4: %s\n", line.c_str());
    AppendScriptLog(line);
    std::lock_guard lock(g_recordsMutex);
    g_records.push_back(std::move(record));
}

}  // namespace

namespace {

// Headless the base units are fixed, so layouts are the same on every machine; on a display
// they are the dialog font's.
void BaseUnits(int* x, int* y) {
    // Headless, the fixed 6x12 base units apply. Otherwise the dialog font's own units are used.
    if (GetSeams().headless) {
        *x = kBaseUnitX;
        *y = kBaseUnitY;
    } else {
        DialogBaseUnits(x, y);
    }
}

}  // namespace

int DialogUnitsToPixelsX(int units) {
    int x = 0, y = 0;
    BaseUnits(&x, &y);
    // Integer division truncates: with 6-pixel units, DialogUnitsToPixelsX(3) = 18/4 = 4.
    return units * x / 4;
}

int DialogUnitsToPixelsY(int units) {
    int x = 0, y = 0;
    BaseUnits(&x, &y);
    return units * y / 8;
}

LRESULT DialogBox(const DlgTemplate& dialog, HWND /*owner*/, DLGPROC proc) {
    // Shared so that g_open and this function both keep it alive.
    auto open = std::make_shared<OpenDialog>();
    open->dialog = dialog;
    open->proc = proc;
    const bool headless = GetSeams().headless;
    std::string error;
    // Headless always uses the in-memory model. Otherwise GTK is used, which yields null when no
    // display opens.
    open->face = headless ? MakeModelDialogFace() : MakeGtkDialogFace(&error);
    if (!open->face) {
        // No window exists yet. The failure is recorded with a null handle and returns 0, as a
        // Cancel would.
        Record(nullptr, *open, "cancel", " (no display: " + error + ")");
        return 0;
    }
    // The window is registered before Build and WM_INITDIALOG, so face events, EndDialog and the
    // control calls can already find the dialog.
    HWND hwnd = CreateWindow(DialogWindowProc);
    {
        std::lock_guard lock(g_openMutex);
        g_open[hwnd] = open;
    }
    DialogFaceEvents events;
    // Face events go through SendMessage into DialogWindowProc and from there to the dialog
    // procedure.
    events.command = [hwnd](int id, std::uint32_t code) {
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<std::uint32_t>(id), code), 0);
    };
    events.close = [hwnd] { SendMessage(hwnd, WM_CLOSE, 0, 0); };
    // When Build fails, the dialog is unregistered and destroyed and returns -1 without being
    // recorded.
    if (!open->face->Build(dialog, events)) {
        {
            std::lock_guard lock(g_openMutex);
            g_open.erase(hwnd);
        }
        DestroyWindow(hwnd);
        return -1;
    }
    // The mover holds a raw face pointer. The face lives in open, which outlasts the window
    // destroyed below.
    SetWindowMover(hwnd, [face = open->face.get()](const RECT& rect) { face->Move(rect); });
    ModalScope modal;
    // WM_INITDIALOG comes before the snapshot and Show, so the checks and texts the procedure sets
    // count as initial. If the procedure calls EndDialog here, the answer step is skipped.
    proc(hwnd, WM_INITDIALOG, 0, 0);
    for (const DlgItem& item : dialog.items)
        if ((item.kind == DlgItemKind::Radio || item.kind == DlgItemKind::CheckBox) &&
            open->face->Checked(item.id))
            open->initialChecked.push_back(item.id);
    open->face->Show();

    std::string answer;
    std::string note;
    if (!open->ended) {
        // Under a display, the script still answers when one is in use. Otherwise a person does.
        const bool scripted = headless || ScriptInUse();
        if (scripted) answer = Answer(*open);
        const bool closeBox = answer == "close" || answer.rfind("close ", 0) == 0;
        // The procedure may already have ended the dialog during the answer's values or click, so
        // WM_CLOSE goes only to a dialog still open.
        if (closeBox && !open->ended) proc(hwnd, WM_CLOSE, 0, 0);
        // A headless dialog with no answer is logged as "default NAME" and its default button is
        // clicked, or as "default" alone when it has none.
        if (answer.empty() && headless) {
            const DlgItem* def = DefaultButton(dialog);
            answer = def ? "default " + def->answerName : "default";
            if (def) open->face->Click(def->id);
        }
    }
    // Headless, there is no event loop. A dialog still open gets WM_CLOSE, and if the procedure
    // still does not end it, it ends with result 0.
    if (headless) {
        // Nobody else can end it: a dialog the answer left open is closed.
        if (!open->ended) {
            note = " (still open: closed)";
            proc(hwnd, WM_CLOSE, 0, 0);
        }
        if (!open->ended) {
            open->ended = true;
            open->result = 0;
        }
    } else {
        // Under a display, the real widgets are served until EndDialog sets ended.
        open->face->RunUntil([&] { return open->ended; });
    }
    // "person" marks a dialog that no script answer drove.
    Record(hwnd, *open, answer.empty() ? "person" : answer, note);
    const LRESULT result = open->result;
    // The window is destroyed before the entry is erased, so the procedure can still reach the
    // dialog while handling WM_DESTROY.
    DestroyWindow(hwnd);
    ForgetWindowRect(hwnd);
    {
        std::lock_guard lock(g_openMutex);
        g_open.erase(hwnd);
    }
    return result;
}

// Only sets the flags. DialogBox notices them after the procedure returns or in RunUntil.
bool EndDialog(HWND dlg, LRESULT result) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open) return false;
    open->ended = true;
    open->result = result;
    return true;
}

bool IsDialog(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

bool HasDlgItem(HWND dlg, int id) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    return open && FindItem(open->dialog, id);
}

bool SetDialogTitle(HWND dlg, const char* title) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open) return false;
    // Texts cross from CP932 to the face's UTF-8 here. A null title becomes empty.
    open->face->SetTitle(Cp932ToUtf8(title ? title : ""));
    return true;
}

// Empty for an unknown dialog.
std::string GetDialogTitle(HWND dlg) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    return open ? Utf8ToCp932(open->face->Title()) : std::string();
}

bool SetDlgItemText(HWND dlg, int id, const char* text) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id)) return false;
    open->face->SetText(id, Cp932ToUtf8(text ? text : ""));
    return true;
}

namespace {

// Bytes of CP932 text taken by its first `chars` characters.
std::size_t Cp932BytesOfChars(const std::string& cp932, int chars) {
    std::size_t pos = 0;
    for (int i = 0; i < chars && pos < cp932.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cp932[pos]);
        // CP932 lead bytes. A lead byte at the very end counts as one byte. For "A", 0x82 0xA0,
        // "B", two characters take 3 bytes.
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        pos += lead && pos + 1 < cp932.size() ? 2 : 1;
    }
    return pos;
}

// Turns a byte offset into a character count. An offset inside a double-byte character counts the
// whole character: byte 2 of "A", 0x82 0xA0 gives 2.
int CharsOfCp932Bytes(const std::string& cp932, int bytes) {
    int chars = 0;
    std::size_t pos = 0;
    while (pos < cp932.size() && pos < static_cast<std::size_t>(bytes)) {
        const unsigned char c = static_cast<unsigned char>(cp932[pos]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        pos += lead && pos + 1 < cp932.size() ? 2 : 1;
        ++chars;
    }
    return chars;
}

}  // namespace

std::string GetDlgItemText(HWND dlg, int id, std::size_t maxBytes, bool* representable) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    // Stays true when the dialog is unknown or maxBytes is 0.
    if (representable) *representable = true;
    if (!open || maxBytes == 0) return std::string();
    const std::string utf8 = open->face->Text(id);
    std::string text = Utf8ToCp932(utf8);
    // The text is representable when converting it back to UTF-8 restores it exactly.
    if (representable) *representable = Cp932ToUtf8(text) == utf8;
    // One byte is the terminating zero's; a double-byte character is never split.
    const std::size_t limit = maxBytes - 1;
    if (text.size() > limit) {
        std::size_t pos = 0;
        // Adds one character at a time until the next would pass the limit or the text ends. For
        // "A", a double-byte character and "B" with maxBytes 3 (limit 2), the result is "A".
        for (int chars = 1;; ++chars) {
            const std::size_t next = Cp932BytesOfChars(text, chars);
            if (next > limit || next == pos) break;
            pos = next;
        }
        text.resize(pos);
    }
    return text;
}

bool CheckDlgButton(HWND dlg, int id, int state) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id)) return false;
    // Any state other than BST_UNCHECKED checks the button.
    open->face->SetCheck(id, state != BST_UNCHECKED);
    return true;
}

int IsDlgButtonChecked(HWND dlg, int id) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    // An unknown dialog reads as unchecked.
    return open && open->face->Checked(id) ? BST_CHECKED : BST_UNCHECKED;
}

bool GetEditSel(HWND dlg, int id, int* start, int* end) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id)) return false;
    int s = 0, e = 0;
    open->face->Selection(id, &s, &e);
    // The face counts characters, and the caller gets CP932 byte offsets of the current text. A
    // caret after "A" and one double-byte character reads 3.
    const std::string text = Utf8ToCp932(open->face->Text(id));
    *start = static_cast<int>(Cp932BytesOfChars(text, s));
    *end = static_cast<int>(Cp932BytesOfChars(text, e));
    return true;
}

bool SetEditSel(HWND dlg, int id, int start, int end) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id)) return false;
    const std::string text = Utf8ToCp932(open->face->Text(id));
    // A negative position stays -1 for the face, as in the select-all of an answer.
    open->face->SetSelection(id, start < 0 ? -1 : CharsOfCp932Bytes(text, start),
                             end < 0 ? -1 : CharsOfCp932Bytes(text, end));
    return true;
}

bool EnableDlgItem(HWND dlg, int id, bool enable) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id)) return false;
    open->face->Enable(id, enable);
    return true;
}

bool GetDlgItemRect(HWND dlg, int id, RECT* rect) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id) || !rect) return false;
    RECT outer{};
    GetWindowRect(dlg, &outer);
    // The client area starts inside the dialog frame, below the caption; a dialog without a
    // caption is its client area alone.
    const bool framed = open->dialog.caption;
    // The offsets are the frame for a captioned dialog and zero without a caption.
    const int left = outer.left + (framed ? GetSystemMetrics(SM_CXDLGFRAME) : 0);
    const int top =
        outer.top + (framed ? GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) : 0);
    // The face's client-relative rectangle is shifted by the client origin on the screen.
    RECT r = open->face->ItemRect(id);
    *rect = RECT{r.left + left, r.top + top, r.right + left, r.bottom + top};
    return true;
}

bool IsDialogBackspaceDown(HWND dlg) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    return open && open->face->BackspaceDown();
}

std::vector<DialogRecord> ShownDialogs() {
    std::lock_guard lock(g_recordsMutex);
    // Returns a copy, so callers need no lock.
    return g_records;
}

void ClearShownDialogs() {
    std::lock_guard lock(g_recordsMutex);
    g_records.clear();
}

bool TypeIntoDlgItem(HWND dlg, int id, const std::string& utf8) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id)) return false;
    // Types at the caret as a person would, so the control reports EN_UPDATE through the face's
    // events.
    open->face->Type(id, utf8);
    return true;
}

bool BackspaceInDlgItem(HWND dlg, int id) {
    std::shared_ptr<OpenDialog> open = Find(dlg);
    if (!open || !FindItem(open->dialog, id)) return false;
    open->face->Backspace(id);
    return true;
}

}  // namespace plat
