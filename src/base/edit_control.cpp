/*
 * Keeps the text of a dialog edit control within a per-line character limit and a line limit.
 * After each change, OnChange reads the control's text and selection and passes them, with the
 * last accepted text, to ApplyEditChange. The result is written back and becomes the new accepted
 * text. ApplyEditChange wraps overlong lines with a "\r\n" break, refuses an edit that exceeds the
 * line count by returning the accepted text, and moves selection ends off a '\n'. Characters are
 * counted as Shift-JIS characters or as bytes, depending on bDoubleByte.
 */
#include "base/edit_control.h"

#include <algorithm>

#include "base/dialog_base.h"
#include "base/sjis.h"
#include "platform/ui/dialog.h"

namespace {

int Count(const std::string& text, bool doubleByte) {
    return doubleByte ? CountSjisChars(text) : static_cast<int>(text.size());
}

// Counts '\n', so empty text counts as one line.
int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Removes bytes from the end while the text counts more than `chars`, at most `chars`
// removals (twice as many for double-byte text). A lone lead byte left by a removed trail
// byte still counts as a character, so the cut falls between characters.
std::size_t CutPoint(const std::string& line, int chars, bool doubleByte) {
    // Example: chars 3 on "abcdef" removes three bytes and cuts at 3; on four two-byte characters
    // it removes two bytes and cuts at 6.
    std::size_t cut = line.size();
    const int maxRemovals = doubleByte ? 2 * chars : chars;
    for (int removed = 0;
         removed < maxRemovals && cut > 0 && Count(line.substr(0, cut), doubleByte) > chars;
         ++removed)
        --cut;
    return cut;
}

}  // namespace

// nTextLimit holds one more than limit. The per-line limit is set only for double-byte text, and a
// zero left here becomes a default in cCtrlEdit::Init.
void EditCtrlDesc::Set(int id, std::string* string, int limit, int doubleByte) {
    nId = id;
    lpString = string;
    nTextLimit = limit + 1;
    nLineChars = doubleByte ? limit : 0;
    nLines = 1;
    bDoubleByte = doubleByte;
}

EditText ApplyEditChange(const EditLimits& limits, const std::string& accepted, EditText changed,
                         bool backspaceDown, bool initialising) {
    EditText out = changed;
    const int savedStart = changed.nStart, savedEnd = changed.nEnd;
    // With neither limit positive, the change is taken as it stands.
    if (limits.nLines <= 0 && limits.nLineChars <= 0) return out;
    const bool dbcs = limits.bDoubleByte;

    // Backspace at the start of a line joins it to the line above, unless that one is full.
    if (backspaceDown && out.nStart == out.nEnd && accepted.size() == out.text.size() + 2 &&
        LineCount(out.text) < LineCount(accepted)) {
        // A join is recognised by an empty selection, a text exactly two bytes shorter than the
        // accepted one, and fewer lines. The accepted text is measured from its last '\r' before
        // the caret; if that part already reaches nLineChars, the accepted text is kept, which
        // undoes the backspace.
        std::string before =
            accepted.substr(0, std::min<std::size_t>(accepted.size(), std::max(0, out.nStart)));
        const std::size_t cr = before.rfind('\r');
        if (cr != std::string::npos) before = before.substr(cr);
        if (Count(before, dbcs) >= limits.nLineChars) {
            out.text = accepted;
            return out;
        }
    }

    // Walks at most nLines lines split at '\r'. A line over nLineChars gets a break at its cut
    // point, and each selection end at or after the cut moves on 2 bytes. Example: with nLineChars
    // 3, "abcdef" becomes "abc\r\ndef" and pos moves to 'd'.
    if (limits.nLines > 0) {
        std::size_t pos = 0;
        for (int walked = 0; walked < limits.nLines; ++walked) {
            const std::size_t cr = out.text.find('\r', pos);
            const std::size_t lineEnd = cr == std::string::npos ? out.text.size() : cr;
            const std::string line = out.text.substr(pos, lineEnd - pos);
            if (Count(line, dbcs) > limits.nLineChars) {
                const std::size_t cut = pos + CutPoint(line, limits.nLineChars, dbcs);
                out.text.insert(cut, "\r\n");
                if (out.nStart >= static_cast<int>(cut)) out.nStart += 2;
                if (out.nEnd >= static_cast<int>(cut)) out.nEnd += 2;
                // The overflow joins the line that followed.
                const std::size_t after = lineEnd + 2;
                // lineEnd + 2 is the old line end shifted by the inserted break. Removing the
                // break found there merges the overflow with the next line, which the following
                // pass checks.
                if (after < out.text.size() && out.text[after] == '\r')
                    out.text.erase(after, std::min<std::size_t>(2, out.text.size() - after));
                pos = cut + 2;
                continue;
            }
            if (cr == std::string::npos) break;
            pos = cr + 2;
            if (pos > out.text.size()) break;
        }
    }

    // Text left with more lines than allowed is refused. While initialising, the accepted value is
    // instead cut by CutPoint to nLineChars characters and returned without the selection steps
    // below.
    if (!out.text.empty() && LineCount(out.text) > limits.nLines) {
        if (initialising) {
            std::string value = accepted;
            value.resize(CutPoint(value, limits.nLineChars, dbcs));
            out.text = value;
            return out;
        }
        // Otherwise the edit is undone: the accepted text is shown with the selection as it was
        // read from the control.
        out.text = accepted;
        out.nStart = savedStart;
        out.nEnd = savedEnd;
    }

    const int size = static_cast<int>(out.text.size());
    // A selection end that lands on '\n' is moved past it, off the middle of a line break.
    if (out.nStart >= 0 && out.nStart < size && out.text[out.nStart] == '\n') ++out.nStart;
    if (out.nEnd >= 0 && out.nEnd < size && out.text[out.nEnd] == '\n') ++out.nEnd;
    // Clamping keeps both ends inside the text after a refusal has shortened it.
    out.nStart = std::clamp(out.nStart, 0, size);
    out.nEnd = std::clamp(out.nEnd, 0, size);
    return out;
}

// Zero fields take the defaults 4096, 1024 and 32. The initial value goes through OnChange with
// bInitialising set, so a value over the limits is trimmed and the selection is not set.
void cCtrlEdit::Init(DLG_CLASS* dialog, const EditCtrlDesc& desc) {
    Attach(dialog, desc.nId);
    lpString = desc.lpString;
    nTextLimit = desc.nTextLimit != 0 ? desc.nTextLimit : 4096;
    nLineChars = desc.nLineChars != 0 ? desc.nLineChars : 1024;
    nLines = desc.nLines != 0 ? desc.nLines : 32;
    bDoubleByte = desc.bDoubleByte;
    const std::string value = lpString ? *lpString : std::string();
    plat::SetDlgItemText(hWndDlg, nId, value.c_str());
    strAccepted = value;
    bInitialising = 1;
    OnChange();
    bInitialising = 0;
}

// Example: limit 10 gives nTextLimit 11, and double-byte text gets a read limit of 21 bytes.
int cCtrlEdit::ReadLimit() const {
    return bDoubleByte ? 2 * nTextLimit - 1 : nTextLimit;
}

void cCtrlEdit::ToControl() {
    if (lpString) plat::SetDlgItemText(hWndDlg, nId, lpString->c_str());
}

void cCtrlEdit::FromControl() {
    if (lpString)
        *lpString =
            plat::GetDlgItemText(hWndDlg, nId, static_cast<std::size_t>(std::max(0, ReadLimit())));
}

void cCtrlEdit::OnChange() {
    // A call made while another is running returns at once, so the text set below is not filtered
    // again.
    if (bBusy) return;
    bBusy = 1;
    bool representable = true;
    EditText changed;
    changed.text = plat::GetDlgItemText(
        hWndDlg, nId, static_cast<std::size_t>(std::max(0, ReadLimit())), &representable);
    plat::GetEditSel(hWndDlg, nId, &changed.nStart, &changed.nEnd);
    nSavedStart = changed.nStart;
    nSavedEnd = changed.nEnd;
    EditText shown;
    if (!representable) {
        // A character the game's text cannot hold is refused like an edit beyond the limits.
        shown.text = strAccepted;
        shown.nStart = std::clamp(changed.nStart, 0, static_cast<int>(strAccepted.size()));
        shown.nEnd = std::clamp(changed.nEnd, 0, static_cast<int>(strAccepted.size()));
    } else {
        shown = ApplyEditChange(EditLimits{nLineChars, nLines, bDoubleByte != 0}, strAccepted,
                                changed, plat::IsDialogBackspaceDown(hWndDlg), bInitialising != 0);
    }
    plat::SetDlgItemText(hWndDlg, nId, shown.text.c_str());
    // While initialising, the selection is left as the control has it.
    if (!bInitialising) plat::SetEditSel(hWndDlg, nId, shown.nStart, shown.nEnd);
    // The shown text becomes the base that the next change is compared with.
    strAccepted = shown.text;
    bBusy = 0;
}
