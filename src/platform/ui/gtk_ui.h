// GTK on the window thread: started by the first message box or dialog that needs it (never
// headless), and the modal loop that every box and dialog runs.
#pragma once

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace plat {

// Keeps GLib from starting a session bus where none runs (see the definition). The player's
// entry calls it before any thread starts, since it may change the environment; EnsureGtk
// calls it again, which changes nothing then.
void KeepFromLaunchingASessionBus();

// Gives a window that is not yet shown the screen's default visual (see the definition).
void UseScreenVisual(GtkWidget* window);

// False with the reason in *error when no display can be opened.
bool EnsureGtk(std::string* error);

// Runs GTK's events until `done` says so. The loop also serves the calling thread's sent
// lane as soon as a request arrives, and the display window (a worker's SendMessage is
// answered and frames go on showing while a box is open; the main window's close box and keys
// are dropped), never at the cost of GTK's own drawing; it keeps posted messages queued until
// it ends. When the program is asked to
// close meanwhile (ModalCloseRequested), `close` runs once: it does what the piece's own
// close box or Cancel does, so the piece ends and the close follows it in order.
void RunModalLoop(const std::function<bool()>& done, const std::function<void()>& close);

// The dialogs' font and the base units it gives (pixels per 4 horizontal, 8 vertical
// dialog units), measured once as Windows measures them.
const char* DialogFontCss();
// False on a bare X server: nothing draws a frame around the windows.
bool WindowManagerFramesWindows();
void DialogBaseUnits(int* x, int* y);

}  // namespace plat
