// What a stage-level step reports to the play frame. The stage clear command, an item's
// commands, an actor's death and the hit and item passes each end in one of these, and the
// play frame ends the stage or loses the hero by it. It is stored as the scene's stage result
// and passed through the item commands' table as an int.
#pragma once

#include <cstdint>

enum StepResult : std::int32_t {
    kStepGoOn = 0,
    kStepStageCleared = 1,  // the stage ends now (a clear, also inside a death or an item)
    kStepHeroLost = 2,      // the hero's HP is gone, or the hero itself was the one to die
};
