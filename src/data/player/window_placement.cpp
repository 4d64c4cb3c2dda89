/*
 * Holds the window placement global, registers its five fields in file order, and keeps a loaded
 * window's top-left corner inside the full-screen client area. Loading goes through a scratch
 * record, so a failed or short read leaves the global as it was.
 */
#include "data/player/window_placement.h"

#include "platform/window/desktop.h"

cWindowPlacement WindowPlacement;

cWindowPlacement::cWindowPlacement() {
    Reset();
}

void cWindowPlacement::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&x, 1, "x");
    AddInt(&y, 1, "y");
    AddInt(&width, 1, "width");
    AddInt(&height, 1, "height");
    AddInt(&maximised, 1, "maximised");
}

void cWindowPlacement::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    const int right = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
    const int bottom = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
    // Only x and y are clamped; width, height and maximised stay as read. For example, with a
    // full-screen width of 1920, an x of -40 becomes 0 and an x of 5000 becomes 1920.
    if (x < 0)
        x = 0;
    else if (x > right)
        x = right;
    if (y < 0)
        y = 0;
    else if (y > bottom)
        y = bottom;
}

void cWindowPlacement::Set(int newX, int newY, int newWidth, int newHeight, int newMaximised) {
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    maximised = newMaximised;
}

bool LoadWindowPlacement() {
    cWindowPlacement read;
    bool stoppedEarly = false;
    // A read that stopped early counts as a failure even when LoadFromFile returned true.
    if (!read.LoadFromFile(kWindowPlacementPath, &stoppedEarly) || stoppedEarly) return false;
    WindowPlacement = read;
    return true;
}

bool SaveWindowPlacement() {
    return WindowPlacement.SaveToFile(kWindowPlacementPath) != 0;
}
