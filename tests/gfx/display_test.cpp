// Opening and closing the display in the six configurations, the failure of each set-up
// step (through K4_FAIL), the Direct3D refusal that makes start-up fall back to DirectDraw,
// presenting, the virtual back buffer, and message boxes over a full-screen display.
#include "gfx/display/display.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/message_box.h"
#include "display_fixture.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface_lock.h"
#include "platform/device/ddraw.h"
#include "platform/seams/script_state.h"
#include "platform/ui/message_box.h"

namespace {

// Prepares only, so each test opens the display itself and may first set failure switches or
// expect the open to fail.
class Display : public ::testing::Test, public DisplayFixture {
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { Close(); }
};

// Opens each configuration of the parameter list and sets the test palette before the body. A
// failed open aborts the test in SetUp.
class EveryConfig : public ::testing::TestWithParam<DisplayConfig>, public DisplayFixture {
protected:
    void SetUp() override {
        Prepare();
        ASSERT_TRUE(Open(GetParam()));
        SetTestPalette();
    }
    void TearDown() override { Close(); }
};

// Compares addresses, so a copy of a listed surface does not count as listed.
bool Listed(DDSURFACEDATA* sd) {
    for (DDSURFACEDATA* p : SDList)
        if (p == sd) return true;
    return false;
}

// Reads the device storage through Storage, which for a Direct3D surface with a share surface is
// the share surface's storage.
plat::D3DFORMAT StorageFormat(DDSURFACEDATA* sd) {
    return Storage(sd)->Format();
}

// Checks the pixel formats by back end and depth. A 16-bit full screen gets an R5G6B5 back buffer,
// while a 16-bit window gets A1R5G5B5. Textures, including the virtual back buffer and work
// surface, are A1R5G5B5 at either 16-bit mode and A8R8G8B8 at 32.
TEST_P(EveryConfig, OpensWithTheFormatsAndContextsOfItsBackEnd) {
    const DisplayConfig& c = GetParam();
    EXPECT_EQ(bDDInit, 1);
    EXPECT_EQ(bDDInitOnce, 1);
    EXPECT_NE(ReportText().find("VSync : 0"), std::string::npos);
    if (c.direct3D) {
        ASSERT_NE(Screen.lpDTCon, nullptr);
        EXPECT_EQ(Screen.lpDDCon, nullptr);
        const bool full16 = c.bpp == 16 && !c.windowMode;
        const plat::D3DFORMAT back = c.bpp == 32 ? plat::D3DFMT_X8R8G8B8
                                     : full16    ? plat::D3DFMT_R5G6B5
                                                 : plat::D3DFMT_A1R5G5B5;
        const plat::D3DFORMAT texture = c.bpp == 32 ? plat::D3DFMT_A8R8G8B8 : plat::D3DFMT_A1R5G5B5;
        EXPECT_EQ(Screen.lpDTCon->BackBufferFormat, back);
        EXPECT_EQ(Screen.lpDTCon->TextureFormat, texture);
        EXPECT_EQ(Screen.lpDTCon->DisplayFormat, back);
        EXPECT_EQ(StorageFormat(&Screen.BackBuffer), back);
        EXPECT_EQ(StorageFormat(&Screen.VirBackBuffer), texture);
        EXPECT_EQ(StorageFormat(&Screen.WorkSD), texture);
        if (c.bpp == 32) {
            // At 32 bits, PixFmt has red at bit 16, alpha at bit 24 and 8-bit green.
            EXPECT_EQ(Screen.PixFmt.nShiftR, 16);
            EXPECT_EQ(Screen.PixFmt.nShiftA, 24);
            EXPECT_EQ(Screen.PixFmt.nMaxG, 255);
        } else {
            // At 16 bits, PixFmt follows the A1R5G5B5 textures: red at bit 10 and a 1-bit alpha.
            // PixFmtBack follows the back buffer: R5G6B5 has red at bit 11 and a 6-bit green (63),
            // A1R5G5B5 has red at 10 and green 31.
            EXPECT_EQ(Screen.PixFmt.nShiftR, 10);
            EXPECT_EQ(Screen.PixFmt.nMaxA, 1);
            EXPECT_EQ(Screen.PixFmtBack.nShiftR, full16 ? 11 : 10);
            EXPECT_EQ(Screen.PixFmtBack.nMaxG, full16 ? 63 : 31);
        }
        EXPECT_NE(ReportText().find("Device HAL-HARD"), std::string::npos);
        // The report log names the chosen back-buffer format in this spelling.
        const char* name = back == plat::D3DFMT_X8R8G8B8 ? "X8R8G8B8"
                           : back == plat::D3DFMT_R5G6B5 ? "R5G6B5"
                                                         : "A1R5G5B5";
        EXPECT_NE(ReportText().find(name), std::string::npos);
        // The back buffer is the device's and no texture of the list; the virtual back
        // buffer and the work surface are render targets 1 and 2.
        EXPECT_STREQ(Screen.BackBuffer.szSurfaceType, "BackBuffer");
        EXPECT_EQ(Screen.BackBuffer.lpDT->dwID, 0u);
        EXPECT_FALSE(Listed(&Screen.BackBuffer));
        EXPECT_STREQ(Screen.VirBackBuffer.szSurfaceType, "VirBackBuffer");
        EXPECT_STREQ(Screen.WorkSD.szSurfaceType, "WorkSD");
        EXPECT_EQ(Screen.VirBackBuffer.lpDT->dwID, 1u);
        EXPECT_EQ(Screen.WorkSD.lpDT->dwID, 2u);
        EXPECT_TRUE(Listed(&Screen.VirBackBuffer) && Listed(&Screen.WorkSD));
        // Three Direct3D surfaces exist after the open: the back buffer, with ID 0, and the two
        // render targets.
        EXPECT_EQ(Screen.lpDTCon->nDTCount, 3);
        EXPECT_EQ(Screen.lpDTCon->dwColorOp, 4u);
        EXPECT_EQ(Screen.lpDTCon->dwAlphaOp, 2u);
        // Open passes vsync 0, which gives the immediate presentation interval; compare the 60 Hz
        // test below.
        EXPECT_EQ(Screen.lpDTCon->d3dpp.PresentationInterval, plat::D3DPRESENT_INTERVAL_IMMEDIATE);
    } else {
        ASSERT_NE(Screen.lpDDCon, nullptr);
        EXPECT_EQ(Screen.lpDTCon, nullptr);
        // The primary, back buffer and fade surface all take the display format of the depth and
        // the full 640 x 480 size.
        const plat::D3DFORMAT format = plat::DisplayFormatForDepth(c.bpp);
        for (DDSURFACEDATA* sd : {&Screen.PrimarySD, &Screen.BackBuffer, &Screen.FadeSD}) {
            EXPECT_EQ(StorageFormat(sd), format);
            EXPECT_EQ(sd->nWidth, 640);
            EXPECT_EQ(sd->nHeight, 480);
        }
        EXPECT_TRUE(Screen.FadeSD.lpDS->lpDDSurface->InSystemMemory());
        EXPECT_EQ(Screen.FadeSD.nDDMemory, 1);
        EXPECT_FALSE(Screen.BackBuffer.lpDS->lpDDSurface->InSystemMemory());
        if (c.bpp == 16) {
            EXPECT_EQ(Screen.PixFmt.nShiftR, 11);
            EXPECT_EQ(Screen.PixFmt.nMaxG, 63);
        }
        // Only a window checks the desktop depth, the client rectangle and the clipper.
        if (c.windowMode) {
            EXPECT_EQ(Screen.nDesktopBpp, 32);
            EXPECT_EQ(Screen.rcClientScreen.right - Screen.rcClientScreen.left, 640);
            EXPECT_NE(Screen.lpDDClipper, nullptr);
        }
        EXPECT_NE(Screen.lpDDPalette, nullptr);
    }
}

// The extra surface is made and released before UnInit. StdSD[63] is left alive for DDUnInit to
// release, which it does without the leak box that a surface outside StdSD raises, as the leak
// test below shows. Boxes are cleared so only UnInit's are counted.
TEST_P(EveryConfig, UnInitReleasesEveryDeviceObjectAndBothContexts) {
    DDSURFACEDATA extra;
    ASSERT_TRUE(DDCreateSurface(&extra, 8, 6, 1, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&StdSD[63], 16, 16, 1, 1, 0, nullptr, 0));
    DDReleaseSurface(&extra);
    plat::ClearShownBoxes();
    DDUnInit();
    EXPECT_EQ(Screen.lpDTCon, nullptr);
    EXPECT_EQ(Screen.lpDDCon, nullptr);
    EXPECT_EQ(Screen.lpD3D, nullptr);
    EXPECT_EQ(Screen.lpDevice, nullptr);
    EXPECT_EQ(Screen.lpDD, nullptr);
    EXPECT_EQ(StdSD[63].lpDT, nullptr);
    EXPECT_EQ(StdSD[63].lpDS, nullptr);
    EXPECT_TRUE(SDList.empty());
    EXPECT_EQ(plat::LiveDeviceObjects(), baseObjects);
    EXPECT_TRUE(plat::ShownBoxes().empty());
    EXPECT_EQ(bDDInit, 0);
}

// Each back end presents in its own way: Direct3D through D3DPresentFrame, a window through a blit
// to the primary, a full screen through a flip. Each must add exactly one frame.
TEST_P(EveryConfig, PresentCountsOneFrame) {
    const std::uint32_t before = plat::FrameCount();
    DDFillSurface(&Screen.BackBuffer, 5);
    if (GetParam().direct3D) {
        EXPECT_EQ(D3DPresentFrame(60, 0, 0), 1);
    } else if (GetParam().windowMode) {
        // Frames are presented by the game thread: on the window thread this blit would be
        // the window's repaint, which counts no frame.
        plat::HRESULT hr = plat::DDERR_GENERIC;
        std::thread game([&] {
            plat::RECT r = Screen.rcClientScreen;
            hr = Screen.PrimarySD.lpDS->lpDDSurface->Blt(&r, Screen.BackBuffer.lpDS->lpDDSurface,
                                                         nullptr, plat::DDBLT_WAIT, nullptr);
        });
        // Joined before hr is read, so the blit's result is complete and visible here.
        game.join();
        EXPECT_EQ(hr, plat::DD_OK);
    } else {
        EXPECT_EQ(Screen.PrimarySD.lpDS->lpDDSurface->Flip(nullptr, plat::DDFLIP_NOVSYNC),
                  plat::DD_OK);
    }
    EXPECT_EQ(plat::FrameCount(), before + 1);
    std::vector<std::uint32_t> frame;
    int w = 0, h = 0;
    // The latest frame is a 640 x 480 ARGB array in rows, so index 200 * 640 + 300 is the pixel at
    // x = 300, y = 200.
    ASSERT_TRUE(plat::LatestFrame(frame, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    // The same red on the screen whatever the back end and depth.
    EXPECT_EQ(frame[200 * 640 + 300], Argb(kRed));
}

INSTANTIATE_TEST_SUITE_P(Configs, EveryConfig, ::testing::ValuesIn(kDisplayConfigs), GfxConfigName);

// A failure switch, the configuration it is tried in, and what the logs then hold.
struct SetupStep {
    const char* name;
    DisplayConfig config;
    std::vector<const char*> fail;
    int vsync;
    int setRefresh;
    bool opens;
    std::vector<const char*> report;  // report-log lines (and pieces of them)
    std::vector<const char*> errors;  // error-log lines
};

// Not every failure stops the open. A refused refresh rate is retried without one, hardware vertex
// processing falls back to HAL-SOFT, a caps failure is only logged, and a full video memory moves
// textures to system memory; all of these still open.
const SetupStep kSetupSteps[] = {
    {"DirectDrawCreate",
     kDD8Full,
     {"ddraw_create"},
     0,
     0,
     false,
     {"DirectDrawCreateEx Err"},
     {"CREATEEX_ERR"}},
    {"DirectDrawCreateWindow",
     kDD32Window,
     {"ddraw_create"},
     0,
     0,
     false,
     {"DirectDrawCreateEx Err"},
     {"CREATEEX_ERR"}},
    {"CooperativeLevel",
     kDD16Full,
     {"ddraw_cooperative_level"},
     0,
     0,
     false,
     {"SetCooperativeLevel Err"},
     {"SETCOOPLEVEL_ERR"}},
    {"DisplayMode",
     kDD16Full,
     {"ddraw_display_mode"},
     0,
     0,
     false,
     {"SetDisplayMode Err"},
     {"SETDISPLAYMODE_ERR"}},
    {"RefreshRateRetriedWithout", kDD16Full, {"ddraw_refresh_rate"}, 0, 1, true, {}, {}},
    {"PrimarySurface",
     kDD8Full,
     {"ddraw_primary_surface"},
     0,
     0,
     false,
     {"Primary CreateSurface Err"},
     {"CREATESURFACE_ERR"}},
    {"AttachedSurface",
     kDD8Full,
     {"ddraw_attached_surface"},
     0,
     0,
     false,
     {"GetAttachedSurface Err"},
     {"GETATTACHEDSURFACE_ERR"}},
    {"Palette",
     kDD16Full,
     {"ddraw_palette"},
     0,
     0,
     false,
     {"CreatePalette Err"},
     {"CREATEPALETTE_ERR"}},
    {"SetPalette",
     kDD8Full,
     {"ddraw_set_palette"},
     0,
     0,
     false,
     {"SetPalette Err"},
     {"SETPALETTE_ERR"}},
    {"WindowBackBuffer",
     kDD32Window,
     {"ddraw_surface"},
     0,
     0,
     false,
     {"CreateSurface Video -> System Err"},
     {"CREATESURFACE_ERR"}},
    {"Clipper",
     kDD32Window,
     {"ddraw_clipper"},
     0,
     0,
     false,
     {"CreateClipper Err"},
     {"CLIPPER_ERR"}},
    {"ClipperWindow",
     kDD32Window,
     {"ddraw_clipper_hwnd"},
     0,
     0,
     false,
     {"SetHWnd Err"},
     {"SETHWND_ERR"}},
    {"SetClipper",
     kDD32Window,
     {"ddraw_set_clipper"},
     0,
     0,
     false,
     {"SetClipper Err"},
     {"SETCLIPPER_ERR"}},
    {"Direct3DCreate",
     kD3D32Window,
     {"d3d_create"},
     0,
     0,
     false,
     {"ビデオカードがDirectX9をサポートしていません！"},
     {}},
    {"CreateDevice", kD3D32Window, {"d3d_device"}, 0, 0, false, {}, {"CreateDevice Err"}},
    {"HardwareVertexProcessing",
     kD3D32Window,
     {"d3d_hardware_vertex"},
     0,
     0,
     true,
     {"Device HAL-SOFT"},
     {}},
    {"DeviceCaps",
     kD3D16Window,
     {"d3d_caps"},
     0,
     0,
     true,
     {"Device HAL-HARD"},
     {"GetDeviceCaps Err"}},
    {"BackVertexBuffer",
     kD3D16Full,
     {"d3d_vertex_buffer"},
     0,
     0,
     false,
     {"Back CreateVertexBuffer Err 8876017c"},
     {}},
    {"BackBufferSurface",
     kD3D16Full,
     {"d3d_back_buffer"},
     0,
     0,
     false,
     {"GetBackBuffer Err 8876086c"},
     {}},
    {"VideoMemoryFull",
     kD3D32Window,
     {"d3d_video_memory"},
     0,
     0,
     true,
     {"VRAM不足のためシステムメモリにテクスチャを作成します。(空)"},
     {}},
    {"RefreshRateRefused",
     kD3D32Window,
     {"display_refresh_rate"},
     1,
     0,
     true,
     {"ChangeDisplaySettings != DISP_CHANGE_SUCCESSFUL", "RefreshRate : 75",
      "リフレッシュレートの変更に失敗しました！垂直同期が無効になります！"},
     {}},
};

// Lets gtest print a step by its name instead of its bytes.
void PrintTo(const SetupStep& s, std::ostream* os) {
    *os << s.name;
}

class SetupFailure : public ::testing::TestWithParam<SetupStep>, public DisplayFixture {
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { Close(); }
};

// Fail takes an initializer list, so the step's vector is cleared first with Fail({}) and then
// inserted into the switches by hand.
TEST_P(SetupFailure, IsLoggedAndLeavesNothingBehind) {
    const SetupStep& s = GetParam();
    Fail({});
    plat::Seams seams = plat::GetSeams();
    for (const char* step : s.fail) seams.failSteps.insert(step);
    plat::SetSeams(seams);
    EXPECT_EQ(Open(s.config, s.vsync, s.setRefresh), s.opens);
    const std::string report = ReportText(), errors = ErrorText();
    // Searching rather than comparing the whole log leaves the order and any other lines free.
    for (const char* line : s.report) EXPECT_NE(report.find(line), std::string::npos) << line;
    for (const char* line : s.errors) EXPECT_NE(errors.find(line), std::string::npos) << line;
    // A requested vertical sync that the refresh-rate change refuses ends switched off.
    if (s.vsync) {
        EXPECT_EQ(Screen.bVSync, 0);
    }
    // DDUnInit must give back every device object whether the open succeeded or stopped partway.
    DDUnInit();
    EXPECT_EQ(Screen.lpDTCon, nullptr);
    EXPECT_EQ(Screen.lpDDCon, nullptr);
    EXPECT_EQ(plat::LiveDeviceObjects(), baseObjects);
}

INSTANTIATE_TEST_SUITE_P(Steps, SetupFailure, ::testing::ValuesIn(kSetupSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// The DDI switch makes Open fail with the Direct3D object already released. A second open with
// DirectDraw then succeeds in the same window.
TEST_F(Display, Direct3DBelowDdi9IsRefusedAndDirectDrawOpensInstead) {
    Fail({"d3d_ddi_version"});
    EXPECT_FALSE(Open(kD3D32Window));
    EXPECT_EQ(Screen.lpD3D, nullptr);
    EXPECT_NE(ReportText().find("ビデオカードのドライバがDirectX9をサポートしていません！ 8"),
              std::string::npos);
    // What start-up does next: release and open DirectDraw with the same arguments.
    DDUnInit();
    EXPECT_TRUE(Open(kDD32Window));
    EXPECT_EQ(Screen.lpDTCon, nullptr);
    EXPECT_NE(Screen.lpDDCon, nullptr);
}

// Direct3D has no 24-bit form, so the open fails before a device exists, and UnInit still returns
// the object count to its base.
TEST_F(Display, Direct3DAt24BitsFailsBeforeAnyDevice) {
    EXPECT_FALSE(Open(DisplayConfig{"D3D24", "D3D24", 1, 1, 24}));
    EXPECT_EQ(Screen.lpDevice, nullptr);
    DDUnInit();
    EXPECT_EQ(plat::LiveDeviceObjects(), baseObjects);
}

// Open asks for 60 Hz and the display runs at 60, so the sync survives and the presentation
// interval is the default one.
TEST_F(Display, VerticalSyncKeptWhenTheDisplayRunsAt60Hz) {
    ASSERT_TRUE(Open(kD3D32Window, 1));
    EXPECT_EQ(Screen.bVSync, 1);
    EXPECT_NE(ReportText().find("RefreshRate : 60"), std::string::npos);
    EXPECT_EQ(Screen.lpDTCon->d3dpp.PresentationInterval, plat::D3DPRESENT_INTERVAL_DEFAULT);
}

// A second Open without UnInit releases the first display, so the live object count stays at one
// display's worth. The write to rgbTransmit touches the new context.
TEST_F(Display, DirectDrawOpenedTwiceReleasesTheFirstDisplay) {
    ASSERT_TRUE(Open(kDD16Full));
    const int once = plat::LiveDeviceObjects();
    ASSERT_TRUE(Open(kDD16Full));
    ASSERT_NE(Screen.lpDDCon, nullptr);
    EXPECT_EQ(plat::LiveDeviceObjects(), once);
    Screen.lpDDCon->rgbTransmit = plat::RGBTRIPLE{1, 2, 3};  // the context in use is alive
}

// A DirectDraw surface still alive at UnInit, outside StdSD, raises one error box captioned
// DirectDraw. It is released afterwards so its storage is given back.
TEST_F(Display, LeakedDirectDrawSurfaceIsReportedAtUnInit) {
    ASSERT_TRUE(Open(kDD16Full));
    DDSURFACEDATA kept;
    ASSERT_TRUE(DDCreateSurface(&kept, 4, 4, 0, 1, 0, nullptr, 0));
    plat::ClearShownBoxes();
    DDUnInit();
    const auto boxes = plat::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "DirectDraw");
    EXPECT_EQ(boxes[0].type, plat::MB_ICONERROR);
    DDReleaseSurface(&kept);
}

// With the device lost on the second frame, the first present returns 1. The second returns 0 and
// minimises the full-screen window, and the third still returns 0 while no reset has happened. The
// frame counter still reads 3 after the three calls.
TEST_F(Display, LostDirect3DDeviceMinimisesTheFullScreenWindowUntilReset) {
    plat::Seams seams = plat::GetSeams();
    seams.loseDeviceFrame = 2;
    plat::SetSeams(seams);
    ASSERT_TRUE(Open(kD3D16Full));
    plat::ShowWindow(window, plat::SW_SHOWNORMAL);
    EXPECT_EQ(D3DPresentFrame(60, 0, 0), 1);
    EXPECT_FALSE(plat::IsIconic(window));
    EXPECT_EQ(D3DPresentFrame(60, 0, 0), 0);
    EXPECT_TRUE(plat::IsIconic(window));
    EXPECT_EQ(D3DPresentFrame(60, 0, 0), 0);
    EXPECT_EQ(plat::FrameCount(), 3u);
}

// Fills blue, turns the virtual back buffer on, then draws red through the redirect. The real back
// buffer stays blue until turning it off copies red across once. A later green fill of the virtual
// buffer followed by a second turn-off copies nothing, so red remains.
TEST_F(Display, VirtualBackBufferCopiesOnceWhenTurnedOff) {
    ASSERT_TRUE(Open(kD3D32Window));
    SetTestPalette();
    DDFillSurface(&Screen.BackBuffer, 7);
    D3DSetVirBackBuffer(1);
    DDSURFACEDATA* target = &Screen.BackBuffer;
    EXPECT_EQ(D3DRedirectBackBuffer(&target), 1);
    EXPECT_EQ(target, &Screen.VirBackBuffer);
    DDFillSurface(&Screen.BackBuffer, 5);  // drawn into the virtual back buffer
    EXPECT_EQ(Colour(&Screen.BackBuffer, 3, 3), Argb(kBlue));
    D3DSetVirBackBuffer(0);
    EXPECT_EQ(Colour(&Screen.BackBuffer, 3, 3), Argb(kRed));
    DDFillSurface(&Screen.VirBackBuffer, 6);
    D3DSetVirBackBuffer(0);
    EXPECT_EQ(Colour(&Screen.BackBuffer, 3, 3), Argb(kRed));
}

// Boxes while the display is open: full screen switches to the dialog mode around the box,
// a window shows an ordinary one; either way the box's answer comes back.
struct BoxCase {
    DisplayConfig config;
    std::vector<const char*> fail;
    int answer;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.config.gfxName << " answer " << c.answer;
}

class DisplayBox : public ::testing::TestWithParam<BoxCase>, public DisplayFixture {
protected:
    // The scripted box input is loaded before the display opens; the cases that succeed expect
    // IDNO back.
    void SetUp() override {
        Prepare();
        plat::LoadScriptText("box no\n", "");
    }
    void TearDown() override { Close(); }
};

TEST_P(DisplayBox, AnswersThroughTheDisplay) {
    const BoxCase& c = GetParam();
    ASSERT_TRUE(Open(c.config));
    plat::Seams seams = plat::GetSeams();
    for (const char* step : c.fail) seams.failSteps.insert(step);
    plat::SetSeams(seams);
    plat::ClearShownBoxes();
    // When the switch to dialog mode fails, no box is shown, 0 is returned and the error log names
    // the text and caption.
    EXPECT_EQ(ShowMessageBox("text", "caption", plat::MB_YESNO), c.answer);
    EXPECT_EQ(plat::ShownBoxes().size(), c.answer ? 1u : 0u);
    if (!c.answer) {
        EXPECT_NE(ErrorText().find("DDMesBox 失敗! text, caption"), std::string::npos);
    }
}

// The dialog-mode switch is ignored in a window, so its failure still answers. In full screen, a
// failed Direct3D dialog mode or DirectDraw flip to GDI gives 0.
const BoxCase kBoxCases[] = {
    {kD3D16Full, {}, plat::IDNO},                         // Direct3D full screen
    {kDD8Full, {}, plat::IDNO},                           // DirectDraw full screen
    {kD3D32Window, {"d3d_dialog_box_mode"}, plat::IDNO},  // a window never switches
    {kD3D16Full, {"d3d_dialog_box_mode"}, 0},
    {kDD16Full, {"ddraw_flip_to_gdi"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Boxes, DisplayBox, ::testing::ValuesIn(kBoxCases));

// ShowCursor(true) returns the raised display count, so minus one is the count before it, and
// ShowCursor(false) undoes the raise. In a window, dialog mode on and off must leave that count
// unchanged.
TEST_F(Display, DialogModeInAWindowChangesNothing) {
    ASSERT_TRUE(Open(kDD32Window));
    const int cursor = plat::ShowCursor(true) - 1;
    plat::ShowCursor(false);
    EXPECT_EQ(DDSetDialogMode(1), 1);
    EXPECT_EQ(DDSetDialogMode(0), 1);
    EXPECT_EQ(plat::ShowCursor(true) - 1, cursor);
    plat::ShowCursor(false);
}

}  // namespace
