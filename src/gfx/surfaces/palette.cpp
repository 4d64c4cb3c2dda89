/*
 * Keeps the palette tables and turns palette numbers, RGB triples and the transparent colour into
 * pixel values for the active back end. Direct3D is used when Screen.lpDTCon is set, else
 * DirectDraw through Screen.lpDDCon, at the depth in Screen.nBpp. The 16-bit paths place channels
 * with Screen.PixFmt, whose shifts and maxima DDGetPixelFormat derives from the primary surface's
 * masks. DDSetTransmit sets Screen.dwColorKey, the value CopyBitmap writes for transparent pixels.
 */
#include "gfx/surfaces/palette.h"

#include <algorithm>

#include "base/log.h"
#include "base/message_box.h"
#include "gfx/display/display.h"
#include "platform/device/ddraw.h"

plat::PALETTEENTRY Palette[256];
plat::PALETTEENTRY PaletteOrg[256];

namespace {

// A channel of `max` (31, 63, 1 or 255) widened to 8 bits by repeating its bits.
std::uint32_t ExpandChannel(std::uint32_t v, int max) {
    switch (max) {
        case 31:
            return plat::Expand5(v & 31);
        case 63:
            return plat::Expand6(v & 63);
        case 1:
            return (v & 1) ? 255 : 0;
        default:
            return v & 0xFF;
    }
}

// Scale cuts a 0-255 channel to its field and ScaleBack reverses it: 200 with max 31 gives 24,
// which scales back to 197.
std::uint32_t Scale(std::uint32_t v, int max) {
    return v * static_cast<std::uint32_t>(max) / 255;
}

std::uint32_t ScaleBack(std::uint32_t v, int max) {
    return max > 0 ? v * 255 / static_cast<std::uint32_t>(max) : 0;
}

// A mask of 0xF800 gives 11; an empty mask gives 0.
int LowestBit(std::uint32_t mask) {
    int shift = 0;
    while (shift < 32 && !(mask & (1u << shift))) ++shift;
    return shift == 32 ? 0 : shift;
}

// Palette numbers beyond the table read its last entry.
const plat::PALETTEENTRY& Entry(std::uint32_t n) {
    return Palette[std::min<std::uint32_t>(n, 255)];
}

}  // namespace

void DDSetTransmit(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (Screen.lpDTCon) {
        DTCONTEXT& con = *Screen.lpDTCon;
        // RGBTRIPLE holds blue first, hence the reversed order.
        con.rgbTransmit = plat::RGBTRIPLE{b, g, r};
        ErrorLog(
            "SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = "
            "%d,lpDTCon->rgbTransmit.rgbtBlue = %d",
            r, g, b);
        // At 32 and 16 bits, textures key on 0 (transparent black) and the back buffer is cleared
        // to the opaque transparent colour; other depths store only the triple.
        if (Screen.nBpp == 32) {
            con.dwTransmit = 0;
            con.dwTransmitBack = 0xFF000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
            con.wTransmit_16 = 0;
            con.wTransmitBack_16 = 0;
            Screen.dwColorKey = con.dwTransmit;
        } else if (Screen.nBpp == 16) {
            // The clear colour is an 8-bit colour: the channels are widened, so the back
            // buffer is cleared to the key itself and not to a near-black colour.
            con.dwTransmit = 0;
            // r, g and b are masked to the field widths, not scaled, before widening: 255 stays
            // full, but 200 in a 5-bit field keeps 8.
            con.dwTransmitBack = 0xFF000000u | ExpandChannel(r, Screen.PixFmt.nMaxR) << 16 |
                                 ExpandChannel(g, Screen.PixFmt.nMaxG) << 8 |
                                 ExpandChannel(b, Screen.PixFmt.nMaxB);
            con.wTransmit_16 = 0;
            // The lowest alpha bit is set when nMaxA is odd, as for a 1-bit alpha field.
            con.wTransmitBack_16 =
                static_cast<std::uint16_t>((b & Screen.PixFmt.nMaxB) << Screen.PixFmt.nShiftB |
                                           (g & Screen.PixFmt.nMaxG) << Screen.PixFmt.nShiftG |
                                           (r & Screen.PixFmt.nMaxR) << Screen.PixFmt.nShiftR |
                                           (Screen.PixFmt.nMaxA & 1) << Screen.PixFmt.nShiftA);
            // Textures hold the key as transparent black, as at 32 bits.
            Screen.dwColorKey = con.dwTransmit;
        }
        return;
    }
    if (!Screen.lpDDCon) return;
    if (Screen.nBpp == 32) {
        Screen.dwColorKey = std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
        Screen.lpDDCon->rgbTransmit = plat::RGBTRIPLE{b, g, r};
    } else if (Screen.nBpp == 16) {
        // DirectDraw keys are pixel values. The 16-bit key scales each channel the way
        // CopyBitmap's 16-bit conversion does, so a converted pixel can land on it.
        Screen.dwColorKey = Scale(r, Screen.PixFmt.nMaxR) << Screen.PixFmt.nShiftR |
                            Scale(g, Screen.PixFmt.nMaxG) << Screen.PixFmt.nShiftG |
                            Scale(b, Screen.PixFmt.nMaxB) << Screen.PixFmt.nShiftB;
        // This branch sets only the key and leaves the context's triples as they were.
        ErrorLog("※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！");
        const std::uint32_t kr =
            Screen.PixFmt.nMaxR ? (Screen.dwColorKey >> Screen.PixFmt.nShiftR) & Screen.PixFmt.nMaxR
                                : 0;
        const std::uint32_t kg =
            Screen.PixFmt.nMaxG ? (Screen.dwColorKey >> Screen.PixFmt.nShiftG) & Screen.PixFmt.nMaxG
                                : 0;
        const std::uint32_t kb =
            Screen.PixFmt.nMaxB ? (Screen.dwColorKey >> Screen.PixFmt.nShiftB) & Screen.PixFmt.nMaxB
                                : 0;
        DebugErrorBox("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)",
                      static_cast<int>(Screen.dwColorKey), r, g, b,
                      static_cast<int>(ScaleBack(kr, Screen.PixFmt.nMaxR)),
                      static_cast<int>(ScaleBack(kg, Screen.PixFmt.nMaxG)),
                      static_cast<int>(ScaleBack(kb, Screen.PixFmt.nMaxB)));
    }
}

std::uint32_t PalNumToRGB(std::uint32_t n) {
    if (Screen.lpDTCon) {
        // Direct3D rejects numbers above 255 with a log and 0; DirectDraw clamps them to 255.
        if (n > 255) {
            ErrorLog("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(n));
            return 0;
        }
        if (Screen.nBpp == 8) return n;
        if (Screen.nBpp == 16 || Screen.nBpp == 32) {
            // Entry 0 stands for the transparent colour and returns the texture key.
            if (n == 0) return Screen.lpDTCon->dwTransmit;
            const plat::PALETTEENTRY& e = Palette[n];
            return 0xFF000000u | std::uint32_t{e.peRed} << 16 | std::uint32_t{e.peGreen} << 8 |
                   e.peBlue;
        }
        return 0;
    }
    if (Screen.lpDDCon) {
        const plat::PALETTEENTRY& e = Entry(n);
        switch (Screen.nBpp) {
            case 8:
                return std::min<std::uint32_t>(n, 255);
            case 16:
                // Entry channels are masked to the field widths, not scaled, the same as in
                // DDPalToRGB16.
                return (e.peBlue & Screen.PixFmt.nMaxB) << Screen.PixFmt.nShiftB |
                       (e.peGreen & Screen.PixFmt.nMaxG) << Screen.PixFmt.nShiftG |
                       (e.peRed & Screen.PixFmt.nMaxR) << Screen.PixFmt.nShiftR;
            case 24:
            case 32:
                // Plain RGB with a zero top byte, unlike Direct3D's opaque form.
                return std::uint32_t{e.peRed} << 16 | std::uint32_t{e.peGreen} << 8 | e.peBlue;
            default:
                return 0;
        }
    }
    return 0;
}

std::uint16_t DDPalToRGB16(const std::uint8_t* rgb) {
    if (Screen.lpDTCon) {
        ErrorLog("DDPalToRGB16はDirect3Dでは未対応");
        return 0;
    }
    if (!Screen.lpDDCon || !rgb) return 0;
    return static_cast<std::uint16_t>((rgb[2] & Screen.PixFmt.nMaxB) << Screen.PixFmt.nShiftB |
                                      (rgb[1] & Screen.PixFmt.nMaxG) << Screen.PixFmt.nShiftG |
                                      (rgb[0] & Screen.PixFmt.nMaxR) << Screen.PixFmt.nShiftR);
}

void DDGetPixelFormat(DDPIXFMT* lpFmt) {
    // Only DirectDraw reads a format; a missing surface or failed query leaves lpFmt unchanged,
    // and the alpha fields are not written.
    if (!lpFmt || !Screen.lpDDCon || !Screen.PrimarySD.lpDS || !Screen.PrimarySD.lpDS->lpDDSurface)
        return;
    plat::DDPIXELFORMAT pf;
    if (plat::FAILED(Screen.PrimarySD.lpDS->lpDDSurface->GetPixelFormat(&pf))) return;
    lpFmt->nShiftR = LowestBit(pf.dwRBitMask);
    lpFmt->nShiftG = LowestBit(pf.dwGBitMask);
    lpFmt->nShiftB = LowestBit(pf.dwBBitMask);
    lpFmt->nMaxR = static_cast<int>(pf.dwRBitMask >> lpFmt->nShiftR);
    lpFmt->nMaxG = static_cast<int>(pf.dwGBitMask >> lpFmt->nShiftG);
    lpFmt->nMaxB = static_cast<int>(pf.dwBBitMask >> lpFmt->nShiftB);
}
