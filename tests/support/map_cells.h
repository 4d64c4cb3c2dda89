// Cells of the running stage's block map written by a test after the map's build: each write
// of what the collision code reads is told to the map, as the block summon does.
#pragma once

#include <cstdint>

#include "stage/collision/block_map.h"
#include "stage/play/stage_state.h"

// The cell at map column and row given the hit type `type`.
inline cBlock& SetCellHitType(std::int32_t column, std::int32_t row, std::int8_t type) {
    const std::int32_t index = Stage.BlockMap.CellIndex(column, row);
    cBlock& cell = Stage.BlockMap.Cell(index);
    cell.nHitType = type;
    Stage.BlockMap.NoteCellChanged(index);
    return cell;
}
