// The largest file of each kind the player reads into memory. Every record file is read
// whole, and a record takes many times its file's size once loaded, so a hostile file of
// any size would otherwise take memory without bound. Each limit lies far above what the
// editor or the player writes (the sample game's stages are about 10 KB, a story slot a few
// KB, a ranking a few hundred bytes); a larger file is treated as unreadable.
#pragma once

#include <cstddef>

// System.dat, the world map, the database tables and the player's settings files.
inline constexpr std::size_t kRecordFileLimit = std::size_t{16} << 20;
// A stage and the common palette: the largest project files.
inline constexpr std::size_t kPaletteFileLimit = std::size_t{32} << 20;
// A story slot (its progress record).
inline constexpr std::size_t kProgressFileLimit = std::size_t{4} << 20;
// A ranking file.
inline constexpr std::size_t kRankingFileLimit = std::size_t{1} << 20;
// A replay: a stage body, the progress it started from and the key log of the run.
inline constexpr std::size_t kReplayFileLimit =
    kPaletteFileLimit + kProgressFileLimit + (std::size_t{8} << 20);
