// Every piece of process-wide state of the platform layer, with how it is put back. Most of
// it lives inside its own file; each file offers the reset used here.
//
// Reset here:
//   frame counter (frame.h)                      frame 0
//   presenter mailbox (presenter.h)              empty, no frame shown yet
//   keyboard state (keyboard.h)                  every key up
//   scripted joysticks (joystick.h)              none
//   script and box log (script_state.h)          forgotten; reloaded from the seams on use
//   boxes shown so far (message_box.h)           none
//   dialogs shown so far (dialog.h)              none
//   main window (messages.h)                     none
//   closing flag (messages.h)                    lowered
//   host path listing cache (host_path.h)        empty
//   race hook of the folder code (race_point.h)  none
//   sprite row loops (d3d9.h)                    the processor's best
//   audio output (audio_mixer.h)                 closed (its sources stay registered)
//
// Not reset:
//   seams (seams.h)            read from the environment at start; tests install their own
//                              with SetSeams and put the previous ones back
//   clock choice (clock.h)     made from the seams; tests choose with UseVirtualClock and
//                              UseRealClock
//   frame listener and window-system pump (presenter.h, messages.h)
//                              installed and removed by OpenDisplayWindow/CloseDisplayWindow
//   live device objects (device_object.h)
//                              owned by whoever created them
//   window rectangles and the cursor (desktop.h)
//                              a window's rectangle is forgotten with its dialog; the
//                              cursor stays where it was put; the pointer warp is GTK's
//                              once it has started, for the life of the process
#include "platform/os/platform_state.h"

#include "platform/audio/audio_mixer.h"
#include "platform/device/d3d9.h"
#include "platform/device/vector_loops.h"
#include "platform/os/host_path.h"
#include "platform/os/messages.h"
#include "platform/os/race_point.h"
#include "platform/seams/script_state.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/window/frame.h"
#include "platform/window/joystick.h"
#include "platform/window/keyboard.h"
#include "platform/window/presenter.h"

namespace plat {

void ResetPlatformState() {
    ResetFrames();
    ResetPresenter();
    ReleaseAllKeys();
    ResetJoysticks();
    ResetScriptState();
    ClearShownBoxes();
    ClearShownDialogs();
    SetMainWindow(nullptr);
    EndClosingForTests();
    ClearPathCache();
    SetRaceHook(nullptr);
    UseBaselineLoops(false);
    CloseAudio();
}

}  // namespace plat
