// The ways a person leaves a real box, dialog or chooser without answering it, taken through
// the X server as a person takes them.
#pragma once

#include <gtk/gtk.h>

namespace real_way_out {

enum class WayOut { Esc, CloseBox };

const char* NameOf(WayOut way);

// Gives the window the keyboard, as the person's click on it does; true once it has it.
bool Focused(GtkWidget* window);

// Takes the way out of the open window: XTest's Esc once the window has the keyboard, or the
// window manager's close request. False while it cannot yet (ask again on the next step).
bool Take(GtkWidget* window, WayOut way);

}  // namespace real_way_out
