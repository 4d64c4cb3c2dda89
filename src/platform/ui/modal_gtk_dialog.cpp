#include "platform/ui/modal_gtk_dialog.h"

#include "platform/ui/gtk_ui.h"

namespace plat {
namespace {

// Dialogs of this kind alive on the window thread, the question inside a chooser among them.
int g_alive = 0;

}  // namespace

ModalGtkDialog::ModalGtkDialog(GtkWidget* dialog) : dialog_(dialog) {
    ++g_alive;
    UseScreenVisual(dialog_);
    // GTK's own reference goes with the window's destruction; ours keeps the object (and
    // every handler id on it) valid until the end of this one.
    g_object_ref(dialog_);
    destroyHandler_ = g_signal_connect(
        dialog_, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer data) { *static_cast<bool*>(data) = true; }),
        &destroyed_);
}

ModalGtkDialog::~ModalGtkDialog() {
    if (!destroyed_) {
        g_signal_handler_disconnect(dialog_, destroyHandler_);
        gtk_widget_destroy(dialog_);
    }
    g_object_unref(dialog_);
    // What the destruction queued (the unmapping, the focus going back) is done now, while
    // the caller's modal scope still holds the game's window. A dialog inside another (the
    // question, run from the chooser's own signal) leaves it to the outer one's loop, so
    // that no event of the chooser is served inside that signal.
    if (--g_alive == 0) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
}

int ModalGtkDialog::Run(int closeResponse, const std::function<bool(int)>& ends) {
    struct State {
        const std::function<bool(int)>* ends;
        int response = GTK_RESPONSE_DELETE_EVENT;
        bool done = false;
    } state{&ends};
    const gulong responseHandler = g_signal_connect(
        dialog_, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
            auto* st = static_cast<State*>(data);
            if (st->done || (*st->ends && !(*st->ends)(response))) return;
            st->response = response;
            st->done = true;
        }),
        &state);
    // GtkDialog answers a delete event (Esc, the close box) with GTK_RESPONSE_DELETE_EVENT
    // first; this keeps the default after it from destroying the window.
    const gulong deleteHandler = g_signal_connect(
        dialog_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }),
        nullptr);
    gtk_widget_show_all(dialog_);
    gtk_window_present(GTK_WINDOW(dialog_));
    RunModalLoop([&] { return state.done || destroyed_; },
                 [&] {
                     state.response = closeResponse;
                     state.done = true;
                 });
    if (!destroyed_) {
        g_signal_handler_disconnect(dialog_, responseHandler);
        g_signal_handler_disconnect(dialog_, deleteHandler);
    }
    return state.done ? state.response : GTK_RESPONSE_DELETE_EVENT;
}

}  // namespace plat
