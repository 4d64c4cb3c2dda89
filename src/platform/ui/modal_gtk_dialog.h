// A GTK dialog (a message box, a file chooser, the question before a file is replaced) run
// modally and ended exactly once. GTK ends a dialog by ways of its own: Esc and the window's
// close box give it a delete event whose default destroys the window, and a window may be
// destroyed with its parent. The dialog is held for as long as this object lives, those ways
// end the loop with GTK_RESPONSE_DELETE_EVENT without destroying anything, and only this
// object destroys the window, once.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace plat {

class ModalGtkDialog {
public:
    explicit ModalGtkDialog(GtkWidget* dialog);
    ~ModalGtkDialog();
    ModalGtkDialog(const ModalGtkDialog&) = delete;
    ModalGtkDialog& operator=(const ModalGtkDialog&) = delete;

    GtkWidget* Widget() const { return dialog_; }
    // GTK destroyed the window itself (with its parent, or by a way of its own).
    bool Destroyed() const { return destroyed_; }

    // Shows the dialog and runs the modal loop until it gives a response that `ends` accepts
    // (every response when `ends` is empty), which is returned. A dialog destroyed meanwhile
    // answers GTK_RESPONSE_DELETE_EVENT; a close of the program answers `closeResponse`.
    int Run(int closeResponse, const std::function<bool(int)>& ends = {});

private:
    GtkWidget* dialog_;
    bool destroyed_ = false;
    gulong destroyHandler_ = 0;
};

}  // namespace plat
