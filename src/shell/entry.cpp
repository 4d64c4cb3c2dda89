// The player's process entry. The command line is the stage file to play directly.
#include "platform/seams/seams.h"
#include "shell/command_line.h"
#include "shell/win_main.h"

int main(int argc, char** argv) {
    PlayerStart start;
    start.commandLine = CommandLineOf(argc, argv);
    start.showCmd = plat::GetSeams().showCmd;
    return RunPlayer(start);
}
