/*
 * Runs the challenge stage-select menu. On entry it restores the row and top remembered in the
 * scene manager, then renders the whole 640x480 list into one off-screen scene surface; each frame
 * copies that surface to the back buffer. The list handler scrolls a window of at most kPage rows
 * and redraws the list whenever the selection or the ranking view changes. On confirm it loads the
 * numbered challenge stage through LoadStageForPlayHook and hands over to the game scene.
 * Progress, EdSystem, SceneMgr and MenuCursor carry the state it reads and writes.
 */
#include "scene/stage_select_scene.h"

#include <algorithm>
#include <cstdio>

#include "base/globals.h"
#include "base/message_box.h"
#include "base/sjis.h"
#include "base/window_requests.h"
#include "data/player/game_progress.h"
#include "data/player/ranking.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "gfx/text/font.h"
#include "gfx/text/font_tables.h"
#include "platform/os/messages.h"
#include "scene/menu_cursor.h"
#include "scene/ranking_draw.h"
#include "scene/scene_manager.h"

// Set elsewhere. While it is null, every confirm is refused with an error box.
StageForPlayLoader LoadStageForPlayHook = nullptr;

namespace {

constexpr int kWindowSheet = 45;
constexpr int kAccessorySheet = 49;

constexpr int kTextRowLabel = 0;
constexpr int kTextBestHeading = 3;
constexpr int kTextTotal = 4;

// Values stored in m_nState. kStateList is the handler slot filled in the constructor.
enum : int { kStateList = 1, kStateLeave = 2 };

bool ChallengeKeepsRankings() {
    return EdSystem.vecRankingRules[PLAYMODE_CHALLENGE].bEnabled != 0;
}

// Counts decimal digits by repeated division, in long long so no step can overflow. For example,
// 12345 gives 5, while zero and negatives give 1. The result is capped at 11.
int Digits(std::int32_t value) {
    int n = 1;
    for (long long v = value; v >= 10; v /= 10) ++n;
    return std::min(n, 11);
}

// The record of challenge stage index s; a list shorter than the stages shows them as not
// cleared, without a score.
const ChallengeRecord* Record(int s) {
    if (s < 0 || s >= static_cast<int>(Progress.m_vecChallenge.Size())) return nullptr;
    return &Progress.m_vecChallenge[s];
}

}  // namespace

// Builds the path of challenge stage n with at least two digits. For example, n = 3 gives
// data\stg4\c03-1.stg4.
std::string ChallengeStageName(int n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d-1.%s", "data\\stg4\\c", n, "stg4");
    return name;
}

cStageSelectScene::cStageSelectScene()
    : cMenuSceneStates(kWideMenuLatchMask, {kAccessorySheet, kWindowSheet}) {
    m_Handlers[kStateList] = &cStageSelectScene::OnList;
}

void cStageSelectScene::UpdateCounts() {
    // With bChallengeAllOpen every configured stage is listed; otherwise only the stages Progress
    // has opened are listed. A negative count becomes 0.
    m_nStageCount = std::max(
        EdSystem.bChallengeAllOpen != 0 ? EdSystem.nChallengeStages : Progress.m_nChallengeOpen, 0);
    // A remembered top past the list (fewer stages open than before) comes back into it.
    m_nTop = std::clamp(m_nTop, 0, std::max(m_nStageCount - kPage, 0));
    // Rows shown run from m_nTop to the end of the list, at most one page. With no stages this is
    // 0.
    m_nRows = std::min(m_nStageCount - m_nTop, kPage);
}

void cStageSelectScene::Enter() {
    const bool loaded = EnterCommon(2);
    MenuCursor.Current()->nRow = SceneMgr.m_nSelectRow;
    m_nTop = SceneMgr.m_nSelectTop;
    // Stage numbers are one-based, so row r selects stage r + 1. This also loads that stage's
    // ranking before the first draw.
    SelectStage(MenuCursor.Current()->nRow + 1);
    m_nStep = 0;
    // Without its images the program is closing already.
    if (loaded) BuildListSurface();
}

void cStageSelectScene::SelectStage(int n) {
    Progress.SetStageFile(ChallengeStageName(n).c_str());
    // The ranking file is chosen by the stage base name Progress holds after SetStageFile.
    if (SceneMgr.m_bRanking != 0)
        LoadRankingFile(Ranking, SceneMgr.m_nPlayMode, Progress.m_strStageBase);
}

void cStageSelectScene::BuildListSurface() {
    // Earlier surfaces are dropped so the list is always SceneSurfaces[0]. If the 640x480 surface
    // cannot be made, the window is asked to close.
    SceneSurfaces.clear();
    SceneSurfaceDefs.Clear();
    if (!DDAddSurfaceToVector(SceneSurfaces, SceneSurfaceDefs, 640, 480, 0, 0, 0, nullptr)) {
        plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
        return;
    }
    DrawList();
}

bool cStageSelectScene::TotalLine(int* lpX) {
    const std::int32_t total = Progress.m_nTotalBest;
    if (EdSystem.bChallengeShowTotal == 0 || total <= 0) return false;
    *lpX = 320 - (CountSjisChars(EdSystem.vecTexts[kTextTotal]) + Digits(total)) * 16 / 2;
    return true;
}

// Redraws the whole list surface from current progress: frame, heading, the optional total, the
// best-score heading when rankings are hidden, one row per visible stage, and the ranking table
// when shown.
void cStageSelectScene::DrawList() {
    if (SceneSurfaces.empty()) return;
    DDSURFACEDATA* list = &SceneSurfaces[0];
    Font32.DrawWindow(list, 1, 1, 638, 478);
    const std::string& heading = EdSystem.vecTitleMenu[TITLE_CHALLENGE].strItemText;
    // Each heading character is 32 dots wide, so half the heading's width is 16 dots per
    // character.
    Font32.DrawF(list, 320 - 16 * CountSjisChars(heading), 32, "%s", heading.c_str());
    int x = 0;
    if (TotalLine(&x))
        Font16.DrawF(list, x, 88, "%s%d", EdSystem.vecTexts[kTextTotal].c_str(),
                     Progress.m_nTotalBest);
    const bool showBest = EdSystem.bChallengeShowHighScore != 0;
    if (Progress.m_bShowRanking == 0 && showBest)
        Font32.DrawF(list, 32, 128, "         %s", EdSystem.vecTexts[kTextBestHeading].c_str());
    // The counts are refreshed here because Draw and FadeIn reach this before OnList has run.
    UpdateCounts();
    const std::string& label = EdSystem.vecTexts[kTextRowLabel];
    // The clear-mark column starts after the label plus four 32-dot cells. For example, a
    // 3-character label gives c = 224; the best score goes 64 dots to the right of it.
    const int c = (CountSjisChars(label) + 4) * 32;
    for (int i = 0; i < m_nRows; ++i) {
        const int s = m_nTop + i;
        const int y = kRowsY + kRowStep * i;
        Font32.DrawF(list, 64, y, "%s%d", label.c_str(), s + 1);
        const ChallengeRecord* record = Record(s);
        if (record && record->m_bCleared != 0)
            DDBltRect(list, c, y, 32, 32, &StdSD[kAccessorySheet], 96, 0, DDBLT_COLORKEY);
        // A stage without a record shows 0 as its best.
        if (showBest) Font32.DrawF(list, c + 64, y, "%d", record ? record->m_nBest : 0);
    }
    if (ChallengeKeepsRankings() && Progress.m_bShowRanking != 0)
        DrawRankTable(list, Ranking, 292, 108, Progress.m_nRankTable, -1);
}

void cStageSelectScene::Draw() {
    if (!SceneSurfaces.empty()) {
        DDSURFACEDATA& list = SceneSurfaces[0];
        // A surface flagged bLost is redrawn before it is copied, then marked valid again.
        if (list.bLost) {
            DrawList();
            list.bLost = 0;
        }
        DDBltRect(&Screen.BackBuffer, 0, 0, 640, 480, &list, 0, 0, 0);
    }
    AnimatePaletteColors();
}

void cStageSelectScene::FadeIn() {
    if (Screen.nBpp == 8) DrawList();
    Draw();
    // Once the fade completes, the list handler takes over.
    if (cMenuSceneBase::FadeInStep()) m_nState = kStateList;
}

void cStageSelectScene::OnList() {
    const cInput& input = InputList[0];
    UpdateCounts();
    MenuCursor.MoveList(input, 1, &m_nTop, kRowsY, kRowStep, kCursorX, m_nRows, m_nStageCount, 1);
    PlayCursorSe(input, 3, 0);
    const int row = MenuCursor.Current()->nRow;
    // Any direction input reselects and redraws, which also reloads the ranking file for the new
    // row.
    if (input.wDir != 0) {
        SelectStage(row + 1);
        DrawList();
    }
    if (input.wButton & kMenuConfirm) {
        const std::string name = ChallengeStageName(row + 1);
        // If there is no hook, or the hook fails, the confirm is refused and the scene stays in
        // the list.
        if (!LoadStageForPlayHook || !LoadStageForPlayHook(name, 1, &EdStage)) {
            PlaySystemSe(SystemSe::Refusal);
            ErrorBoxF("ステージファイル %s が読み込めません！", name.c_str());
            return;
        }
        PlaySystemSe(SystemSe::Confirm);
        GameProgress& p = Progress;
        p.SetStageFile(EdStageWork.strPath.c_str());
        p.m_nSeriesIndex = 1;
        // Holds the one-based stage number.
        p.m_nClearSwitch = row + 1;
        if (EdSystem.vecLivesLimited[PLAYMODE_CHALLENGE] == 0) {
            p.m_nContinueLives = kUnlimitedLives;
            p.m_nLives = kUnlimitedLives;
        } else {
            p.m_nContinueLives = EdSystem.vecStartLives[PLAYMODE_CHALLENGE];
            // With limited lives, one of the start lives is taken for the life in play.
            p.m_nLives = LivesPlus(p.m_nContinueLives, -1);
        }
        // The stage goes on with its further parts.
        p.m_bSeries = 1;
        // The row and top are saved so that Enter puts the cursor back here when this scene
        // returns.
        SceneMgr.m_nSelectRow = row;
        SceneMgr.m_nSelectTop = m_nTop;
        SceneMgr.m_nNextScene = SCENE_GAME;
        SceneMgr.m_nPrevScene = SCENE_STAGESELECT;
        m_nState = kStateLeave;
        return;
    }
    if (input.wButton & kMenuCancel) {
        PlaySystemSe(SystemSe::Cancel);
        SceneMgr.m_nNextScene = SCENE_TITLE;
        SceneMgr.m_nPrevScene = SCENE_STAGESELECT;
        m_nState = kStateLeave;
        return;
    }
    if (input.wButton & kMenuButton3) {
        if (ChallengeKeepsRankings()) {
            PlaySystemSe(SystemSe::TableSwitch);
            Progress.m_bShowRanking = Progress.m_bShowRanking != 0 ? 0 : 1;
            DrawList();
        } else {
            // When challenge rankings are off, the key only clears the flag.
            Progress.m_bShowRanking = 0;
        }
    } else if ((input.wButton & kMenuButton4) && ChallengeKeepsRankings()) {
        // Cycling needs at least two enabled tables; the list is redrawn either way.
        if (EdSystem.CountEnabled(SceneMgr.m_nPlayMode) >= 2) {
            PlaySystemSe(SystemSe::TableSwitch);
            Progress.CycleRankingTable(SceneMgr.m_nPlayMode, 1);
        }
        DrawList();
    }
    // The list is copied first and the cursor is drawn over it on the back buffer.
    Draw();
    const CursorState& cur = *MenuCursor.Current();
    DDBltRect(&Screen.BackBuffer, cur.nX, cur.nY, 32, 32, &StdSD[kAccessorySheet], 0, 0,
              DDBLT_COLORKEY);
}

void cStageSelectScene::Leave() {
    // Called every frame until the fade-out finishes. Only then is the cursor stack reset and the
    // next scene handed over.
    if (!cMenuSceneBase::FadeOutStep()) return;
    MenuCursor.Reset();
    cMenuSceneBase::HandOver(SCENE_STAGESELECT);
}
