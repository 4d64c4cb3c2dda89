/*
 * Runs a dialog modally and routes its window messages to the control objects it holds. DoModal
 * resets the dialog through End, may hide or disable the registry's windows, and enters the
 * platform dialog loop. That loop hands messages to Dispatch, which calls OnInitDialog when the
 * window is created and RestoreOthers when it is destroyed. OnCommand passes a notification code
 * to a control's OnChange or OnKillFocus, chosen by the control's kind. Controls is emptied both
 * at window creation and at End, so its entries belong to one run of the dialog.
 */
#include "base/dialog_base.h"

#include "base/globals.h"
#include "base/message_box.h"
#include "platform/window/desktop.h"

// The owner's window is the parent handed to the base Init; a null owner passes no owner window.
void DLG_CLASS::Init(int resourceId, cWindowBase* owner, int creatorValue, cWindowList* registry) {
    bDlgInitDone = 0;
    bModeless = 0;
    dwModalFlags = 0;
    nCreatorValue = creatorValue;
    cWindowBase::Init(resourceId, owner ? owner->hWnd : nullptr, registry);
    lpOwner = owner;
}

// A non-null hWnd means the dialog is already shown, so a second call returns 0 at once. End(0)
// here only resets nResult and Controls, because no window exists yet.
plat::LRESULT DLG_CLASS::DoModal(std::uint32_t flags) {
    if (hWnd) return 0;
    End(0);
    bModeless = 0;
    dwModalFlags = flags;
    // Bit 2 of flags hides and bit 4 disables the registry's windows while the dialog runs. Both
    // are turned back on after the loop, and RestoreOthers does the same on WM_DESTROY from
    // dwModalFlags.
    if (lpRegistry && (flags & 2)) lpRegistry->ShowAll(false);
    if (lpRegistry && (flags & 4)) lpRegistry->EnableAll(false);
    const plat::LRESULT result = plat::DialogBox(Template(), hWndOwner, lpfnProc);
    // The window is gone once the loop returns, so hWnd is cleared and a later DoModal can run.
    hWnd = nullptr;
    if (lpRegistry && (flags & 2)) lpRegistry->ShowAll(true);
    if (lpRegistry && (flags & 4)) lpRegistry->EnableAll(true);
    return result;
}

// The result is stored before Controls is cleared. EndDialog is called only when a window exists,
// so End also works as a reset before a window exists.
void DLG_CLASS::End(plat::LRESULT result) {
    nResult = result;
    Controls.Clear();
    if (hWnd) plat::EndDialog(hWnd, result);
}

// Copies each bound variable into its control; FromControls does the reverse. Control kinds that
// keep no variable do nothing.
void DLG_CLASS::ToControls() {
    for (cCtrlBase* control : Controls) control->ToControl();
}

void DLG_CLASS::FromControls() {
    for (cCtrlBase* control : Controls) control->FromControl();
}

plat::LRESULT DLG_CLASS::OnInitDialog(plat::WPARAM, plat::LPARAM) {
    Controls.Clear();
    // The template's size is the client size; a dialog that wants another says so.
    rcClient = plat::RECT{0, 0, plat::DialogUnitsToPixelsX(Template().cx),
                          plat::DialogUnitsToPixelsY(Template().cy)};
    // After Recalc the window keeps its current top-left corner and takes rcWindow's right and
    // bottom.
    Recalc();
    plat::RECT outer{};
    plat::GetWindowRect(hWnd, &outer);
    plat::SetWindowPos(hWnd, outer.left, outer.top, rcWindow.right, rcWindow.bottom);
    RefreshStyle();
    // A zero ptWanted.x means no size was asked for, so the template size stays.
    if (ptWanted.x != 0) SetClientSize(ptWanted.x, ptWanted.y);
    Place();
    // Enter, Tab and the input method are the window system's own; no key copies are kept.
    UpdateMouse(false, 7);
    return 1;
}

// The first control with the command's id whose kind and code match handles the command. Edits and
// kind 2 take EN_UPDATE as a change and EN_KILLFOCUS as lost focus. Lists take code 1 as a change.
// Redrawn controls take code 1 as a change and 5 as lost focus. Any other code moves on to later
// controls with the same id.
void DLG_CLASS::OnCommand(plat::WPARAM wParam, plat::LPARAM) {
    const int id = static_cast<int>(plat::LOWORD(wParam));
    const std::uint32_t code = plat::HIWORD(wParam);
    for (cCtrlBase* control : Controls) {
        if (control->nId != id) continue;
        if (control->nKind == 2 || control->nKind == kCtrlEdit) {
            if (code == plat::EN_UPDATE) {
                control->OnChange();
                break;
            }
            if (code == plat::EN_KILLFOCUS) {
                control->OnKillFocus();
                break;
            }
        } else if (control->nKind == kCtrlList && code == 1) {
            control->OnChange();
            break;
        } else if (control->nKind == kCtrlRedrawn && (code == 1 || code == 5)) {
            if (code == 1)
                control->OnChange();
            else
                control->OnKillFocus();
            break;
        }
    }
    // Every redrawn control is refreshed after any command, whether or not a control handled it.
    for (cCtrlBase* control : Controls)
        if (control->nKind == kCtrlRedrawn) control->Refresh();
}

// The base handler runs first and its result is returned; the value OnInitDialog returns is
// dropped.
plat::LRESULT DLG_CLASS::Dispatch(plat::HWND hwnd, std::uint32_t msg, plat::WPARAM wParam,
                                  plat::LPARAM lParam) {
    const plat::LRESULT r = cWindowBase::Dispatch(hwnd, msg, wParam, lParam);
    switch (msg) {
        case plat::WM_DESTROY:
            RestoreOthers();
            break;
        case plat::WM_INITDIALOG:
            OnInitDialog(wParam, lParam);
            break;
        default:
            break;
    }
    return r;
}

void DLG_CLASS::RefreshControls() {
    for (cCtrlBase* control : Controls)
        if (control->nKind == kCtrlRedrawn) control->Redraw();
}

void DLG_CLASS::RestoreOthers() {
    if (!lpRegistry) return;
    if (dwModalFlags & 2) lpRegistry->ShowAll(true);
    if (dwModalFlags & 4) lpRegistry->EnableAll(true);
}

// When ids repeat, the first match wins. A miss returns null after the close request, so callers
// must check the result.
cCtrlBase* FindControlById(CheckedVector<cCtrlBase*>& controls, int id) {
    for (cCtrlBase* control : controls)
        if (control->nId == id) return control;
    DebugErrorBox("コントロールID 【%u】 が見つかりません！", static_cast<unsigned>(id));
    plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
    return nullptr;
}

plat::LRESULT DLG_CLASS::DispatchClosingAsCancel(plat::HWND hwnd, std::uint32_t msg,
                                                 plat::WPARAM wParam, plat::LPARAM lParam) {
    const plat::LRESULT r = Dispatch(hwnd, msg, wParam, lParam);
    if (msg == plat::WM_DESTROY) return 1;
    if (msg == plat::WM_CLOSE) {
        End(0);
        return 1;
    }
    // Any other message reports 1 when Dispatch returned nonzero, otherwise 0.
    return r != 0 ? 1 : 0;
}
