// The video memory of the software device: what the pixels of all surfaces and textures
// alive at once may take. Past it a create fails the way a card's does when its video memory
// is full, and the game shows what it shows for that. The cards the player was made for held
// a few hundred megabytes at most, so a game that plays on one fits; a hostile image (a tiny
// file that says 8192 x 8192, loaded as several surfaces) is stopped here long before it
// exhausts the process's memory. Half a gibibyte leaves room, within a 1 GiB address space,
// for the decoded image being copied in (up to 256 MiB) and the rest of the program.
#pragma once

#include <cstddef>

namespace plat {

constexpr std::size_t kSurfaceMemoryBudget = std::size_t{512} << 20;

// The bytes the pixels of the surfaces alive now take.
std::size_t SurfaceMemoryInUse();

}  // namespace plat
