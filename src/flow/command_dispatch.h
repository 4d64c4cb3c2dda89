// The command dispatcher: every tick a running command is stepped, and the step calls the
// handler of its command type through one table of 40 entries (movement, direction, jump,
// shots, summons, flow operations, waits, messages, statuses, presentation, code, arrange).
#pragma once

#include <cstdint>

class cActorBase;
class cCommandInstance;

// The number of character command types.
inline constexpr int kCommandTypes = 40;

// One tick of the command on the actor: the handler of its type. A command without a
// definition, or of a type outside the table, does nothing.
void RunCommand(cActorBase& actor, cCommandInstance& cmd);

// The kinds of tick of a command that need neither the command context nor the notes of moved
// block characters: its handler only waits, only counts, or only goes on with a velocity, in
// them. The flow pass takes such a tick itself (flow/quiet_steps.h), without the handler.
enum QuietStep : std::uint8_t {
    kNotQuiet = 0,
    kQuietWait,          // nothing happens but the time
    kQuietStraightMove,  // a straight move goes on with its velocity
    kQuietTenthCount,    // a shot or summon counts toward its next tenth of a second
    kQuietSwordCount,    // a sword counts its swing's ticks
};

// The quiet form of the command's tick at hand: exactly what RunCommand would do in it, with
// nothing read of the command context and nothing moved. kNotQuiet when the tick needs
// RunCommand: a first tick, a tick in which a shot, sword or summon acts, an item command, and
// every type whose handler is not one of the few that have such ticks.
QuietStep QuietStepOf(const cCommandInstance& cmd);
