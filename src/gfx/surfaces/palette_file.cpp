/*
 * Reads the palette and the transparent colour out of image files. DDLoadPaletteFromFile copies an
 * 8-bit image's colour table into the caller's array and hands it to the DirectDraw palette in
 * 8-bit mode. In the 16, 24 and 32-bit modes it lets DDSetPalette_UnPal rebuild the array from a
 * surface decoded from the same file. DDSetTransmit loads the file as a system-memory surface and
 * reads its first pixel under a lock. It then writes that value into Screen.dwColorKey and into
 * the Direct3D or DirectDraw context, in the form the current depth needs.
 */
#include "gfx/surfaces/palette_file.h"

#include "base/log.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fade.h"
#include "gfx/surfaces/palette.h"
#include "gfx/surfaces/surface.h"
#include "gfx/surfaces/surface_lock.h"
#include "platform/device/ddraw.h"
#include "platform/device/image_decoder.h"

bool DDLoadPaletteFromFile(plat::PALETTEENTRY* lpPalette, const char* szFileName, int) {
    if (!lpPalette || !szFileName) return false;
    plat::DecodedImage image;
    if (!plat::LoadImageFile(szFileName, true, image, nullptr)) return false;
    const bool table = image.bitCount == 8;
    // The loop runs only for an image with an 8-bit colour table, and only under Direct3D or an
    // 8-bit display. Otherwise this step leaves the caller's array as it was. Table entries are
    // read as 0x00RRGGBB.
    for (int i = 0; table && (Screen.lpDTCon || Screen.nBpp == 8) && i < 256; ++i) {
        const std::uint32_t c = image.palette[i];
        // Direct3D entries keep 255 in the flags byte. On the DirectDraw side, for example, i = 9
        // gets PC_EXPLICIT and i = 10 gets PC_RESERVED.
        std::uint8_t flags = 255;
        // The 8-bit display leaves the system's twenty entries at both ends to the system.
        if (!Screen.lpDTCon) flags = (i < 10 || i >= 246) ? plat::PC_EXPLICIT : plat::PC_RESERVED;
        // For c = 0x00FF8040 the entry is red 0xFF, green 0x80, blue 0x40.
        lpPalette[i] = plat::PALETTEENTRY{static_cast<std::uint8_t>(c >> 16),
                                          static_cast<std::uint8_t>(c >> 8),
                                          static_cast<std::uint8_t>(c), flags};
    }
    // Only the 8-bit DirectDraw display has a device palette to update, and all 256 entries are
    // sent starting at index 0.
    if (!Screen.lpDTCon && Screen.nBpp == 8 && Screen.lpDDPalette)
        Screen.lpDDPalette->SetEntries(0, 0, 256, lpPalette);
    if (Screen.nBpp == 16 || Screen.nBpp == 24 || Screen.nBpp == 32) {
        // The direct-colour modes read the palette from the image's pixels, in the units
        // the back end keeps its palette in.
        DDSURFACEDATA image16;
        // The decode depth follows the display depth, so the pixels arrive in the units
        // DDSetPalette_UnPal works in. A failed load skips that step, but the function still
        // returns true.
        if (DDCreateSurfaceFromFile(&image16, szFileName, 0, Screen.nBpp, 1, DTMEMORYTYPE_SYSTEM,
                                    nullptr, nullptr, 0, 0, 0) == 0)
            DDSetPalette_UnPal(lpPalette, &image16);
        // Released whether or not the create succeeded, so any attachment DDCreateSurfaceFromFile
        // allocated is given back.
        DDReleaseSurface(&image16);
    }
    return true;
}

int DDSetTransmit(const char* szFileName) {
    // A null name is passed on as the empty string and is never dereferenced.
    const char* name = szFileName ? szFileName : "";
    DDSURFACEDATA image;
    const int loaded = DDCreateSurfaceFromFile(&image, name, 0, Screen.nBpp, 1, DTMEMORYTYPE_SYSTEM,
                                               nullptr, nullptr, 0, 0, 0);
    // Only the codes DDCheckResult counts as errors (4, 8, 9) stop here. Other non-zero results,
    // such as a mirror failure, still go on to read the pixel.
    if (!DDCheckResult(loaded)) {
        ErrorLog("%s 作成失敗！", name);
        DDReleaseSurface(&image);
        return 0;
    }
    // An 8-bit image also names, in its first table entry, the colour of the image files
    // that becomes transparent at 16 bits.
    plat::DecodedImage header;
    // The file is decoded a second time just for its header. Only an 8-bit image supplies
    // tableKey; for any other image entry0 stays 0 and tableKey is never stored.
    const bool indexed8 = plat::LoadImageFile(name, true, header, nullptr) && header.bitCount == 8;
    const std::uint32_t entry0 = indexed8 ? header.palette[0] : 0;
    // RGBTRIPLE runs blue, green, red, so blue comes from the low byte and red from bits 16-23,
    // matching the 0x00RRGGBB table layout.
    const plat::RGBTRIPLE tableKey{static_cast<std::uint8_t>(entry0),
                                   static_cast<std::uint8_t>(entry0 >> 8),
                                   static_cast<std::uint8_t>(entry0 >> 16)};
    std::uint32_t pixel = 0;
    {
        // The lock lives in its own scope so it is released before the surface is. The
        // early-return path releases it by hand for the same reason.
        cSurfaceLock lock;
        if (!lock.Lock(&image) || !lock.m_lpBits) {
            ErrorLog("Lock 失敗！");
            lock.Release();
            DDReleaseSurface(&image);
            return 0;
        }
        // The raw device value of the top-left pixel, m_nBytePerPixel bytes wide.
        pixel = plat::ReadPixel(lock.m_lpBits, lock.m_nBytePerPixel);
    }
    DDReleaseSurface(&image);
    const DDPIXFMT& f = Screen.PixFmt;
    // At 16 bits the channels are split out with the primary format's shifts and masks: with red
    // shift 11 and max 31, pixel 0xF800 gives red 31. At 32 bits the pixel is read as 0x00RRGGBB.
    // Other depths change nothing but still return 1.
    if (Screen.lpDTCon) {
        if (Screen.nBpp == 16) {
            Screen.dwColorKey = pixel;
            if (indexed8) Screen.lpDTCon->rgbTransmit16 = tableKey;
            DDSetTransmit(static_cast<std::uint8_t>((pixel >> f.nShiftR) & f.nMaxR),
                          static_cast<std::uint8_t>((pixel >> f.nShiftG) & f.nMaxG),
                          static_cast<std::uint8_t>((pixel >> f.nShiftB) & f.nMaxB));
            ErrorLog("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)",
                     Screen.lpDTCon->wTransmit_16);
        } else if (Screen.nBpp == 32) {
            DDSetTransmit(static_cast<std::uint8_t>(pixel >> 16),
                          static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel));
        }
    } else if (Screen.lpDDCon) {
        // DirectDraw keeps the raw pixel as the colour key at 8 and 16 bits. At 32 bits it also
        // keeps the split colour, with blue taken from the low byte.
        if (Screen.nBpp == 8 || Screen.nBpp == 16) {
            Screen.dwColorKey = pixel;
            if (Screen.nBpp == 16 && indexed8) Screen.lpDDCon->rgbTransmit16 = tableKey;
        } else if (Screen.nBpp == 32) {
            Screen.dwColorKey = pixel;
            Screen.lpDDCon->rgbTransmit = plat::RGBTRIPLE{static_cast<std::uint8_t>(pixel),
                                                          static_cast<std::uint8_t>(pixel >> 8),
                                                          static_cast<std::uint8_t>(pixel >> 16)};
        }
    }
    return 1;
}
