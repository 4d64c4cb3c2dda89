/*
 * Runs the game thread one frame at a time and keeps the scenes' shared display helpers.
 * UpdateFrame paces the frame, restores lost DirectDraw surfaces, reads input, has PrepareScene
 * create the current scene object (deleting the others unless m_bKeepScenes is set), runs that
 * scene, draws the frame-rate overlay and presents. The lost-surface functions restore the
 * display, the play scene's images through its hook, SceneSurfaces and the font digit strips, in
 * that order. The palette functions load the 8-bit half-mix table and palette variant, and animate
 * colours each frame: by rotating palette groups in DirectDraw or by rebuilding AnimatedColorTable
 * in Direct3D.
 */
#include "scene/scene_manager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/format.h"
#include "base/globals.h"
#include "base/input.h"
#include "base/log.h"
#include "base/message_box.h"
#include "base/window_requests.h"
#include "data/player/option_record.h"
#include "data/player/system_ini.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/display/restore.h"
#include "gfx/drawing/blit.h"
#include "gfx/drawing/fade.h"
#include "gfx/surfaces/bitmap.h"
#include "gfx/surfaces/hbt_table.h"
#include "gfx/surfaces/palette.h"
#include "gfx/surfaces/palette_file.h"
#include "gfx/surfaces/surface_tables.h"
#include "gfx/text/font_tables.h"
#include "gfx/timing/frame_timing.h"
#include "platform/device/ddraw.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/window/presenter.h"
#include "scene/menu_scenes.h"

cSceneManager SceneMgr;
GameSceneMaker MakeGameScene = nullptr;

namespace {
// Null while no play scene holds images; RestoreLostSurfaces then skips this step.
StageImageRestorer stageImageRestorer = nullptr;
}  // namespace

void SetStageImageRestorer(StageImageRestorer restorer) {
    stageImageRestorer = restorer;
}
SurfaceVector SceneSurfaces;
SurfaceDefVector SceneSurfaceDefs;
int bBltPresent = 0;
ANIMCOLOR AnimatedColorTable[kAnimatedColorCount];

namespace {

// The frame-rate overlay: the working times of the last 16 frames that showed it.
struct FpsRing {
    // nIndex is the next slot to write; nAverage changes only when the ring wraps.
    int nTimes[16] = {};
    int nIndex = 0;
    int nAverage = 0;
};
FpsRing fpsRing;
FpsOverlay fpsOverlay;

// Logs a message text thrown by scene code and asks the program to close; the frame goes on.
template <class F>
void Guarded(F&& body) {
    // Wraps PrepareScene: a scene that throws while being created is logged, SceneById then finds
    // no object, and the frame still presents.
    try {
        body();
    } catch (const char* text) {
        ErrorLogAndClose(hWndMain, "%s", text ? text : "");
    } catch (const std::string& text) {
        ErrorLogAndClose(hWndMain, "%s", text.c_str());
    }
}

void ShowFpsOverlay(int fps, int work) {
    fpsRing.nTimes[fpsRing.nIndex] = work;
    // The average is recomputed once per 16 calls, e.g. times summing to 320 give 320 >> 4 = 20;
    // before the first wrap it stays 0.
    if (++fpsRing.nIndex >= 16) {
        fpsRing.nIndex = 0;
        int sum = 0;
        for (int t : fpsRing.nTimes) sum += t;
        fpsRing.nAverage = sum >> 4;
    }
    fpsOverlay.nFps = fps;
    fpsOverlay.nAverage = fpsRing.nAverage;
    std::snprintf(fpsOverlay.szText, sizeof fpsOverlay.szText, "FPS%2d(%2d)", fps,
                  fpsRing.nAverage);
    // ShowFps 2 draws the plain small-font text in the corner; any other non-zero value draws it
    // in a Font16 window.
    if (SystemIni.ShowFps == 2)
        Font10.DrawF(&Screen.BackBuffer, 549, 469, "%s", fpsOverlay.szText);
    else
        Font16.DrawWindowF(&Screen.BackBuffer, 495, 463, 0, 0, "%s", fpsOverlay.szText);
}

// Null when the entry has no surface object, so callers must check before calling through it.
plat::IDirectDrawSurface7* DirectDrawSurface(DDSURFACEDATA& sd) {
    return sd.lpDS ? sd.lpDS->lpDDSurface : nullptr;
}

bool SurfaceLost(DDSURFACEDATA& sd) {
    plat::IDirectDrawSurface7* s = DirectDrawSurface(sd);
    // A surface that does not exist counts as not lost.
    return s && s->IsLost() == plat::DDERR_SURFACELOST;
}

// The digit strips of the three fonts.
void RestoreFontSurfaces() {
    // A strip has no file: one in video memory comes back blank and is drawn again.
    for (int i = 0; i < kFontCount; ++i) {
        if (!SurfaceLost(NumberSD[i])) continue;
        // Restore must come before the redraw; only strips whose definition has nDDMemory 0 are
        // drawn again.
        DirectDrawSurface(NumberSD[i])->Restore();
        if (NumberSDDef[i].nDDMemory == 0) RenderDigits(&NumberSD[i], Fonts[i]);
    }
}

// Direct3D animated colours: nine channels rising and falling, and the mix of entry 9.
struct ColorAnimation {
    std::int32_t nValue[10] = {};
    std::int32_t nDir[10] = {};
    std::int32_t nMix = 0;
    int nPaletteCount = 0;
};
ColorAnimation colorAnim;

// Alpha is always 255; each channel is masked to its low 8 bits.
std::uint32_t Rgb(std::int32_t r, std::int32_t g, std::int32_t b) {
    return 0xFF000000u | (static_cast<std::uint32_t>(r) & 0xFF) << 16 |
           (static_cast<std::uint32_t>(g) & 0xFF) << 8 | (static_cast<std::uint32_t>(b) & 0xFF);
}

}  // namespace

// ---------------------------------------------------------------- the frame

int cSceneManager::UpdateFrame() {
    // With the test hook set, no pacing, input, scene or present happens.
    if (frameFunction) return frameFunction();
    LimitFrameRate();
    MarkFrameStart();
    // Only the DirectDraw path restores here; on failure the frame stops before input, so no scene
    // runs with lost surfaces.
    if (!Screen.lpDTCon && Screen.lpDDCon && !RestoreLostSurfaces()) return 0;
    UpdateMainInput(InputList);
    // PrepareScene must come first so the scene object exists; scene 4 stays null without
    // MakeGameScene, and then nothing runs.
    Guarded([&] { PrepareScene(m_nScene); });
    if (cScene* scene = SceneById(m_nScene)) scene->Run();
    // Measured after the scene has run and before the present, so the work time covers the scene's
    // drawing.
    const int fps = CountFps(true);
    const int work = static_cast<int>(GetFrameElapsed(true));
    if (SystemIni.ShowFps != 0) ShowFpsOverlay(fps, work);
    PresentFrame();
    return 1;
}

cScene* cSceneManager::SceneById(int id) const {
    switch (id) {
        case SCENE_TITLE:
            return m_pTitle;
        case SCENE_WORLDMAP:
            return m_pWorldMap;
        case SCENE_MAPMENU:
            return m_pMapMenu;
        case SCENE_STAGESELECT:
            return m_pStageSelect;
        case SCENE_GAME:
            return m_pGame;
        case SCENE_OPTION:
            return m_pOption;
        default:
            return nullptr;
    }
}

namespace {

template <class T>
void DeleteScene(T*& scene) {
    // The member is cleared before the destructor runs, so code reading SceneMgr during it never
    // sees the object being deleted.
    T* old = scene;
    scene = nullptr;
    delete old;
}

}  // namespace

void cSceneManager::PrepareScene(int id) {
    // With m_bKeepScenes set, every created scene survives a switch; otherwise only the scene with
    // this id is kept.
    if (!m_bKeepScenes) {
        if (id != SCENE_TITLE) DeleteScene(m_pTitle);
        if (id != SCENE_MAPMENU) DeleteScene(m_pMapMenu);
        if (id != SCENE_WORLDMAP) DeleteScene(m_pWorldMap);
        if (id != SCENE_STAGESELECT) DeleteScene(m_pStageSelect);
        if (id != SCENE_GAME) DeleteScene(m_pGame);
        if (id != SCENE_OPTION) DeleteScene(m_pOption);
    }
    switch (id) {
        case SCENE_TITLE:
            if (!m_pTitle) m_pTitle = new cTitleScene;
            break;
        case SCENE_WORLDMAP:
            if (!m_pWorldMap) m_pWorldMap = new cWorldMapScene;
            break;
        case SCENE_MAPMENU:
            if (!m_pMapMenu) m_pMapMenu = new cMapMenuScene;
            break;
        case SCENE_STAGESELECT:
            if (!m_pStageSelect) m_pStageSelect = new cStageSelectScene;
            break;
        case SCENE_GAME:
            if (!m_pGame && MakeGameScene) m_pGame = MakeGameScene();
            break;
        case SCENE_OPTION:
            if (!m_pOption) m_pOption = new cOptionScene;
            break;
        default:
            break;
    }
}

void cSceneManager::DeleteScenes() {
    DeleteScene(m_pTitle);
    DeleteScene(m_pWorldMap);
    DeleteScene(m_pMapMenu);
    DeleteScene(m_pStageSelect);
    DeleteScene(m_pOption);
    DeleteScene(m_pGame);
}

const FpsOverlay& LastFpsOverlay() {
    return fpsOverlay;
}

void ResetFpsOverlay() {
    fpsRing = FpsRing{};
    fpsOverlay = FpsOverlay{};
}

// ---------------------------------------------------------------- pacing and present

void LimitFrameRate() {
    if (Screen.lpDTCon || !Screen.lpDDCon) return;
    while (!CheckFrameTime(SceneMgr.m_nFps)) plat::Sleep(1);
}

namespace {

// A stage that runs faster than the display cannot wait for its vertical blank.
bool FastStage() {
    // True only while a play scene exists and its stage asks for more than 60 frames per second.
    return SceneMgr.m_pGame != nullptr && EdStageWork.nFps > 60;
}

}  // namespace

void PresentFrame() {
    if (Screen.lpDTCon) {
        // A failed present is handed to the window thread, which owns the device reset.
        if (D3DPresentFrame(SceneMgr.m_nFps, 0, 0) == 0)
            plat::SendMessage(hWndMain, WM_USER_RESTORE, 0, 0);
        return;
    }
    if (!Screen.lpDDCon) return;
    plat::IDirectDrawSurface7* primary = DirectDrawSurface(Screen.PrimarySD);
    plat::IDirectDrawSurface7* back = DirectDrawSurface(Screen.BackBuffer);
    if (!primary || !back) return;
    // Windowed: waits for the vertical blank (unless the stage is fast) and blits to the client
    // rectangle; full screen: blits when bBltPresent is set or the stage is fast, otherwise flips.
    if (Screen.bWindowMode) {
        if (!FastStage()) plat::WaitForVerticalBlank();
        primary->Blt(&Screen.rcClientScreen, back, nullptr, plat::DDBLT_WAIT, nullptr);
    } else if (bBltPresent || FastStage()) {
        DDBltRect(&Screen.PrimarySD, 0, 0, 640, 480, &Screen.BackBuffer, 0, 0, 0);
    } else {
        primary->Flip(nullptr, plat::DDFLIP_WAIT);
    }
}

// ---------------------------------------------------------------- lost surfaces

bool RestoreSurfaceEntry(DDSURFACEDATA& sd) {
    if (!SurfaceLost(sd)) return true;
    DirectDrawSurface(sd)->Restore();
    // Decided by the file name rather than the memory kind: every surface with an image is
    // reloaded, because a restored surface holds garbage. A blank surface has no image to
    // reload: its owner redraws it.
    const bool blank = sd.szFileName[0] == '\0' || (sd.szFileName[0] == 'E' && !sd.szFileName[1]);
    // Set even for reloaded surfaces, so every owner learns of the loss.
    sd.bLost = 1;
    if (blank) return true;
    return DDReloadSurface(&sd, Screen.nBpp);
}

bool RestoreSurface(SurfaceVector& surfaces) {
    for (DDSURFACEDATA& sd : surfaces)
        if (!RestoreSurfaceEntry(sd)) return false;
    return true;
}

bool RestoreSurface(SurfaceList& surfaces) {
    for (DDSURFACEDATA& sd : surfaces)
        if (!RestoreSurfaceEntry(sd)) return false;
    return true;
}

int RestoreLostSurfaces() {
    if (Screen.lpDTCon || !Screen.lpDDCon) return 1;
    // Only a lost primary surface starts the recovery; the font strips come last because they
    // cannot fail.
    if (!SurfaceLost(Screen.PrimarySD)) return 1;
    if (!DDRestore()) return 0;
    if (stageImageRestorer && !stageImageRestorer()) return 0;
    if (!RestoreSurface(SceneSurfaces)) return 0;
    RestoreFontSurfaces();
    return 1;
}

// ---------------------------------------------------------------- palettes

int LoadHbtPalette(int n) {
    // Outside DirectDraw at 8 bits there is nothing to load, and the call counts as success.
    if (Screen.lpDTCon || !Screen.lpDDCon || Screen.nBpp != 8) return 1;
    // A number from a damaged option file must neither name another file nor reach past the
    // colour groups.
    n = std::clamp(n, 0, kMaxPaletteNo);
    char name[64];
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    // For example, n = 3 gives "bmp\hbt\hbt03.dat".
    std::snprintf(name, sizeof name, "bmp\\hbt\\hbt%s.dat", digits);
    if (!DDLoadHbtTable(HbtTable, name)) {
        ErrorBoxF("%s の読み込みに失敗！", name);
        return 0;
    }
    if (!DDLoadPaletteFromFile(Palette, SurfaceDef[0].szFileName, Screen.bWindowMode)) {
        ErrorLog("DDLoadPaletteFromFile失敗");
        return 0;
    }
    // Below 12, PalRotate is called with 16*n over entries 16-207; from 12 up, group n-11 is
    // copied over groups 1-12, e.g. n = 23 copies entries 192-207 into 16-207.
    if (n < 12) {
        PalRotate(Palette, 16, 207, 16 * n, 1, Palette);
    } else {
        const int from = 16 * (n - 11);
        plat::PALETTEENTRY group[16];
        for (int i = 0; i < 16; ++i) group[i] = Palette[from + i];
        for (int g = 1; g <= 12; ++g)
            for (int i = 0; i < 16; ++i) Palette[16 * g + i] = group[i];
    }
    // The fades and the group rotation read PaletteOrg, so they start from the chosen variant.
    for (int i = 0; i < 256; ++i) PaletteOrg[i] = Palette[i];
    // 255 entries from entry 0, as the palette has always been set here.
    if (Screen.lpDDPalette) Screen.lpDDPalette->SetEntries(0, 0, 255, PaletteOrg);
    return 1;
}

void AnimatePaletteColors() {
    if (Screen.lpDTCon) {
        // A step outside the colour range would overflow the channels or leave 0-255.
        const std::int32_t step = std::clamp(EdSystem.nColourAnimStep, 0, 255);
        // The mix of entry 9 is the one in force before this frame's steps.
        const int mix = colorAnim.nMix;
        std::int32_t v[10];
        for (int i = 1; i <= 9; ++i) {
            // The table shows each channel's value from before this frame's step.
            v[i] = colorAnim.nValue[i];
            const std::int32_t turned =
                PingPongStep(&colorAnim.nValue[i], &colorAnim.nDir[i], step, 0, 255);
            // Each time channel 9 turns at the low bound, the mix moves on: red, green, blue, then
            // red plus green.
            if (i == 9 && turned) colorAnim.nMix = (colorAnim.nMix + 1) & 3;
        }
        AnimatedColorTable[1] = {Rgb(v[1], v[1], v[1]), 7};
        AnimatedColorTable[2] = {Rgb(v[2], v[2], v[2]), 10};
        AnimatedColorTable[3] = {Rgb(v[3], 0, 0), 7};
        AnimatedColorTable[4] = {Rgb(0, v[4], 0), 7};
        AnimatedColorTable[5] = {Rgb(0, 0, v[5]), 7};
        AnimatedColorTable[6] = {Rgb(v[6], v[6], 0), 7};
        // Entries 7 and 8 add a second channel at a quarter of the first, e.g. v = 200 gives 50.
        AnimatedColorTable[7] = {Rgb(v[7], 0, v[7] >> 2), 7};
        AnimatedColorTable[8] = {Rgb(v[8] >> 2, 0, v[8]), 7};
        static constexpr int kMixR[4] = {1, 0, 0, 1};
        static constexpr int kMixG[4] = {0, 1, 0, 1};
        static constexpr int kMixB[4] = {0, 0, 1, 0};
        AnimatedColorTable[9] = {Rgb(kMixR[mix] * v[9], kMixG[mix] * v[9], kMixB[mix] * v[9]), 7};
        return;
    }
    if (!Screen.lpDDCon || !EdSystem.bPaletteAnimation || Screen.nBpp != 8) return;
    // Only every 6th call rotates, slowing the animation.
    if (++colorAnim.nPaletteCount < 6) return;
    colorAnim.nPaletteCount = 0;
    // Eight groups of four entries from 208 to 239 each move up one place, their last entry
    // wrapping to the first; only these 32 entries are sent.
    for (int first = 208; first < 240; first += 4) {
        const plat::PALETTEENTRY last = PaletteOrg[first + 3];
        for (int i = first + 3; i > first; --i) PaletteOrg[i] = PaletteOrg[i - 1];
        PaletteOrg[first] = last;
    }
    if (Screen.lpDDPalette) Screen.lpDDPalette->SetEntries(0, 208, 32, &PaletteOrg[208]);
}

void ResetPaletteAnimation() {
    colorAnim = ColorAnimation{};
    for (ANIMCOLOR& c : AnimatedColorTable) c = ANIMCOLOR{};
}

// Traced with low 0 and high 255: rising 250 with step 10 reaches 260, goes back to 250, turns and
// returns 0; falling 5 reaches -5, goes back to 5, turns and returns 1. A value that starts
// between the bounds never reaches them.
std::int32_t PingPongStep(std::int32_t* lpValue, std::int32_t* lpDir, std::int32_t nStep,
                          std::int32_t nLow, std::int32_t nHigh) {
    if (*lpDir == 0) {
        *lpValue += nStep;
        if (*lpValue >= nHigh) {
            *lpValue -= nStep;
            *lpDir = 1;
        }
        return 0;
    }
    *lpValue -= nStep;
    if (*lpValue <= nLow) {
        *lpValue += nStep;
        *lpDir = 0;
        return 1;
    }
    return 0;
}
