#pragma once

// Puts every global of src/sound back to its program-start value, and nothing below: sound
// uses neither the data nor the drawing layer, so the layer that uses all three composes
// their resets (ResetSceneGlobals); a sound test resets the base layer itself first.
void ResetSoundGlobals();
