// Drawing the ranking tables and the result box of a cleared stage, and the number texts
// they use.
#pragma once

#include <cstdint>
#include <string>

#include "base/checked_vector.h"
#include "data/player/ranking.h"
#include "gfx/surfaces/surface.h"

// Table `table` (0-4) of the set at (x, y) with place `highlight` marked (-1 none): title
// with the table's value word, the filled places, the table-switch hint when the play mode
// enables two or more tables, the cursor at the highlighted place. A table the set does not
// hold draws nothing.
void DrawRankTable(DDSURFACEDATA* target, const RankSet& set, int x, int y, int table,
                   int highlight);

// "mm:ss.cc" of a time in hundredths of a second; minutes and seconds at least two digits,
// a negative value with "-" in front. Exact over the whole 32-bit range.
std::string FormatRankTime(std::int32_t hundredths);
// The decimal digits of a value, 1 to 10 (the sign not counted).
int CountDigits(std::int32_t value);
// The number of elements equal to value.
int CountValue(const CheckedVector<std::int32_t>& values, std::int32_t value);

// The result box of a cleared stage at (x, y): one line per result value the running stage
// shows (its result switch on, and a direct play or the play mode's table on), with the
// cursor beside the lines whose table took the value (places[k] not -1).
void DrawStageResult(DDSURFACEDATA* target, int x, int y,
                     const CheckedVector<std::int32_t>& places);
