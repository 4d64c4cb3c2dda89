// The command dispatcher: every tick a running command is stepped, and the step calls the
// handler of its command type through one table of 40 entries (movement, direction, jump,
// shots, summons, flow operations, waits, messages, statuses, presentation, code, arrange).
#pragma once

class cActorBase;
class cCommandInstance;

// The number of character command types.
inline constexpr int kCommandTypes = 40;

// One tick of the command on the actor: the handler of its type. A command without a
// definition, or of a type outside the table, does nothing.
void RunCommand(cActorBase& actor, cCommandInstance& cmd);

// One tick of a command that needs neither the command context nor the notes of moved block
// characters: its handler only counts, or only goes on with a velocity, in it.
using QuietCommandStep = void (*)(cActorBase& actor, cCommandInstance& cmd);

// The quiet form of the command's tick at hand: exactly what RunCommand would do in it, with
// nothing read of the command context and nothing moved. Null when the tick needs RunCommand:
// a first tick, a tick in which a shot, sword or summon acts, an item command, and every type
// whose handler is not one of the few that have such ticks.
QuietCommandStep QuietStepOf(const cCommandInstance& cmd);
