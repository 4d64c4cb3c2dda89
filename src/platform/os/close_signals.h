// The termination signals (SIGTERM, SIGINT, SIGHUP) as the close request of the main window:
// the player ends its frame, finishes a save under way and writes its window placement, as
// for the close box. A further signal while that close runs ends the process at once.
#pragma once

namespace plat {

// Blocks the signals in the calling thread, so that every thread created after it inherits
// the mask and only the watcher receives them. Call before any thread is created: the
// program's entry does it before anything else runs. A signal ignored when the process
// started (as under nohup) stays ignored. Calling it again changes nothing.
void BlockCloseSignals();
// Starts the watcher thread once per process (after BlockCloseSignals; nothing without it):
// the first signal posts WM_CLOSE to the main window of the moment (or, before one exists,
// to the first one DeliverCloseSignal finds), the next one ends the process with the code
// 128 + the signal's number. A signal that came before the watcher started waited blocked,
// and is taken when it starts.
void WatchCloseSignals();
// Posts the close request of a signal taken while no main window existed to the main window
// now set; nothing when there is none, or it has been posted already. Start-up calls it once
// it has made its main window.
void DeliverCloseSignal();
// Close signals the watcher has taken so far (the one that ends the process included).
int CloseSignalsTaken();
// The number of the first close signal taken, 0 while none has come.
int FirstCloseSignal();
// The name of a close signal ("SIGTERM", "SIGINT", "SIGHUP"), "signal" for any other.
const char* CloseSignalName(int signal);
// Ends the process now: no destructors, no buffers flushed.
[[noreturn]] void ExitProcessNow(int code);

}  // namespace plat
