// The largest file of each kind the player reads into memory. Every record file is read
// whole, and a record takes many times its file's size once loaded, so a hostile file of
// any size would otherwise take memory without bound. Each limit lies far above what the
// editor or the player writes (the sample game's stages are about 10 KB, a story slot a few
// KB, a ranking a few hundred bytes); a larger file is treated as unreadable, with one
// report-log line.
#pragma once

#include <cstddef>
#include <string_view>

#include "data/serial/record_io.h"

// Every record file read through RecordReader::FromFile, so also SerialRecord::LoadFromFile:
// System.dat, stages, the common palette, the world map, the database tables and the
// player's settings files.
inline constexpr std::size_t kRecordFileLimit = std::size_t{32} << 20;
// A story slot (its progress record).
inline constexpr std::size_t kProgressFileLimit = std::size_t{4} << 20;
// A ranking file.
inline constexpr std::size_t kRankingFileLimit = std::size_t{1} << 20;
// A replay: a stage body, the key log of the run and the progress it started from.
inline constexpr std::size_t kReplayFileLimit = kRecordFileLimit + (std::size_t{16} << 20);

// As RecordReader::FromFile, for a file of at most `limit` bytes: a larger one is not read.
RecordReader ReadRecordFile(std::string_view path, std::size_t limit);
