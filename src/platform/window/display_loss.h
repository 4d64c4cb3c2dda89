// The end of the connection to the display: the X server gone, or the link to it broken.
//
// Xlib answers a lost connection by ending the process from inside the call that met it (exit,
// or GDK's own handler's _exit). exit would destroy the program's static objects under the game
// and sound threads, which still run. Here the first loss marks the display lost, from then on
// nothing reaches the window system (the window and the dialogs answer as without a display),
// and the program's own end runs on the thread that met the loss, which never returns into
// Xlib.
#pragma once

namespace plat {

// What the program does when its display is lost. It runs on the thread that met the loss (the
// window thread: only it talks to the window system), may make no call into the window system,
// and does not return.
using DisplayLostEnd = void (*)();
void SetDisplayLostEnd(DisplayLostEnd end);
// Takes Xlib's I/O error handling for the process: one handler serves every connection. Called
// once a connection is open, and again after a library that sets its own (GDK) has opened one.
void WatchDisplayLoss();
// True once the connection to the display was lost.
bool DisplayLost();

}  // namespace plat
