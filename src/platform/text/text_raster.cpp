/*
 * Draws and measures CP932 text one character at a time. NextCharCode cuts the bytes into codes,
 * the face's Find supplies each glyph, and the glyph is placed at the pen plus its left/top
 * offset. Its ink is clipped to the surface (and the optional clip) and written with WritePixel.
 * MeasureText walks the text the same way without drawing, so both return the same advance for the
 * same face and text. Characters with no glyph neither draw nor move the pen.
 */
#include "platform/text/text_raster.h"

#include <algorithm>

namespace plat {

int RasterText(SoftSurface& dst, GlyphFace& face, int x, int y, const char* text, int n,
               std::uint32_t pixel, const RECT* clip) {
    RECT bounds = dst.Bounds();
    // When the clip misses the surface, the rectangle is empty. Every glyph is then skipped below,
    // but the pen still advances.
    if (clip) bounds = IntersectRect(bounds, *clip);
    const int bytes = dst.BytesPerPixel();
    int pen = 0;
    int i = 0;
    while (i < n) {
        int length = 1;
        const std::uint16_t code = NextCharCode(text + i, n - i, &length);
        i += length;
        const Glyph* g = face.Find(code);
        // An undecodable character draws nothing and adds no advance.
        if (!g) continue;
        const int gx = x + pen + g->left;
        const int gy = y + g->top;
        // The pen moves before clipping, so a glyph that is partly or wholly clipped still counts.
        // The returned width never depends on the clip.
        pen += g->advance;
        const int x0 = std::max<int>(gx, bounds.left),
                  x1 = std::min<int>(gx + g->width, bounds.right);
        const int y0 = std::max<int>(gy, bounds.top),
                  y1 = std::min<int>(gy + g->height, bounds.bottom);
        // The glyph lies wholly outside the clipped bounds.
        if (x0 >= x1 || y0 >= y1) continue;
        for (int py = y0; py < y1; ++py) {
            std::uint8_t* row = dst.Row(py);
            // The ink row is counted from the glyph's top. For a glyph at gy=5 with bounds.top=7,
            // drawing starts at ink row 2.
            const std::uint8_t* ink = g->bits.data() + static_cast<std::size_t>(py - gy) * g->width;
            // Ink is read at the column offset px - gx, and the surface is addressed at px times
            // the bytes per pixel.
            for (int px = x0; px < x1; ++px)
                if (ink[px - gx]) WritePixel(row + px * bytes, bytes, pixel);
        }
    }
    return pen;
}

// Runs the same walk as RasterText, so its result equals RasterText's return value for the same
// face and text.
int MeasureText(GlyphFace& face, const char* text, int n) {
    int pen = 0;
    int i = 0;
    while (i < n) {
        int length = 1;
        const std::uint16_t code = NextCharCode(text + i, n - i, &length);
        i += length;
        if (const Glyph* g = face.Find(code)) pen += g->advance;
    }
    return pen;
}

}  // namespace plat
