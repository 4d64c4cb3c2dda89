#include "scene/menu_window.h"

#include <string>

#include "gfx/text/font_tables.h"

int bMenuWindowFont = 0;

void DrawMenu(const cEdSystem& system, int x, int y, int first, int count, int bCursorGap) {
    // Kept per thread between frames (the pause thread draws menus too), so a menu drawn
    // every frame allocates nothing once its text has been built once.
    thread_local std::string text;
    cEdSystem::MenuWindow window;
    if (!system.LayoutMenu(x, y, first, count, bCursorGap, window, text)) return;
    if (bMenuWindowFont != 0)
        DrawMenuWindowFont16(window.x, window.y, window.nWidth, window.nHeight, text.c_str());
}
