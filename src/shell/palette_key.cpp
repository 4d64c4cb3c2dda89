/*
 * Loads the 256-entry palette from the first surface definition's file and keeps an unchanged copy
 * in PaletteOrg. It then sets the transparent key according to the colour mode and display depth.
 * It returns false only when the palette or the file-based key cannot be loaded.
 */
#include "shell/palette_key.h"

#include "base/log.h"
#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/surfaces/palette.h"
#include "gfx/surfaces/palette_file.h"
#include "gfx/surfaces/surface_tables.h"
#include "shell/startup.h"

bool LoadPaletteAndKey() {
    // With neither a Direct3D context nor a DirectDraw palette there is nothing to load, and the
    // call counts as success.
    if (!Screen.lpDTCon && !Screen.lpDDPalette) return true;
    const char* file = SurfaceDef[0].szFileName;
    if (!DDLoadPaletteFromFile(Palette, file, bWindowed)) {
        ReportLogErr("DDLoadPaletteFromFile失敗");
        return false;
    }
    for (int i = 0; i < 256; ++i) PaletteOrg[i] = Palette[i];
    // The key comes from the file in colour mode 0 at any depth and at 16 bits in any mode.
    if (EdSystem.nColourMode == 0 || Screen.nBpp == 16) {
        if (!DDSetTransmit(file)) {
            ReportLogErr("DDSetTransmit失敗");
            return false;
        }
    }
    if (EdSystem.nColourMode != 0) {
        if (Screen.nBpp == 16) {
            // The images are read in the file's colours: the fixed colour is the one that
            // loads as transparent, while the pixel key stays the palette bitmap's.
            const plat::RGBTRIPLE key{EdSystem.rgbTransparentB, EdSystem.rgbTransparentG,
                                      EdSystem.rgbTransparentR};
            if (Screen.lpDTCon)
                Screen.lpDTCon->rgbTransmit16 = key;
            else if (Screen.lpDDCon)
                Screen.lpDDCon->rgbTransmit16 = key;
        } else {
            // At other depths outside mode 0, the key is the stored colour, and the result of this
            // call is not checked.
            DDSetTransmit(EdSystem.rgbTransparentR, EdSystem.rgbTransparentG,
                          EdSystem.rgbTransparentB);
        }
    }
    ErrorLog("1");
    return true;
}
