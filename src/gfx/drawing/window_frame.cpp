/*
 * Builds frames from four DDFillRect bands inside one rectangle batch, so under Direct3D they are
 * queued and drawn together when DDEndRectBatch closes it. DDDrawWindow blits the background
 * first, then draws a frame grown by nFrame on every side, so the bands cover only pixels outside
 * the picture.
 */
#include "gfx/drawing/window_frame.h"

#include "gfx/drawing/batch.h"
#include "gfx/drawing/blit.h"
#include "gfx/drawing/fill.h"

int DDDrawFrame(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nThick,
                std::uint32_t dwPalNum) {
    DDBeginRectBatch();
    DDFillRect(lpDstSD, x, y, nWidth, nThick, dwPalNum);
    DDFillRect(lpDstSD, x, y + nHeight - nThick, nWidth, nThick, dwPalNum);
    DDFillRect(lpDstSD, x, y, nThick, nHeight, dwPalNum);
    DDFillRect(lpDstSD, x + nWidth - nThick, y, nThick, nHeight, dwPalNum);
    return DDEndRectBatch();
}

void DDDrawWindow(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight,
                  DDSURFACEDATA* lpBackSD, int nFrame, std::uint32_t dwPalNum) {
    DDBltRect(lpDstSD, x, y, nWidth, nHeight, lpBackSD, 0, 0, 0);
    DDDrawFrame(lpDstSD, x - nFrame, y - nFrame, nWidth + 2 * nFrame, nHeight + 2 * nFrame, nFrame,
                dwPalNum);
}
