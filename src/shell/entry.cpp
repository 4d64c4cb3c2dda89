// The player's process entry. The command line is the stage file to play directly.
#include "platform/os/close_signals.h"
#include "platform/seams/seams.h"
#include "platform/ui/gtk_ui.h"
#include "shell/command_line.h"
#include "shell/win_main.h"

namespace {

// The close signals are blocked before the shared libraries' initialisers run, so that a
// signal in the first moments of a start waits for the watcher instead of killing the
// process by its default action, and no thread a library may start escapes the mask.
void BlockCloseSignalsFirst(int, char**, char**) {
    plat::BlockCloseSignals();
}

[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kBlockCloseSignalsFirst)(int, char**, char**) = BlockCloseSignalsFirst;

}  // namespace

int main(int argc, char** argv) {
    // Again, for a loader that ran no pre-initialisers: still before anything else.
    plat::BlockCloseSignals();
    // While the process is still one thread: the environment is not safe to change later.
    plat::KeepFromLaunchingASessionBus();
    PlayerStart start;
    start.commandLine = CommandLineOf(argc, argv);
    start.showCmd = plat::GetSeams().showCmd;
    return RunPlayer(start);
}
