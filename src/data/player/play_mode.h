// How a play runs: what the lives, rankings and the end of a stage do. The System record
// keeps its lives, ranking and restore settings per play mode, and the progress record
// follows the mode's settings, so the modes are named beside the records.
#pragma once

enum PlayMode : int {
    PLAYMODE_STORY = 0,
    PLAYMODE_CHALLENGE = 1,
    PLAYMODE_FREE = 2,
    PLAYMODE_REPLAY = 3,
};
