/*
 * Locks a surface's pixels for the CPU in whichever back end is open and undoes the lock in
 * Release. Lock fills the guard with the bits pointer, the pitch in pixels and the bytes per
 * pixel. With Screen.lpDTCon set, a render target other than the back buffer is read into its
 * system-memory surface and that copy is locked; any other texture locks its own surface. Release
 * unlocks the surface Lock recorded and, for a render target, uploads the system copy back into
 * the texture. Without Direct3D, DDLock and the DirectDraw Unlock do the work.
 */
#include "gfx/surfaces/surface_lock.h"

#include "base/log.h"
#include "base/message_box.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fill.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"

bool cSurfaceLock::Lock(DDSURFACEDATA* lpSD) {
    if (Screen.lpDTCon) {
        // Both calls take lpSD by address and may replace it, so the guard records the final
        // surface and Release works on the one that was actually locked.
        DDGetShareSD(&lpSD);
        D3DRedirectBackBuffer(&lpSD);
        m_lpSD = lpSD;
        m_nBpp = Screen.nBpp;
        // Bytes per pixel come from the display depth: 32 bpp gives 4 and 16 gives 2. A depth
        // under 8 gives 0, and the lock is refused.
        m_nBytePerPixel = Screen.nBpp / 8;
        m_lpBits = nullptr;
        if (!lpSD || !lpSD->lpDT || m_nBytePerPixel <= 0) return false;
        DDTEXTUREDATA& dt = *lpSD->lpDT;
        plat::D3DLOCKED_RECT locked;
        // A render target that isn't the back buffer is read back with GetRenderTargetData, and
        // its system-memory copy is locked instead of the texture.
        if (dt.bRenderTarget && lpSD != &Screen.BackBuffer) {
            if (!dt.lpSurface || !dt.lpSystemSurface || !Screen.lpDevice ||
                plat::FAILED(
                    Screen.lpDevice->GetRenderTargetData(dt.lpSurface, dt.lpSystemSurface))) {
                ErrorLog(
                    "FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->"
                    "lpSystemSurface) )");
                return false;
            }
            if (plat::FAILED(dt.lpSystemSurface->LockRect(&locked, nullptr, 0))) {
                ErrorLog("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
                return false;
            }
        } else {
            if (!dt.lpSurface) return false;
            if (plat::FAILED(dt.lpSurface->LockRect(&locked, nullptr, 0))) {
                DebugErrorBox("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
                return false;
            }
        }
        m_lpBits = static_cast<std::uint8_t*>(locked.pBits);
        // Pitch is turned from bytes into pixels: a 2560-byte row at 4 bytes per pixel gives
        // m_nPitch 640.
        m_nPitch = locked.Pitch / m_nBytePerPixel;
        return true;
    }
    m_lpSD = lpSD;
    m_nBpp = Screen.nBpp;
    m_nBytePerPixel = Screen.nBpp / 8;
    m_lpBits = nullptr;
    if (m_nBytePerPixel <= 0) return false;
    plat::DDSURFACEDESC2 desc;
    // DDLock fills m_lpBits and the description, whose lPitch is in bytes.
    if (!DDLock(lpSD, &desc, &m_lpBits, Screen.nBpp)) return false;
    m_nPitch = desc.lPitch / m_nBytePerPixel;
    return true;
}

void cSurfaceLock::Release() {
    // The members are cleared before any unlock, so the early returns below still leave the guard
    // released.
    DDSURFACEDATA* sd = m_lpSD;
    if (!sd) return;
    m_lpSD = nullptr;
    m_lpBits = nullptr;
    if (sd->lpDT) {
        DDTEXTUREDATA& dt = *sd->lpDT;
        // Lock never takes the render-target path for the back buffer, so only its own surface is
        // unlocked here.
        if (sd == &Screen.BackBuffer) {
            if (!dt.lpSurface || plat::FAILED(dt.lpSurface->UnlockRect()))
                ErrorLog("Back :: D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
        } else if (dt.bRenderTarget) {
            if (!dt.lpSystemSurface || plat::FAILED(dt.lpSystemSurface->UnlockRect())) {
                ErrorLog("D3D_OK != m_lpSD->lpDT->lpSystemSurface->UnlockRect();");
                // A system copy that could not be unlocked is not uploaded.
                return;
            }
            // The edited pixels go back into the texture.
            if (!Screen.lpDevice || !dt.lpSurface ||
                plat::FAILED(Screen.lpDevice->UpdateSurface(dt.lpSystemSurface, nullptr,
                                                            dt.lpSurface, nullptr)))
                DebugErrorBox(
                    "FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, "
                    "m_lpSD->lpDT->lpSurface, NULL)");
        } else if (!dt.lpSurface || plat::FAILED(dt.lpSurface->UnlockRect())) {
            ErrorLog("D3D_OK != m_lpSD->lpDT->lpSurface->UnlockRect();");
        }
    } else if (sd->lpDS && sd->lpDS->lpDDSurface) {
        // The DirectDraw surface is unlocked whole with a null rectangle, and the result is
        // ignored.
        sd->lpDS->lpDDSurface->Unlock(nullptr);
    }
}

int IsFullScreenBackBuffer(DDSURFACEDATA* lpSD) {
    return lpSD == &Screen.BackBuffer && !Screen.bWindowMode ? 1 : 0;
}
