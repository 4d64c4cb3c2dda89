// The game thread's loop, which drives the scene manager: it lives with the start-up that
// creates that thread.
#pragma once

// Body of the game thread: one frame of the scene manager per turn while the
// application is active, until WM_QUIT.
unsigned GameLoop(void* argument);
