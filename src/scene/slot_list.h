// Drawing the story slots as the save and load menus list them.
#pragma once

#include "base/checked_vector.h"
#include "data/player/save_slots.h"
#include "gfx/surfaces/surface.h"

// A box of `count` rows of 16 dots at (x, y), 320 dots wide, a separator line under every
// row but the last; the rows show the slots from `first` with their number and, when used,
// their save date. Rows past the last slot stay empty.
void DrawSlotList(DDSURFACEDATA* surface, int x, int y, CheckedVector<SlotSummary>& summaries,
                  int first, int count);
// "YYYY/MM/DD hh:mm" of a used slot; nothing for an unused one.
void DrawSlotDate(const SlotSummary& summary, DDSURFACEDATA* surface, int x, int y);
