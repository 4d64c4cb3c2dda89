/*
 * Binds control objects to the items of a dialog window by id and moves values between the items
 * and their bound variables.
 */
#include "base/dialog_controls.h"

#include "base/dialog_base.h"
#include "platform/ui/dialog.h"
#include "platform/window/desktop.h"

void cCtrlBase::Enable(bool enable) {
    plat::EnableDlgItem(hWndDlg, nId, enable);
}

void cCtrlBase::Attach(DLG_CLASS* dialog, int id) {
    lpDialog = dialog;
    hWndDlg = dialog ? dialog->hWnd : nullptr;
    // Only the low 16 bits are kept, which matches the LOWORD id that OnCommand compares.
    nId = id & 0xFFFF;
    UpdatePos();
}

void cCtrlBase::UpdatePos() {
    plat::RECT rect{};
    // When the item's rectangle cannot be read, the previous positions stay.
    if (!plat::GetDlgItemRect(hWndDlg, nId, &rect)) return;
    nScreenLeft = rect.left;
    nScreenTop = rect.top;
    plat::RECT outer{};
    plat::GetWindowRect(hWndDlg, &outer);
    // Example: item left 130, window left 100 and frame left 8 give nRelX 22.
    nRelX = rect.left - (lpDialog ? lpDialog->nFrameLeft : 0) - outer.left;
    nRelY = rect.top - (lpDialog ? lpDialog->nFrameTop : 0) - outer.top;
}

void cCtrlBase::Resize(int, int) {
    // Controls keep their template rectangles.
    UpdatePos();
}

void cCtrlBase::SetText(const char* text) {
    plat::SetDlgItemText(hWndDlg, nId, text);
}

void cCtrlCheckBox::ToControl() {
    if (lpValue) plat::CheckDlgButton(hWndDlg, nId, *lpValue ? plat::BST_CHECKED : 0);
}

void cCtrlCheckBox::FromControl() {
    if (lpValue) *lpValue = plat::IsDlgButtonChecked(hWndDlg, nId);
}

void cCtrlRadio::ToControl() {
    if (lpValue) plat::CheckDlgButton(hWndDlg, nId, *lpValue == nOwnValue ? plat::BST_CHECKED : 0);
}

void cCtrlRadio::FromControl() {
    // Only a checked button writes, so the other buttons of a group that share lpValue leave it
    // alone.
    if (lpValue && plat::IsDlgButtonChecked(hWndDlg, nId) != 0) *lpValue = nOwnValue;
}
