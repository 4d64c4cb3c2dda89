/*
 * Keeps glyphs on one cache surface and draws text by blitting its cells. Create sizes the surface
 * and resets every table. Add gives each two-byte code the next free cell and records the code's
 * first cell in a 65536-slot index; single-byte codes address their cell directly. NoteClearValue
 * reads the cleared surface's pixel (0, 0), and MeasureInk, after the glyphs are drawn, stores
 * each cell's box of non-clear pixels. DrawCell blits only that box when ClearIsSkipped holds,
 * first refreshing the Direct3D alpha summary if an add or a measure made it stale.
 */
#include "gfx/text/fast_font.h"

#include <algorithm>

#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface_lock.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"

namespace {

// Raw pixel at (x, y) of a locked surface. m_nPitch is in pixels, so the row offset is multiplied
// back by bytes per pixel. Any depth other than 1 or 2 bytes is read as 32-bit.
std::uint32_t PixelAt(const cSurfaceLock& l, int x, int y) {
    const std::uint8_t* row =
        l.m_lpBits + static_cast<std::ptrdiff_t>(y) * l.m_nPitch * l.m_nBytePerPixel;
    switch (l.m_nBytePerPixel) {
        case 1:
            return row[x];
        case 2:
            return reinterpret_cast<const std::uint16_t*>(row)[x];
        default:
            return reinterpret_cast<const std::uint32_t*>(row)[x];
    }
}

}  // namespace

cFastFont::~cFastFont() {
    DDReleaseSurface(&SD);
}

bool cFastFont::Create(int kind, int cellWidth, int cellHeight, int columns, int rows) {
    nKind = kind;
    nCellWidth = cellWidth;
    nCellHeight = cellHeight;
    nColumns = columns;
    nRows = rows;
    nCapacity = columns * rows;
    list.clear();
    index_.clear();
    ink_.clear();
    clearKnown_ = false;
    nCount = 0;
    // The tables are reset before the sizes are checked, so a rejected Create still leaves an
    // empty cache.
    if (cellWidth <= 0 || cellHeight <= 0 || columns <= 0 || rows <= 0) return false;
    return DDCreateSurface(&SD, cellWidth * columns, cellHeight * rows, 1, 0, 0, nullptr, 0);
}

bool cFastFont::Add(const char* code) {
    if (nCount >= nCapacity) return false;
    Entry e;
    e.szCode[0] = code[0];
    e.szCode[1] = code[1];
    e.nIndex = nCount;
    // Cells fill row by row: with 32 columns of 16x16 cells, entry 33 lands at x 16, y 16.
    e.x = (nCount % nColumns) * nCellWidth;
    e.y = (nCount / nColumns) * nCellHeight;
    list.push_back(e);
    // The index is allocated at the first Add, one slot per 16-bit key, every slot -1.
    if (index_.empty()) index_.assign(std::size_t{1} << 16, -1);
    std::int32_t& first = index_[Key(code)];
    // A code added twice keeps its first cell in the index; the later entry still uses a cell and
    // a list slot.
    if (first < 0) first = nCount;
    // Drawn after the cells were measured: blitted whole.
    if (static_cast<std::size_t>(nCount) < ink_.size()) ink_[nCount] = InkBox{0, 0, -1, -1};
    ++nCount;
    // A new cell changes the texture, so the next draw redoes the alpha summary.
    summaryDue_ = true;
    return true;
}

void cFastFont::NoteClearValue() {
    clearKnown_ = false;
    ink_.clear();
    cSurfaceLock lock;
    if (!lock.Lock(&SD) || !lock.m_lpBits || SD.nWidth <= 0 || SD.nHeight <= 0) return;
    // The top-left pixel stands for the whole clear, so this must run before any glyph is drawn.
    const std::uint32_t value = PixelAt(lock, 0, 0);
    if (Screen.lpDTCon) {
        // Transparent to both the device's alpha blend and the software path's key test.
        plat::IDirect3DTexture9* texture = SD.lpDT ? SD.lpDT->lpTexture : nullptr;
        if (!texture) return;
        const plat::D3DFORMAT format = texture->Pixels().Format();
        // Any format other than these two counts as not transparent, so clearKnown_ stays false
        // and every cell is blitted whole.
        const bool transparent = format == plat::D3DFMT_A8R8G8B8   ? (value >> 24) == 0
                                 : format == plat::D3DFMT_A1R5G5B5 ? (value & 0xA000) == 0
                                                                   : false;
        if (!transparent) return;
    }
    clearValue_ = value;
    clearKnown_ = true;
}

void cFastFont::SummariseAlpha() {
    summaryDue_ = false;
    // The device sorts a texture's rows by the alpha summary of the runs a quad reads, and
    // skips the look once every row is summarised and none holds alpha in between: the
    // cells are drawn far more often than the cache changes, so every row is summarised
    // once rather than the rows of each glyph at every draw.
    plat::IDirect3DTexture9* texture = Screen.lpDTCon && SD.lpDT ? SD.lpDT->lpTexture : nullptr;
    if (!texture) return;
    const plat::SoftSurface& pixels = texture->Pixels();
    int perRow = 0;
    // The call covers every row at once; its return value and perRow are not used here.
    if (pixels.Height() > 0) pixels.AlphaRunRows(0, pixels.Height(), &perRow);
}

void cFastFont::MeasureInk() {
    ink_.clear();
    // Without a transparent clear value nothing can be trimmed, so ink_ stays empty and every cell
    // is drawn whole.
    if (!clearKnown_) return;
    summaryDue_ = true;
    cSurfaceLock lock;
    if (!lock.Lock(&SD) || !lock.m_lpBits) return;
    ink_.assign(static_cast<std::size_t>(nCapacity), InkBox{});
    // Sizes are capped at 0x7FFF so that a box fits the int16 fields.
    const int width = std::min(nCellWidth, 0x7FFF), height = std::min(nCellHeight, 0x7FFF);
    for (int cell = 0; cell < nCapacity; ++cell) {
        const int cx = (cell % nColumns) * nCellWidth, cy = (cell / nColumns) * nCellHeight;
        // The bounds start inverted. A cell with no ink keeps right at -1, so its box stays all
        // zero, which DrawCell treats as nothing to draw.
        int left = width, top = height, right = -1, bottom = -1;
        // Both loops also stop at the surface edge, for a partial last row or column.
        for (int j = 0; j < height && cy + j < SD.nHeight; ++j) {
            for (int i = 0; i < width && cx + i < SD.nWidth; ++i) {
                if (PixelAt(lock, cx + i, cy + j) == clearValue_) continue;
                left = std::min(left, i);
                right = std::max(right, i);
                top = std::min(top, j);
                bottom = std::max(bottom, j);
            }
        }
        // Ink from column 3 to 10 and row 2 to 13 is stored as x 3, y 2, w 8, h 12.
        if (right >= 0)
            ink_[cell] = InkBox{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                static_cast<std::int16_t>(right - left + 1),
                                static_cast<std::int16_t>(bottom - top + 1)};
    }
}

bool cFastFont::ClearIsSkipped(std::uint32_t dwFlags) const {
    if (!clearKnown_) return false;
    if (Screen.lpDTCon) {
        // The default sprite states: the texel's alpha decides, and nothing redirects the
        // copy to other surfaces.
        const DTCONTEXT& con = *Screen.lpDTCon;
        // Only a plain keyed blit qualifies: white diffuse, modulated colour and texture alpha.
        // Any other state could let clear texels change the destination, so the whole cell is
        // drawn.
        return dwFlags == DDBLT_COLORKEY && !con.bVirCopy && con.dwDiffuse == 0xFFFFFFFFu &&
               con.dwColorOp == plat::D3DTOP_MODULATE && con.dwAlphaOp == plat::D3DTOP_SELECTARG1;
    }
    // In DirectDraw the blit must use the source key, and the surface's key must equal the clear
    // value exactly.
    if (!(dwFlags & plat::DDBLTFAST_SRCCOLORKEY) || !SD.lpDS || !SD.lpDS->lpDDSurface) return false;
    plat::DDCOLORKEY key{};
    return plat::SUCCEEDED(SD.lpDS->lpDDSurface->GetColorKey(plat::DDCKEY_SRCBLT, &key)) &&
           key.dwColorSpaceLowValue == clearValue_;
}

int cFastFont::DrawCell(DDSURFACEDATA* lpDst, int x, int y, int cell, int cx, int cy,
                        std::uint32_t dwFlags) {
    if (summaryDue_) SummariseAlpha();
    // Trimming needs a measured cell, where w of -1 marks a cell added after measuring, and flags
    // under which clear pixels change nothing.
    if (cell >= 0 && static_cast<std::size_t>(cell) < ink_.size() && ink_[cell].w >= 0 &&
        ClearIsSkipped(dwFlags)) {
        const InkBox& b = ink_[cell];
        // A cell with no ink returns 1 without a blit.
        if (b.w == 0) return 1;
        // Source and destination are both offset by the box, so the ink lands where a whole-cell
        // blit would have put it.
        return DDBltRect(lpDst, x + b.x, y + b.y, b.w, b.h, &SD, cx + b.x, cy + b.y, dwFlags);
    }
    return DDBltRect(lpDst, x, y, nCellWidth, nCellHeight, &SD, cx, cy, dwFlags);
}

int cFastFont::DrawHalf(DDSURFACEDATA* lpDst, int x, int y, unsigned char code,
                        std::uint32_t dwFlags) {
    // Byte c uses cell c, at column c mod 16 and row c div 16: 0x41 is column 1, row 4.
    return DrawCell(lpDst, x, y, code, (code % 16) * nCellWidth, (code / 16) * nCellHeight,
                    dwFlags);
}

const cFastFont::Entry* cFastFont::Find(const char* code) const {
    if (index_.empty()) return nullptr;
    const std::int32_t n = index_[Key(code)];
    // The index holds the entry's position in list, which is also its cell number.
    return n < 0 ? nullptr : &list[static_cast<std::size_t>(n)];
}

bool cFastFont::DrawFull(DDSURFACEDATA* lpDst, int x, int y, const char* code,
                         std::uint32_t dwFlags) {
    const Entry* e = Find(code);
    if (!e) return false;
    // DrawCell's result is dropped; true only means the code was found.
    DrawCell(lpDst, x, y, e->nIndex, e->x, e->y, dwFlags);
    return true;
}
