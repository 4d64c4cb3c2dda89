/*
 * Takes a person's way out of a GTK window through the X server: the close box goes at once as a
 * window manager close request, while Esc waits until Focused finds the window holding the
 * keyboard.
 */
#include "e2e/real_way_out.h"

#include <gdk/gdkx.h>

#include "e2e/x_input.h"

namespace real_way_out {

const char* NameOf(WayOut way) {
    return way == WayOut::Esc ? "Esc" : "the close box";
}

bool Focused(GtkWidget* window) {
    if (gtk_window_has_toplevel_focus(GTK_WINDOW(window))) return true;
    // Asks for the focus but reports false regardless, so the caller checks again on its next
    // step.
    gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
    return false;
}

bool Take(GtkWidget* window, WayOut way) {
    if (way == WayOut::CloseBox) {
        xinput::RequestClose(gdk_x11_window_get_xid(gtk_widget_get_window(window)));
        return true;
    }
    if (!Focused(window)) return false;
    xinput::Tap("Escape");
    return true;
}

}  // namespace real_way_out
