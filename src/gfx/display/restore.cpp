/*
 * Rebuilds the display after it is lost. The Direct3D path releases every video-memory object and
 * resets the device with the stored present parameters. It then remakes each listed surface and
 * font in place and redraws the digit strips. The DirectDraw path restores lost surfaces and
 * reloads or flags those whose video memory was wiped. Each path refuses, with a log line, when
 * the other back end is active.
 */
#include "gfx/display/restore.h"

#include <cstring>
#include <iterator>

#include "base/log.h"
#include "gfx/display/display.h"
#include "gfx/surfaces/bitmap.h"
#include "gfx/surfaces/palette.h"
#include "gfx/surfaces/surface.h"
#include "gfx/text/font.h"
#include "gfx/text/font_tables.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"
#include "platform/window/display_window.h"

namespace {

// The pointer is left null, so later checks treat the object as gone and a second call does
// nothing.
template <class T>
void ReleaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// A surface counts as loaded from a file when it has a name and that name is not "E"; only those
// are read again, and the rest are remade blank.
bool FromFile(const DDSURFACEDATA& sd) {
    return sd.szFileName[0] != '\0' && std::strcmp(sd.szFileName, "E") != 0;
}

plat::IDirectDrawSurface7* DirectDrawSurface(DDSURFACEDATA& sd) {
    return sd.lpDS ? sd.lpDS->lpDDSurface : nullptr;
}

// A missing surface is never reported lost, so callers simply skip it.
bool Lost(plat::IDirectDrawSurface7* s) {
    return s && s->IsLost() == plat::DDERR_SURFACELOST;
}

}  // namespace

int DDRestoreSurface() {
    if (!Screen.lpDTCon) {
        ErrorLog("DDではDDRestoreSurfaceは未対応");
        return 1;
    }
    if (!Screen.lpDevice) return 0;
    ErrorLog("Restore In");
    // Video memory goes with the device; system-memory textures, the system-memory twins of
    // the render targets and the vertex buffers stay.
    for (DDSURFACEDATA* sd : SDList) {
        if (!sd->lpDT || sd->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM) continue;
        ReleaseInterface(sd->lpDT->lpTexture);
        ReleaseInterface(sd->lpDT->lpSurface);
    }
    // Fonts drop their device objects before the reset; each failed call is logged and the walk
    // goes on.
    for (std::size_t i = 0; i < FontList.size(); ++i) {
        ErrorLog("Font i = %d", static_cast<int>(i));
        Font* font = FontList[i];
        for (plat::HRESULT hr : {font->lpFont ? font->lpFont->OnLostDevice() : plat::D3D_OK,
                                 font->lpSprite ? font->lpSprite->OnLostDevice() : plat::D3D_OK})
            if (plat::FAILED(hr)) ErrorLog("lpFont->OnLostDevice hr = %d", static_cast<int>(hr));
    }
    // This pointer is the device's own back buffer, so it is dropped before the reset and fetched
    // again after it.
    if (Screen.BackBuffer.lpDT) ReleaseInterface(Screen.BackBuffer.lpDT->lpSurface);
    // Reset is only tried once the device reports it can be reset. While the device is still lost
    // this returns 0, and the releases above do nothing on the next try because the pointers are
    // already null.
    if (Screen.lpDevice->TestCooperativeLevel() != plat::D3DERR_DEVICENOTRESET) {
        ErrorLog("復旧失敗…リセット可能な状態ではありません…");
        return 0;
    }
    if (plat::FAILED(Screen.lpDevice->Reset(&Screen.lpDTCon->d3dpp))) return 0;
    // The reset ended any scene the device had begun.
    Screen.lpDTCon->bInScene = 0;
    // A reset puts the device's render and stage states back to their defaults, so the program's
    // own states are set again.
    D3DSetDefaultStates();
    if (Screen.BackBuffer.lpDT)
        Screen.lpDevice->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO,
                                       &Screen.BackBuffer.lpDT->lpSurface);
    // Making a mirrored sheet again lists and unlists a temporary copy: only the surfaces
    // listed now are walked.
    const std::size_t count = SDList.size();
    auto it = SDList.begin();
    for (std::size_t i = 0; i < count && it != SDList.end(); ++i, ++it) {
        DDSURFACEDATA* sd = *it;
        ErrorLog("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)",
                 static_cast<int>(i), sd->szSurfaceType, sd->szFileName, sd->nWidth, sd->nHeight);
        if (!sd->lpDT) continue;
        const int key = sd->lpDT->bColorKey, type = sd->lpDT->nMemoryType;
        // File surfaces are reloaded with their stored colour key, memory kinds, shared surface
        // and mirror sizes. Blank ones are made at their old size and marked lost so that their
        // owners draw them again.
        if (FromFile(*sd)) {
            if (DDCreateSurfaceFromFile(sd, sd->szFileName, key, Screen.nBpp, sd->nDDMemory, type,
                                        sd->lpShareSD, nullptr, sd->nMirrorWidth, sd->nMirrorHeight,
                                        1) != 0)
                ErrorLog("Err");
        } else {
            if (!DDCreateSurface(sd, sd->nWidth, sd->nHeight, key, sd->nDDMemory, type,
                                 sd->lpShareSD, 1))
                ErrorLog("Err");
            sd->bLost = 1;
        }
    }
    for (Font* font : FontList) font->Restore();
    // The digit strips came back blank; their fonts can draw again now.
    for (int i = 0; i < kFontCount; ++i) {
        if (!NumberSD[i].bLost || !NumberSD[i].lpDT) continue;
        RenderDigits(&NumberSD[i], Fonts[i]);
        NumberSD[i].bLost = 0;
    }
    // In full screen the window is shown again once the device is back.
    if (!Screen.bWindowMode) plat::ShowWindow(Screen.hWnd, plat::SW_SHOWNORMAL);
    ErrorLog("Restore Out");
    return 1;
}

bool DDRestore() {
    if (Screen.lpDTCon) {
        ErrorLog("D3DではDDRestoreは未対応");
        return true;
    }
    if (!Screen.lpDDCon) return true;
    plat::IDirectDrawSurface7* primary = DirectDrawSurface(Screen.PrimarySD);
    // When the primary is not lost, or there is none, nothing else is restored this frame.
    if (!Lost(primary)) return true;
    primary->Restore();
    if (plat::IDirectDrawSurface7* back = DirectDrawSurface(Screen.BackBuffer); Lost(back))
        back->Restore();
    for (int i = 0; Screen.lpStdSD && i < Screen.nSurfaceDef; ++i) {
        DDSURFACEDATA& sd = Screen.lpStdSD[i];
        plat::IDirectDrawSurface7* s = DirectDrawSurface(sd);
        if (!Lost(s)) continue;
        s->Restore();
        // System memory keeps its pixels.
        if (sd.nDDMemory != 0) continue;
        // Video memory lost its pixels: file surfaces are read again, and the others are flagged
        // for their owners to redraw.
        if (FromFile(sd))
            DDReloadSurface(&sd, Screen.nBpp);
        else
            sd.bLost = 1;
    }
    // The fades' copy of the screen lies in system memory: it keeps its pixels, but a lost
    // surface refuses every lock until it is restored.
    if (plat::IDirectDrawSurface7* fade = DirectDrawSurface(Screen.FadeSD); Lost(fade))
        fade->Restore();
    // An 8-bit display gets back the palette as it was loaded.
    if (Screen.nBpp == 8 && Screen.lpDDPalette)
        Screen.lpDDPalette->SetEntries(0, 0, 256, PaletteOrg);
    for (Font* font : FontList) font->Restore();
    return true;
}
