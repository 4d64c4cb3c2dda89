// A glyph cache: a surface of pre-rendered cells from which text is drawn by blits. The
// single-byte cache holds code c at cell (c mod 16, c div 16); the double-byte cache fills
// its cells in order as characters are added, entry n at cell (n mod columns, n div columns).
//
// Text is drawn from the cells keyed, so the transparent pixels around a glyph change
// nothing: once the cells are drawn, the cache measures the box of each cell's ink and a
// keyed blit copies that box alone (nothing for a cell without ink), the same pixels at a
// fraction of the work.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/surfaces/surface.h"

class cFastFont {
public:
    struct Entry {
        char szCode[3] = {};
        int nIndex = 0;
        int x = 0;
        int y = 0;
    };

    cFastFont() = default;
    cFastFont(const cFastFont&) = delete;
    cFastFont& operator=(const cFastFont&) = delete;
    // The surface goes first, then the entries.
    ~cFastFont();

    // The cache surface of columns x rows cells: colour-keyed, video memory, memory type 0
    // (a render target in Direct3D, so glyphs can be added during play). False when the
    // surface cannot be made.
    bool Create(int kind, int cellWidth, int cellHeight, int columns, int rows);
    // False when the cache is full.
    bool Add(const char* code);
    int DrawHalf(DDSURFACEDATA* lpDst, int x, int y, unsigned char code, std::uint32_t dwFlags);
    // The first entry of the two-byte code; false when the code has none.
    bool DrawFull(DDSURFACEDATA* lpDst, int x, int y, const char* code, std::uint32_t dwFlags);
    // The entry of a code, null when none.
    const Entry* Find(const char* code) const;

    // Before the cells are drawn into a cleared surface: reads the value the clear left. Then,
    // once they are drawn, the ink box of every cell. A cell drawn later (Add), or any cell
    // when the surface cannot be read or its clear value is not transparent, is blitted
    // whole.
    void NoteClearValue();
    void MeasureInk();

    int nKind = 0;
    int nCellWidth = 0;
    int nCellHeight = 0;
    int nColumns = 0;
    int nRows = 0;
    int nCapacity = 0;
    DDSURFACEDATA SD;
    std::vector<Entry> list;
    int nCount = 0;

private:
    // A cell's ink, relative to its top-left corner; w == 0: none.
    struct InkBox {
        std::int16_t x = 0, y = 0, w = 0, h = 0;
    };
    // The keyed blit of cell (cx, cy)'s box, or of the whole cell when it has none measured.
    int DrawCell(DDSURFACEDATA* lpDst, int x, int y, int cell, int cx, int cy,
                 std::uint32_t dwFlags);
    // In Direct3D: the device's alpha summary of the whole surface made current, at the first
    // draw after the cells were measured or a cell was added.
    void SummariseAlpha();
    // True when a blit with these flags in the back end's present state leaves the
    // destination as it is wherever a cell holds the clear value.
    bool ClearIsSkipped(std::uint32_t dwFlags) const;

    static std::uint16_t Key(const char* code) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(code[0]) << 8 |
                                          static_cast<unsigned char>(code[1]));
    }
    // The first entry of each code, so that drawing does not walk the list.
    // A table over every two-byte code (made at the first entry), -1 where none: a look-up
    // a glyph, so one load rather than a hash.
    std::vector<std::int32_t> index_;
    std::vector<InkBox> ink_;  // per cell once measured, else empty
    std::uint32_t clearValue_ = 0;
    bool clearKnown_ = false;
    bool summaryDue_ = false;
};
