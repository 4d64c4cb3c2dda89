/*
 * Holds the program's one half-mix table and, under DirectDraw only, fills it with one raw read of
 * up to 65536 bytes.
 */
#include "gfx/surfaces/hbt_table.h"

#include <cstdio>

#include "gfx/display/display.h"
#include "platform/os/host_path.h"

std::uint8_t HbtTable[65536];

bool DDLoadHbtTable(std::uint8_t* lpTable, const char* szFileName) {
    if (Screen.lpDTCon) return true;
    if (!lpTable || !szFileName) return false;
    std::FILE* f = plat::FileOpen(szFileName, "rb");
    if (!f) return false;
    std::fread(lpTable, 1, 65536, f);
    std::fclose(f);
    return true;
}
