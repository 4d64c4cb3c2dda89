// One frame off a display or wait time. The times come from records (tenths of a second as
// frames, held at the int32 limits), so the lowest int is possible: the count stays there
// rather than wrap, and such a time is spent like any other below zero.
#pragma once

#include <cstdint>

// Counts one frame down; true once the time is spent (below zero).
inline bool CountDownFrame(std::int32_t& frames) {
    if (frames > INT32_MIN) --frames;
    return frames < 0;
}
