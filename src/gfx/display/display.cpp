// The display: opening either back end on the software device, closing it, presenting, and
// the dialog mode of a full-screen display.
#include "gfx/display/display.h"

#include <cstring>
#include <new>

#include "base/globals.h"
#include "base/log.h"
#include "base/message_box.h"
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/palette.h"
#include "gfx/timing/frame_timing.h"
#include "platform/device/d3d9.h"
#include "platform/device/ddraw.h"
#include "platform/os/clock.h"
#include "platform/ui/message_box.h"
#include "platform/window/display_window.h"

// Opens, runs and closes a display on one of two back ends, Direct3D 9 or DirectDraw, with all
// state kept in the global Screen. DDInit stores the caller's settings in Screen, then builds
// either a Direct3D device with its back-buffer records or a DirectDraw full-screen or windowed
// surface set, and on success routes message boxes through DisplayBox. Each frame is meant to run
// D3DBeginScene, drawing, then D3DPresentFrame, which closes the scene before presenting. DDUnInit
// tears down whichever objects exist, and DDSetDialogMode lets a full-screen display show an
// ordinary window box.
std::atomic<int> bDDInit{0};
// Set once a DDInit call has succeeded and never cleared in this file; DDInit reads it to decide
// whether an earlier DirectDraw display must be released first.
std::uint8_t bDDInitOnce = 0;
DisplayState Screen;

namespace {

// Releases a COM-style interface and nulls the pointer, so a second call on the same pointer does
// nothing.
template <class T>
void ReleaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Copies the label with truncation and always terminates it: a field of 8 bytes would keep at most
// 7 characters.
void SetType(DDSURFACEDATA& sd, const char* type) {
    std::strncpy(sd.szSurfaceType, type, sizeof sd.szSurfaceType - 1);
    sd.szSurfaceType[sizeof sd.szSurfaceType - 1] = '\0';
}

// Hides the cursor for a full-screen display (its count below 0).
void HideCursor() {
    // Bounded, though each call lowers the count by one.
    for (int i = 0; i < 1000 && plat::ShowCursor(false) >= 0; ++i) {
    }
}

// Raises the display count until it is 0 or more, so the cursor is visible; the 1000 bound stops
// the loop if the count never rises.
void ShowCursorAgain() {
    for (int i = 0; i < 1000 && plat::ShowCursor(true) < 0; ++i) {
    }
}

// Names the back-buffer format for the log; any format other than the first two, A1R5G5B5
// included, is reported as A1R5G5B5.
const char* FormatName(plat::D3DFORMAT f) {
    switch (f) {
        case plat::D3DFMT_X8R8G8B8:
            return "X8R8G8B8";
        case plat::D3DFMT_R5G6B5:
            return "R5G6B5";
        default:
            return "A1R5G5B5";
    }
}

}  // namespace

// Reads the leading decimal digits of the driver's version text: "9.0c" gives 9, "12" gives 12.
// Empty, null or non-digit text, or a value of 0, gives 99999, which passes the version-9 check in
// CreateDirect3D. The value < 100000 bound stops the loop before the int can overflow.
int GetDirectXVersion() {
    const char* text = plat::DisplayDriverDdiVersion();
    int value = 0;
    bool digits = false;
    for (const char* p = text; p && *p >= '0' && *p <= '9' && value < 100000; ++p) {
        value = value * 10 + (*p - '0');
        digits = true;
    }
    return (!digits || value == 0) ? 99999 : value;
}

// Each argument is stored in Screen before anything else, because both back ends read their
// settings from there rather than from their parameters. Returns false on any set-up failure;
// bDDInit, bDDInitOnce and the box hook change only on success.
bool DDInit(int bDirect3D_, plat::HWND hWnd_, int nWidth, int nHeight, int nBpp_, int bVSync_,
            int bWindowMode_, int nBackBufferMode_, int nRefreshRate_, int bSetRefreshRate_,
            DDSURFACEDATA* lpStdSD_, DDSURFACEDEF* lpSurfaceDef_, int nSurfaceDef_) {
    Screen.bDirect3D = bDirect3D_;
    Screen.hWnd = hWnd_;
    Screen.nScreenWidth = nWidth;
    Screen.nScreenHeight = nHeight;
    Screen.nBpp = nBpp_;
    Screen.bVSync = bVSync_;
    Screen.bWindowMode = bWindowMode_;
    Screen.nBackBufferMode = nBackBufferMode_;
    Screen.nRefreshRate = nRefreshRate_;
    Screen.bSetRefreshRate = bSetRefreshRate_;
    Screen.lpStdSD = lpStdSD_;
    Screen.lpSurfaceDef = lpSurfaceDef_;
    Screen.nSurfaceDef = nSurfaceDef_;
    ReportLog("VSync : %d", Screen.bVSync);

    if (Screen.bDirect3D) {
        if (!D3DInitDevice(Screen.hWnd, nWidth, nHeight)) return false;
    } else {
        // A display opened before is released first, and only then is the new context
        // made: releasing deletes the context, and the set-up below fills it.
        int result = 0;
        // A bWindowMode other than 0 or 1 creates no DirectDraw display; result stays 0 and
        // DDLogInitError treats it as success.
        if (Screen.bWindowMode == 0) {
            if (bDDInitOnce) DDRelease();
        } else if (Screen.bWindowMode == 1) {
            if (Screen.lpDD) Screen.lpDD->RestoreDisplayMode();
            if (bDDInitOnce) DDUnInit();
        }
        delete Screen.lpDDCon;
        Screen.lpDDCon = new (std::nothrow) DDCONTEXT;
        if (!Screen.lpDDCon) return false;
        if (Screen.bWindowMode == 0) {
            // Full screen needs a topmost borderless popup window before the exclusive mode is
            // taken.
            plat::SetWindowLong(Screen.hWnd, plat::GWL_EXSTYLE, plat::WS_EX_TOPMOST);
            plat::SetWindowLong(Screen.hWnd, plat::GWL_STYLE, plat::WS_POPUP);
            result =
                DDInitFullScreen(Screen.hWnd, nWidth, nHeight, Screen.nBpp, Screen.nBackBufferMode);
        } else if (Screen.bWindowMode == 1) {
            result = DDInitWindow(Screen.hWnd);
        }
        // A code outside DDLogInitError's list counts as success and logs nothing, which is how
        // the 0 returned by both set-up functions on success gets through.
        if (!DDLogInitError(result)) return false;
    }
    bDDInit = 1;
    bDDInitOnce = 1;
    // From here on, boxes shown through DisplayMessageBox go to DisplayBox, which can switch a
    // full-screen display to its dialog mode.
    DisplayMessageBox = DisplayBox;
    return true;
}

// No culling, no depth test, blending by source alpha over the inverse of source alpha, colour
// taken from the vertex diffuse, and wrapping point sampling on samplers 0 and 1. Does nothing
// without a device.
void D3DSetDefaultStates() {
    if (!Screen.lpDevice) return;
    Screen.lpDevice->SetRenderState(plat::D3DRS_CULLMODE, plat::D3DCULL_NONE);
    Screen.lpDevice->SetRenderState(plat::D3DRS_ZENABLE, 0);
    Screen.lpDevice->SetRenderState(plat::D3DRS_ALPHABLENDENABLE, 1);
    Screen.lpDevice->SetRenderState(plat::D3DRS_SRCBLEND, plat::D3DBLEND_SRCALPHA);
    Screen.lpDevice->SetRenderState(plat::D3DRS_DESTBLEND, plat::D3DBLEND_INVSRCALPHA);
    Screen.lpDevice->SetRenderState(plat::D3DRS_DIFFUSEMATERIALSOURCE, plat::D3DMCS_COLOR1);
    Screen.lpDevice->SetRenderState(plat::D3DRS_COLORVERTEX, 1);
    for (plat::DWORD sampler = 0; sampler < 2; ++sampler) {
        Screen.lpDevice->SetSamplerState(sampler, plat::D3DSAMP_ADDRESSU, plat::D3DTADDRESS_WRAP);
        Screen.lpDevice->SetSamplerState(sampler, plat::D3DSAMP_ADDRESSV, plat::D3DTADDRESS_WRAP);
        Screen.lpDevice->SetSamplerState(sampler, plat::D3DSAMP_MINFILTER, plat::D3DTEXF_POINT);
        Screen.lpDevice->SetSamplerState(sampler, plat::D3DSAMP_MAGFILTER, plat::D3DTEXF_POINT);
    }
}

namespace {

// The Direct3D object, on a driver of DirectX 9 or later.
bool CreateDirect3D() {
    // The 99999 that GetDirectXVersion gives for unreadable version text passes this check.
    const int version = GetDirectXVersion();
    if (version < 9) {
        ReportLog("ビデオカードのドライバがDirectX9をサポートしていません！ %d", version);
        return false;
    }
    Screen.lpD3D = plat::Direct3DCreate9(plat::D3D_SDK_VERSION);
    if (!Screen.lpD3D) {
        ReportLog("ビデオカードがDirectX9をサポートしていません！");
        return false;
    }
    return true;
}

// A window shows the desktop's mode, asked for 60 Hz with vertical sync: vertical sync paces
// the frames only at that rate, so another rate turns it off. Full screen has its own mode.
void ChoosePresentationMode(plat::D3DPRESENT_PARAMETERS& pp, int nWidth, int nHeight) {
    if (Screen.bWindowMode) {
        pp.Windowed = 1;
        pp.BackBufferWidth = 0;
        pp.BackBufferHeight = 0;
        pp.FullScreen_RefreshRateInHz = 0;
        if (Screen.bVSync) {
            // The call with true, whose result is held as test, must succeed before the call with
            // false is made; its failure is only logged.
            int test = plat::ChangeDisplayRefreshRate(60, true);
            if (test != plat::DISP_CHANGE_SUCCESSFUL) {
                ReportLog("ChangeDisplaySettings != DISP_CHANGE_SUCCESSFUL");
            } else {
                int change = plat::ChangeDisplayRefreshRate(60, false);
                if (change != plat::DISP_CHANGE_SUCCESSFUL)
                    ReportLog("ChangeDisplaySettings Err = %x", static_cast<unsigned>(change));
            }
            // The adapter's actual rate decides the outcome, so vertical sync stays on only when
            // the desktop really runs at 60 Hz, whichever call above failed.
            plat::D3DDISPLAYMODE mode;
            Screen.lpD3D->GetAdapterDisplayMode(plat::D3DADAPTER_DEFAULT, &mode);
            ReportLog("RefreshRate : %d", static_cast<int>(mode.RefreshRate));
            if (mode.RefreshRate != 60) {
                Screen.bVSync = 0;
                ReportLog("リフレッシュレートの変更に失敗しました！垂直同期が無効になります！");
            }
        }
    } else {
        pp.Windowed = 0;
        pp.BackBufferWidth = static_cast<plat::UINT>(nWidth);
        pp.BackBufferHeight = static_cast<plat::UINT>(nHeight);
        pp.FullScreen_RefreshRateInHz = 60;
    }
    // DEFAULT waits for the vertical blank on Present; IMMEDIATE presents at once and leaves
    // pacing to PaceFrame in D3DPresentFrame.
    pp.PresentationInterval =
        Screen.bVSync ? plat::D3DPRESENT_INTERVAL_DEFAULT : plat::D3DPRESENT_INTERVAL_IMMEDIATE;
}

// The card's caps decide the swap effect and the texture sizes; a failed query leaves them
// empty and the set-up goes on.
void ReadDeviceCaps(DTCONTEXT& con) {
    // Must run after the parameters are zeroed in D3DInitDevice, since it writes SwapEffect into
    // them.
    con.nAdapter = plat::D3DADAPTER_DEFAULT;
    con.DeviceType = plat::D3DDEVTYPE_HAL;
    if (plat::FAILED(Screen.lpD3D->GetDeviceCaps(plat::D3DADAPTER_DEFAULT, plat::D3DDEVTYPE_HAL,
                                                 &con.d3dCaps)))
        ErrorLog("GetDeviceCaps Err");
    // DISCARD when the card reports the full-screen flip/discard alpha capability, else COPY.
    con.d3dpp.SwapEffect = (con.d3dCaps.Caps3 & plat::D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD)
                               ? plat::D3DSWAPEFFECT_DISCARD
                               : plat::D3DSWAPEFFECT_COPY;
    con.bPow2 = (con.d3dCaps.TextureCaps & plat::D3DPTEXTURECAPS_POW2) ? 1 : 0;
    con.bSquareOnly = (con.d3dCaps.TextureCaps & plat::D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
}

// The back-buffer and texture formats of the depth; false for a depth Direct3D does not show.
bool ChooseFormats(DTCONTEXT& con) {
    // Only 32 and 16 bits are accepted: a depth of 24 returns false and D3DInitDevice gives up
    // with 0.
    if (Screen.nBpp == 32) {
        con.BackBufferFormat = plat::D3DFMT_X8R8G8B8;
        con.TextureFormat = plat::D3DFMT_A8R8G8B8;
        Screen.PixFmt = DDPIXFMT{16, 8, 0, 24, 255, 255, 255, 255};
    } else if (Screen.nBpp == 16) {
        con.TextureFormat = plat::D3DFMT_A1R5G5B5;
        Screen.PixFmt = DDPIXFMT{10, 5, 0, 15, 31, 31, 31, 1};
        // A window keeps the A1R5G5B5 layout of the textures in its back buffer; full screen uses
        // R5G6B5 with its own pixel format in PixFmtBack.
        if (Screen.bWindowMode) {
            con.BackBufferFormat = plat::D3DFMT_A1R5G5B5;
            Screen.PixFmtBack = DDPIXFMT{10, 5, 0, 15, 31, 31, 31, 1};
        } else {
            con.BackBufferFormat = plat::D3DFMT_R5G6B5;
            Screen.PixFmtBack = DDPIXFMT{11, 5, 0, 16, 31, 63, 31, 0};
        }
    } else {
        return false;
    }
    return true;
}

// The rest of the present parameters: one lockable back buffer, nothing else.
void FillPresentParameters(DTCONTEXT& con) {
    plat::D3DPRESENT_PARAMETERS& pp = con.d3dpp;
    pp.BackBufferFormat = con.BackBufferFormat;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = plat::D3DMULTISAMPLE_NONE;
    pp.MultiSampleQuality = 0;
    // A null window makes Direct3D use the window passed to CreateDevice.
    pp.hDeviceWindow = nullptr;
    pp.EnableAutoDepthStencil = 0;
    // Unused while EnableAutoDepthStencil is 0.
    pp.AutoDepthStencilFormat = con.BackBufferFormat;
    // The lockable back buffer lets the back buffer be locked and is needed for SetDialogBoxMode
    // in DDSetDialogMode.
    pp.Flags = plat::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    con.DisplayFormat = pp.BackBufferFormat;
}

// The device, with hardware vertex processing when the card has it, else software.
bool CreateDevice(DTCONTEXT& con, plat::HWND hWnd_) {
    // Screen.lpDevice is filled by whichever attempt succeeds; when both fail the function returns
    // false.
    if (plat::SUCCEEDED(Screen.lpD3D->CreateDevice(plat::D3DADAPTER_DEFAULT, plat::D3DDEVTYPE_HAL,
                                                   hWnd_, plat::D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                   &con.d3dpp, &Screen.lpDevice))) {
        ReportLog("Device HAL-HARD");
    } else if (plat::SUCCEEDED(Screen.lpD3D->CreateDevice(
                   plat::D3DADAPTER_DEFAULT, plat::D3DDEVTYPE_HAL, hWnd_,
                   plat::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &con.d3dpp, &Screen.lpDevice))) {
        ReportLog("Device HAL-SOFT");
    } else {
        ErrorLog("CreateDevice Err");
        return false;
    }
    ReportLog("%s", FormatName(con.BackBufferFormat));
    return true;
}

// BackBuffer: the device's own back buffer as a texture record with its quad vertex buffer.
bool AttachBackBuffer(DTCONTEXT& con, int nWidth, int nHeight) {
    // The texture size equals the record size because the back buffer is used as it is, not as a
    // padded texture.
    if (!DDAllocSurfaceData(&Screen.BackBuffer)) return false;
    Screen.BackBuffer.nWidth = Screen.BackBuffer.nTexWidth = nWidth;
    Screen.BackBuffer.nHeight = Screen.BackBuffer.nTexHeight = nHeight;
    Screen.BackBuffer.nDDMemory = 0;
    DDTEXTUREDATA& back = *Screen.BackBuffer.lpDT;
    back.nMemoryType = 0;
    SetType(Screen.BackBuffer, "BackBuffer");
    back.bColorKey = 0;
    back.bRenderTarget = 1;
    // Room for four pre-transformed, coloured, textured vertices, one quad.
    const plat::HRESULT vb = Screen.lpDevice->CreateVertexBuffer(
        4 * sizeof(plat::D3DTLVERTEX), plat::D3DUSAGE_WRITEONLY,
        plat::D3DFVF_XYZRHW | plat::D3DFVF_DIFFUSE | plat::D3DFVF_TEX1, plat::D3DPOOL_MANAGED,
        &back.lpVB, nullptr);
    if (plat::FAILED(vb)) {
        ReportLog("Back CreateVertexBuffer Err %x", static_cast<unsigned>(vb));
        return false;
    }
    const plat::HRESULT bb =
        Screen.lpDevice->GetBackBuffer(0, 0, plat::D3DBACKBUFFER_TYPE_MONO, &back.lpSurface);
    if (plat::FAILED(bb)) {
        ReportLog("GetBackBuffer Err %x", static_cast<unsigned>(bb));
        return false;
    }
    // The description is read so later code knows the surface's real size and format.
    back.lpSurface->GetDesc(&back.desc);
    back.dwID = 0;
    con.nDTCount = 1;
    con.nFontCount = 0;
    return true;
}

// The virtual back buffer of the screen effects (off until one asks for it) and the work
// surface, the back buffer's size; their results are not checked.
void MakeVirtualBackBuffer(DTCONTEXT& con) {
    DDAllocSurfaceData(&Screen.VirBackBuffer);
    // Runs while the virtual back buffer has no surface yet, so D3DSetVirBackBuffer sets no render
    // target here.
    D3DSetVirBackBuffer(0);
    con.bVirCopy = 0;
    // The sizes come from the present parameters as they stand after CreateDevice.
    const int w = static_cast<int>(con.d3dpp.BackBufferWidth);
    const int h = static_cast<int>(con.d3dpp.BackBufferHeight);
    DDCreateSurface(&Screen.VirBackBuffer, w, h, 0, 0, 0, nullptr, 0);
    SetType(Screen.VirBackBuffer, "VirBackBuffer");
    DDCreateSurface(&Screen.WorkSD, w, h, 0, 0, 0, nullptr, 0);
    SetType(Screen.WorkSD, "WorkSD");
}

}  // namespace

// Returns 1 on success, 0 on failure. The order matters: the parameters are zeroed before
// ReadDeviceCaps writes SwapEffect into them, ChooseFormats must run before FillPresentParameters
// copies the back-buffer format, and the states and resets need the device created just before
// them. Failures after CreateDirect3D return 0 without releasing what was already made; DDUnInit
// releases it when Screen.lpD3D is set.
int D3DInitDevice(plat::HWND hWnd_, int nWidth, int nHeight) {
    if (!CreateDirect3D()) return 0;

    // A context from an earlier call is replaced by a fresh one.
    delete Screen.lpDTCon;
    Screen.lpDTCon = new (std::nothrow) DTCONTEXT;
    if (!Screen.lpDTCon) return 0;
    DTCONTEXT& con = *Screen.lpDTCon;
    con.dwAlphaOp = 4;  // becomes 2 with the resets below

    con.d3dpp = plat::D3DPRESENT_PARAMETERS{};
    ChoosePresentationMode(con.d3dpp, nWidth, nHeight);
    ReadDeviceCaps(con);
    if (!ChooseFormats(con)) return 0;
    FillPresentParameters(con);
    if (!CreateDevice(con, hWnd_)) return 0;

    D3DSetDefaultStates();
    D3DResetDiffuse();
    D3DResetColorOp();
    D3DResetAlphaOp();

    if (!AttachBackBuffer(con, nWidth, nHeight)) return 0;
    MakeVirtualBackBuffer(con);

    // A window keeps its cursor; full screen hides it.
    if (!Screen.bWindowMode) HideCursor();
    return 1;
}

// Returns 0 on success or one of the *_ERR codes that DDLogInitError names. The display record
// sizes are set before any object is made, so they hold even when a later step fails.
int DDInitFullScreen(plat::HWND hWnd_, int nWidth, int nHeight, int nBpp_, int nBackBufferMode_) {
    Screen.FadeSD.nDDMemory = 1;
    for (DDSURFACEDATA* sd : {&Screen.PrimarySD, &Screen.BackBuffer, &Screen.FadeSD}) {
        sd->nWidth = nWidth;
        sd->nHeight = nHeight;
    }
    Screen.PrimarySD.nDDMemory = 0;
    Screen.BackBuffer.nDDMemory = 0;

    if (plat::FAILED(plat::DirectDrawCreateEx(nullptr, &Screen.lpDD))) {
        ReportLog("DirectDrawCreateEx Err");
        return CREATEEX_ERR;
    }
    if (plat::FAILED(Screen.lpDD->SetCooperativeLevel(
            hWnd_, plat::DDSCL_FULLSCREEN | plat::DDSCL_ALLOWREBOOT | plat::DDSCL_EXCLUSIVE))) {
        ReportLog("SetCooperativeLevel Err");
        return SETCOOPLEVEL_ERR;
    }
    const plat::DWORD w = static_cast<plat::DWORD>(nWidth), h = static_cast<plat::DWORD>(nHeight),
                      bpp = static_cast<plat::DWORD>(nBpp_);
    plat::HRESULT mode;
    // A requested rate that the mode change rejects falls back to the default rate: 75 Hz failing
    // retries with rate 0.
    if (Screen.bSetRefreshRate) {
        mode = Screen.lpDD->SetDisplayMode(w, h, bpp, static_cast<plat::DWORD>(Screen.nRefreshRate),
                                           0);
        if (plat::FAILED(mode)) mode = Screen.lpDD->SetDisplayMode(w, h, bpp, 0, 0);
    } else {
        mode = Screen.lpDD->SetDisplayMode(w, h, bpp, 0, 0);
    }
    if (plat::FAILED(mode)) {
        ReportLog("SetDisplayMode Err");
        return SETDISPLAYMODE_ERR;
    }

    if (!DDAllocSurfaceData(&Screen.PrimarySD) || !DDAllocSurfaceData(&Screen.BackBuffer))
        return CREATESURFACE_ERR;
    plat::DDSURFACEDESC2 desc;
    desc.dwFlags = plat::DDSD_CAPS | plat::DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = plat::DDSCAPS_PRIMARYSURFACE | plat::DDSCAPS_FLIP | plat::DDSCAPS_COMPLEX;
    // Back-buffer mode 1 gives a chain of one back buffer; any other mode gives two.
    desc.dwBackBufferCount = nBackBufferMode_ == 1 ? 1 : 2;
    if (plat::FAILED(
            Screen.lpDD->CreateSurface(&desc, &Screen.PrimarySD.lpDS->lpDDSurface, nullptr))) {
        ReportLog("Primary CreateSurface Err");
        return CREATESURFACE_ERR;
    }
    plat::DDSCAPS2 caps;
    caps.dwCaps = plat::DDSCAPS_BACKBUFFER;
    // The first back buffer of the flip chain becomes Screen.BackBuffer, so drawing to it lands on
    // the surface that the next flip shows.
    if (plat::FAILED(Screen.PrimarySD.lpDS->lpDDSurface->GetAttachedSurface(
            &caps, &Screen.BackBuffer.lpDS->lpDDSurface))) {
        ReportLog("GetAttachedSurface Err");
        return GETATTACHEDSURFACE_ERR;
    }
    if (!DDCreateSurface(&Screen.FadeSD, nWidth, nHeight, 0, 1, 0, nullptr, 0))
        return CREATESURFACE_ERR;

    plat::PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = plat::PALETTEENTRY{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                        0, plat::PC_RESERVED};
    entries[0] = plat::PALETTEENTRY{0, 0, 255, plat::PC_RESERVED};
    // The palette is created at every depth, but it is attached to the primary surface only at 8
    // bits or less.
    if (plat::FAILED(Screen.lpDD->CreatePalette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256,
                                                entries, &Screen.lpDDPalette, nullptr))) {
        ReportLog("CreatePalette Err");
        return CREATEPALETTE_ERR;
    }
    if (nBpp_ <= 8) {
        if (plat::FAILED(Screen.PrimarySD.lpDS->lpDDSurface->SetPalette(Screen.lpDDPalette))) {
            ReportLog("SetPalette Err");
            return SETPALETTE_ERR;
        }
    } else {
        // At more than 8 bits, the surface's pixel format is read into PixFmt instead.
        DDGetPixelFormat(&Screen.PixFmt);
    }
    HideCursor();
    return 0;
}

// Builds a windowed DirectDraw display: the primary surface is the whole desktop, while the back
// and fade surfaces are off-screen ones the size of the window's client area. Returns 0 on success
// or an *_ERR code.
int DDInitWindow(plat::HWND hWnd_) {
    plat::RECT client;
    plat::GetClientRect(hWnd_, &client);
    plat::POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
    plat::ClientToScreen(hWnd_, &topLeft);
    plat::ClientToScreen(hWnd_, &bottomRight);
    // Keeps the client area in screen coordinates, where the primary surface places the window's
    // image.
    Screen.rcClientScreen = plat::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    const int w = client.right - client.left, h = client.bottom - client.top;
    for (DDSURFACEDATA* sd : {&Screen.PrimarySD, &Screen.BackBuffer, &Screen.FadeSD}) {
        sd->nWidth = w;
        sd->nHeight = h;
    }
    Screen.PrimarySD.nDDMemory = 0;
    Screen.BackBuffer.nDDMemory = 0;
    Screen.FadeSD.nDDMemory = 1;
    // The desktop's depth, not a requested one, decides below whether the palette is attached.
    Screen.nDesktopBpp = plat::GetDesktopBitsPerPixel();

    if (plat::FAILED(plat::DirectDrawCreateEx(nullptr, &Screen.lpDD))) {
        ReportLog("DirectDrawCreateEx Err");
        return CREATEEX_ERR;
    }
    if (plat::FAILED(Screen.lpDD->SetCooperativeLevel(hWnd_, plat::DDSCL_NORMAL))) {
        ReportLog("SetCooperativeLevel Err");
        return SETCOOPLEVEL_ERR;
    }
    if (!DDAllocSurfaceData(&Screen.PrimarySD)) return CREATESURFACE_ERR;
    plat::DDSURFACEDESC2 desc;
    desc.dwFlags = plat::DDSD_CAPS;
    desc.ddsCaps.dwCaps = plat::DDSCAPS_PRIMARYSURFACE;
    if (plat::FAILED(
            Screen.lpDD->CreateSurface(&desc, &Screen.PrimarySD.lpDS->lpDDSurface, nullptr))) {
        ReportLog("Primary CreateSurface Err");
        return CREATESURFACE_ERR;
    }
    if (!DDCreateSurface(&Screen.BackBuffer, w, h, 0, 0, 0, nullptr, 0) ||
        !DDCreateSurface(&Screen.FadeSD, w, h, 0, 1, 0, nullptr, 0))
        return CREATESURFACE_ERR;

    plat::PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        // The system palette's own entries at both ends.
        entries[i] = (i < 10 || i >= 246) ? plat::PALETTEENTRY{v, 0, 0, plat::PC_EXPLICIT}
                                          : plat::PALETTEENTRY{v, v, 0, plat::PC_RESERVED};
    }
    if (plat::FAILED(Screen.lpDD->CreatePalette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256,
                                                entries, &Screen.lpDDPalette, nullptr))) {
        ReportLog("CreatePalette Err");
        return CREATEPALETTE_ERR;
    }
    if (Screen.nDesktopBpp <= 8) {
        if (plat::FAILED(Screen.PrimarySD.lpDS->lpDDSurface->SetPalette(Screen.lpDDPalette))) {
            ReportLog("SetPalette Err");
            return SETPALETTE_ERR;
        }
    } else {
        DDGetPixelFormat(&Screen.PixFmt);
    }
    // The clipper bound to the window keeps blits to the primary surface inside the window's
    // visible part.
    if (plat::FAILED(Screen.lpDD->CreateClipper(0, &Screen.lpDDClipper, nullptr))) {
        ReportLog("CreateClipper Err");
        return CLIPPER_ERR;
    }
    if (plat::FAILED(Screen.lpDDClipper->SetHWnd(0, hWnd_))) {
        ReportLog("SetHWnd Err");
        return SETHWND_ERR;
    }
    if (plat::FAILED(Screen.PrimarySD.lpDS->lpDDSurface->SetClipper(Screen.lpDDClipper))) {
        ReportLog("SetClipper Err");
        return SETCLIPPER_ERR;
    }
    // Undoes any hiding left by an earlier full-screen display.
    ShowCursorAgain();
    return 0;
}

// Logs the name of a known set-up error code and returns false; any other code returns true
// without logging.
bool DDLogInitError(int code) {
    const char* name = nullptr;
    switch (code) {
        case CREATEEX_ERR:
            name = "CREATEEX_ERR";
            break;
        case SETCOOPLEVEL_ERR:
            name = "SETCOOPLEVEL_ERR";
            break;
        case SETDISPLAYMODE_ERR:
            name = "SETDISPLAYMODE_ERR";
            break;
        case CREATESURFACE_ERR:
            name = "CREATESURFACE_ERR";
            break;
        case GETATTACHEDSURFACE_ERR:
            name = "GETATTACHEDSURFACE_ERR";
            break;
        case CREATEPALETTE_ERR:
            name = "CREATEPALETTE_ERR";
            break;
        case SETPALETTE_ERR:
            name = "SETPALETTE_ERR";
            break;
        case CLIPPER_ERR:
            name = "CLIPPER_ERR";
            break;
        case SETHWND_ERR:
            name = "SETHWND_ERR";
            break;
        case SETCLIPPER_ERR:
            name = "SETCLIPPER_ERR";
            break;
        default:
            return true;
    }
    ErrorLogLine(name);
    return false;
}

// Releases what each back end made, whichever exists, so it also clears up after a partial set-up.
// Within each back end, surfaces go before the object that created them.
void DDUnInit() {
    // Boxes from here on are ordinary ones: the display they would switch is going.
    bDDInit = 0;
    DisplayMessageBox = nullptr;
    if (Screen.lpDD) {
        for (int i = 0; Screen.lpStdSD && i < Screen.nSurfaceDef; ++i)
            DDReleaseSurface(&Screen.lpStdSD[i]);
        ReleaseInterface(Screen.lpDDClipper);
        ReleaseInterface(Screen.lpDDPalette);
        DDReleaseSurface(&Screen.BackBuffer);
        DDReleaseSurface(&Screen.PrimarySD);
        DDReleaseSurface(&Screen.FadeSD);
        const plat::ULONG left = Screen.lpDD->Release();
        Screen.lpDD = nullptr;
        // A nonzero count after the last release means some surface or interface was still held.
        if (left != 0) ShowMessageBox("解放漏れがあります", "DirectDraw", plat::MB_ICONERROR);
    }
    // The context goes also when the set-up failed before the DirectDraw object existed,
    // so a second attempt starts from nothing.
    delete Screen.lpDDCon;
    Screen.lpDDCon = nullptr;
    // The device goes after the surfaces that use it, and the Direct3D object goes last.
    if (Screen.lpD3D) {
        for (int i = 0; Screen.lpStdSD && i < Screen.nSurfaceDef; ++i)
            DDReleaseSurface(&Screen.lpStdSD[i]);
        DDReleaseSurface(&Screen.WorkSD);
        DDReleaseSurface(&Screen.VirBackBuffer);
        DDReleaseSurface(&Screen.BackBuffer);
        ReleaseInterface(Screen.lpDevice);
        ReleaseInterface(Screen.lpD3D);
    }
    delete Screen.lpDTCon;
    Screen.lpDTCon = nullptr;
}

// Only calls DDUnInit.
void DDRelease() {
    DDUnInit();
}

// Returns 0 only when the device is lost, and 1 otherwise, including when there is no device to
// present.
int D3DPresentFrame(int nFps, int a, int b) {
    if (!Screen.lpDTCon || !Screen.lpDevice) return 1;
    // The virtual back buffer's contents are copied into the real one before it is shown.
    if (Screen.lpDTCon->bVirBackBuffer)
        D3DCopyVirBackBuffer(&Screen.BackBuffer, &Screen.VirBackBuffer);
    // Without vertical sync, the loop sleeps 1 ms at a time until PaceFrame allows the frame, with
    // nFps, a and b passed on unchanged.
    if (Screen.bVSync == 0) {
        while (!PaceFrame(nFps, a, static_cast<std::uint32_t>(b))) plat::Sleep(1);
    }
    // The scene is closed before Present, which is called outside BeginScene/EndScene.
    D3DEndScene();
    const plat::HRESULT hr = Screen.lpDevice->Present(nullptr, nullptr, nullptr, nullptr);
    if (hr == plat::D3DERR_DEVICELOST) {
        // A lost full-screen device minimizes its window without activating it.
        if (!Screen.bWindowMode) plat::ShowWindow(Screen.hWnd, plat::SW_SHOWMINNOACTIVE);
        return 0;
    }
    return 1;
}

// Opens a scene at most once: bInScene makes repeated calls return 1 without a second BeginScene.
int D3DBeginScene() {
    if (!Screen.lpDevice || !Screen.lpDTCon) return 0;
    if (Screen.lpDTCon->bInScene) return 1;
    const plat::HRESULT hr = Screen.lpDevice->BeginScene();
    if (plat::FAILED(hr)) {
        ReportLog("BeginScene Err %x", static_cast<unsigned>(hr));
        return 0;
    }
    Screen.lpDTCon->bInScene = 1;
    return 1;
}

// Only an open scene is closed, so calling this with no scene open does nothing.
void D3DEndScene() {
    if (Screen.lpDevice && Screen.lpDTCon && Screen.lpDTCon->bInScene) {
        Screen.lpDevice->EndScene();
        Screen.lpDTCon->bInScene = 0;
    }
}

// The first argument is ignored; only records flagged as render targets are accepted.
int D3DSetRenderTarget(int, DDSURFACEDATA* lpSD) {
    if (!Screen.lpDevice || !lpSD || !lpSD->lpDT || !lpSD->lpDT->bRenderTarget) return 0;
    const plat::HRESULT hr = Screen.lpDevice->SetRenderTarget(0, lpSD->lpDT->lpSurface);
    if (plat::FAILED(hr)) {
        ReportLog("SetRenderTarget Err %x (%s)", static_cast<unsigned>(hr), lpSD->szFileName);
        return 0;
    }
    return 1;
}

// Switching from on to off first copies the virtual back buffer into the real one, so nothing
// drawn there is lost.
void D3DSetVirBackBuffer(int bOn) {
    if (!Screen.lpDTCon) return;
    if (Screen.lpDTCon->bVirBackBuffer && !bOn && Screen.VirBackBuffer.lpDT &&
        Screen.VirBackBuffer.lpDT->lpSurface)
        D3DCopyVirBackBuffer(&Screen.BackBuffer, &Screen.VirBackBuffer);
    Screen.lpDTCon->bVirBackBuffer = bOn;
    Screen.lpDTCon->lpScreenSD = bOn ? &Screen.BackBuffer : &Screen.VirBackBuffer;
    // No render target is set while the chosen record has no surface yet.
    if (Screen.lpDTCon->lpScreenSD->lpDT && Screen.lpDTCon->lpScreenSD->lpDT->lpSurface)
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
}

// Returns 1 and points the caller at the virtual back buffer only while it is on and the caller
// aimed at the real back buffer; otherwise the pointer is left as it was and 0 is returned.
int D3DRedirectBackBuffer(DDSURFACEDATA** ppSD) {
    if (!Screen.lpDTCon || !ppSD || !Screen.lpDTCon->bVirBackBuffer || *ppSD != &Screen.BackBuffer)
        return 0;
    *ppSD = &Screen.VirBackBuffer;
    return 1;
}

void D3DCopyVirBackBuffer(DDSURFACEDATA* lpDst, DDSURFACEDATA* lpSrc) {
    if (!Screen.lpDTCon || !Screen.lpDevice || !lpDst || !lpSrc || !lpDst->lpDT || !lpSrc->lpDT)
        return;
    // bVirCopy is 1 only while this blit runs.
    Screen.lpDTCon->bVirCopy = 1;
    // Alpha off: the copy is opaque whatever the virtual back buffer's alpha holds.
    D3DSetAlphaOp(plat::D3DTOP_DISABLE);
    // Copies the whole source, its full width and height from the origin, to the destination's
    // origin.
    DDBltRect(lpDst, 0, 0, lpSrc->nWidth, lpSrc->nHeight, lpSrc, 0, 0, 0);
    D3DResetAlphaOp();
    Screen.lpDTCon->bVirCopy = 0;
}

// Returns 1 when nothing needs doing or the switch worked, and 0 on failure; a window never
// switches. The Direct3D device is checked before DirectDraw, and with neither context it returns
// 1.
int DDSetDialogMode(int bOn) {
    if (Screen.bWindowMode != 0) return 1;
    if (Screen.lpDTCon) {
        if (!Screen.lpDevice) return 0;
        if (bOn) {
            // The scene is closed before the device enters dialog box mode.
            D3DEndScene();
            if (plat::FAILED(Screen.lpDevice->SetDialogBoxMode(1))) {
                ErrorLog("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
                return 0;
            }
            // A single ShowCursor(true) is called here, and HideCursor lowers the count below 0
            // again when the mode is left.
            plat::ShowCursor(true);
        } else {
            HideCursor();
            if (plat::FAILED(Screen.lpDevice->SetDialogBoxMode(0))) return 0;
        }
        return 1;
    }
    if (Screen.lpDDCon && Screen.lpDD) {
        if (bOn) {
            // Flipping to the GDI surface makes a box drawn by the system appear on the visible
            // surface.
            if (plat::FAILED(Screen.lpDD->FlipToGDISurface())) return 0;
            plat::ShowCursor(true);
        } else {
            HideCursor();
        }
    }
    return 1;
}

// Installed as DisplayMessageBox by a successful DDInit.
int DisplayBox(const char* text, const char* caption, unsigned type) {
    // Full screen: the display switches to its dialog mode for the box.
    if (bDDInit && !Screen.bWindowMode) return DDMesBox(text, caption, type);
    return plat::MessageBox(plat::GetActiveWindow(), text, caption, type);
}

int DDMesBox(const char* text, const char* caption, unsigned type) {
    // Returns 0 without showing the box if the dialog mode cannot be entered, else the box's
    // answer.
    if (!DDSetDialogMode(1)) {
        ErrorLog("DDMesBox 失敗! %s, %s", text ? text : "", caption ? caption : "");
        return 0;
    }
    const int answer = plat::MessageBox(Screen.hWnd, text, caption, type);
    DDSetDialogMode(0);
    return answer;
}
