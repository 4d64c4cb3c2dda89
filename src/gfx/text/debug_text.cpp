/*
 * Draws a string from a glyph sheet with colour-keyed blits, one cell per byte. It moves one cell
 * width along per byte and starts a new line at a newline or once the column offset reaches the
 * screen width. The formatted variant formats first and hands the text to the same routine.
 */
#include "gfx/text/debug_text.h"

#include <cstdarg>
#include <cstdio>

#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/blit.h"

int DDDrawDebugText(DDSURFACEDATA* lpDst, int x, int y, int nCellWidth, int nCellHeight,
                    DDSURFACEDATA* lpSheet, const char* str) {
    if (!str) return 0;
    if (Screen.lpDTCon) DDBeginSpriteBatch(0);
    int column = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(str); *p; ++p) {
        const int b = *p;
        if (b == '\n') {
            column = 0;
            y += nCellHeight;
            continue;
        }
        // Katakana remap: 0xB1 is row 11 minus 10, giving row 1, column 1. 0xC1 is row 12 minus 4,
        // giving row 8, column 1.
        int row = b >> 4;
        if (b >= 0xA6 && b <= 0xBF)
            row -= 10;
        else if (b >= 0xC0 && b <= 0xDD)
            row -= 4;
        DDBltRect(lpDst, x + column, y, nCellWidth, nCellHeight, lpSheet, nCellWidth * (b & 15),
                  row * nCellHeight, DDBLT_COLORKEY);
        column += nCellWidth;
        // The column counts from x, so the wrap comes after one screen width of text wherever x
        // starts.
        if (column >= Screen.nScreenWidth) {
            column = 0;
            y += nCellHeight;
        }
    }
    return Screen.lpDTCon ? DDEndSpriteBatch() : 0;
}

int DDDrawDebugTextF(DDSURFACEDATA* lpDst, int x, int y, int nCellWidth, int nCellHeight,
                     DDSURFACEDATA* lpSheet, const char* format, ...) {
    if (!format) return 0;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return DDDrawDebugText(lpDst, x, y, nCellWidth, nCellHeight, lpSheet, text);
}
