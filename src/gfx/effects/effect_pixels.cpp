/*
 * Locks the destination and source of a software effect and records, for each, the bits, the pitch
 * and the size that both its record and its storage reach, so effect loops cannot index past
 * either. A source that resolves to the destination's own surface is not locked a second time; it
 * is read from a copy of the destination's pixels.
 */
#include "gfx/effects/effect_pixels.h"

#include <algorithm>
#include <cstring>

#include "gfx/display/display.h"
#include "platform/device/ddraw.h"

namespace {

// The size both the record and the locked storage reach.
void Measure(const cSurfaceLock& lock, EFFECTPIXELS* out) {
    const DDSURFACEDATA* sd = lock.m_lpSD;
    out->bits = lock.m_lpBits;
    out->pitch = lock.m_nPitch;
    int w = sd->nWidth, h = sd->nHeight;
    if (sd->lpDT) {
        w = std::min(w, sd->nTexWidth);
        h = std::min(h, sd->nTexHeight);
    } else if (sd->lpDS && sd->lpDS->lpDDSurface) {
        plat::DDSURFACEDESC2 desc;
        desc.dwSize = sizeof desc;
        if (plat::SUCCEEDED(sd->lpDS->lpDDSurface->GetSurfaceDesc(&desc))) {
            w = std::min(w, static_cast<int>(desc.dwWidth));
            h = std::min(h, static_cast<int>(desc.dwHeight));
        }
    }
    // Width is also capped by the pitch (in pixels), so a row never runs into the next; negative
    // sizes become 0, giving empty loops.
    out->width = std::max(0, std::min(w, out->pitch));
    out->height = std::max(0, h);
}

// The surface a lock of lpSD takes.
DDSURFACEDATA* Resolved(DDSURFACEDATA* lpSD) {
    // Share-surface and back-buffer redirection apply only with a Direct3D context, so the result
    // matches the surface the destination lock takes.
    if (Screen.lpDTCon) {
        DDGetShareSD(&lpSD);
        D3DRedirectBackBuffer(&lpSD);
    }
    return lpSD;
}

}  // namespace

bool cEffectLocks::Lock(DDSURFACEDATA* lpDst, DDSURFACEDATA* lpSrc) {
    if (!lpDst || !lpSrc) return false;
    if (!m_dst.Lock(lpDst) || !m_dst.m_lpBits) {
        m_dst.Release();
        return false;
    }
    Measure(m_dst, &dst);
    if (Resolved(lpSrc) == m_dst.m_lpSD) {
        // One surface: the source is the picture before any write.
        const std::size_t bytes = static_cast<std::size_t>(dst.pitch) *
                                  static_cast<std::size_t>(dst.height) *
                                  static_cast<std::size_t>(m_dst.m_nBytePerPixel);
        // Example: pitch 640, height 480 at 2 bytes per pixel copies 614,400 bytes. The copy lives
        // in m_copy for as long as these locks do.
        m_copy.assign(dst.bits, dst.bits + bytes);
        src = dst;
        src.bits = m_copy.data();
        return true;
    }
    if (!m_src.Lock(lpSrc) || !m_src.m_lpBits) {
        m_src.Release();
        // The destination is released as well, so a false return leaves nothing locked.
        m_dst.Release();
        return false;
    }
    Measure(m_src, &src);
    return true;
}
