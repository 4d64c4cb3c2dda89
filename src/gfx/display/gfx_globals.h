// The drawing layer's mutable globals, put back to their program-start values.
#pragma once

// Those of src/gfx alone (gfx_globals.cpp lists them): drawing uses neither the sound nor the
// data layer, so the layer that uses all three composes their resets (ResetSceneGlobals); a
// drawing test resets the base layer itself first. Call it with the display closed (after
// DDUnInit, or before any DDInit).
void ResetGfxGlobals();
