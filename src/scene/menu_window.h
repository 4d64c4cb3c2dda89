// The menus of System texts (pause, continue, map menu, world-map confirmations): one window
// of lines in the 16-dot font on the back buffer. The record lays the menu out; drawing it is
// this layer's.
#pragma once

#include "data/project/system_record.h"

// 1 from the moment start-up has made the fonts until shut-down releases them: a menu drawn
// outside that span draws nothing.
extern int bMenuWindowFont;

// The menu of count texts of the System's vecTexts from first, laid out by
// cEdSystem::LayoutMenu at (x, y), drawn with DrawMenuWindowFont16; nothing when count is not
// positive or while bMenuWindowFont is 0.
void DrawMenu(const cEdSystem& system, int x, int y, int first, int count, int bCursorGap);
