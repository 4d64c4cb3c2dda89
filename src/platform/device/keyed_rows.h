// The rows of a keyed 32-bit sprite quad as the keyed row loops read them. Internal to the
// device (sprite_rows.h); the device keeps one for the sprites of a run (d3d9.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::d3d9_internal {

// The rows of a keyed 32-bit quad (see SpriteRows::keyed) that reads the texel's alpha and is
// not drawn onto its own texture: all the keyed row loops read.
struct KeyedRows {
    std::uint8_t* target;  // the first pixel drawn
    std::size_t targetPitch;
    const std::uint8_t* texels;  // its texel
    std::size_t texelPitch;
    int width, rows;
    bool clearUnder;  // the pixels are drawn over `background` instead of the target's
    bool x8;          // an X8R8G8B8 target, whose unused byte stays opaque
    std::uint32_t background;
};

}  // namespace plat::d3d9_internal
