// The termination signals (SIGTERM, SIGINT, SIGHUP) as the close request of the main window:
// the player ends its frame, finishes a save under way and writes its window placement, as
// for the close box. A further signal while that close runs ends the process at once.
#pragma once

namespace plat {

// Blocks the signals in the calling thread, so that every thread created after it inherits
// the mask and only the watcher receives them. Call before any thread is created. A signal
// ignored when the process started (as under nohup) stays ignored.
void BlockCloseSignals();
// Starts the watcher thread once per process (after BlockCloseSignals; nothing without it):
// the first signal posts WM_CLOSE to the main window of the moment, the next one ends the
// process with the code 128 + the signal's number.
void WatchCloseSignals();
// Close signals the watcher has taken so far (the one that ends the process included).
int CloseSignalsTaken();
// Ends the process now: no destructors, no buffers flushed.
[[noreturn]] void ExitProcessNow(int code);

}  // namespace plat
