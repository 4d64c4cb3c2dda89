// Drawing the play screen: the layers in their fixed order, and what drawing finishes off
// on the way. The end of a dying character's death animation removes it, and the end of the
// hero's starts the retry, the continue menu or game over, so drawing runs in every frame,
// headless runs included.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/sjis.h"
#include "data/player/game_progress.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "flow/conditions.h"
#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface_tables.h"
#include "gfx/text/font_tables.h"
#include "platform/os/threads.h"
#include "scene/scene_manager.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/object_walk.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/actor_services.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"
#include "stage/play/z_passes.h"
#include "stage/presentation/graphic_source.h"

namespace {

constexpr int kZPasses = ZPassOrder::kPasses;

int ZPass(int z) {
    return ZPassOrder::PassOf(z);
}

bool SheetLost(const DDSURFACEDATA& sd) {
    return sd.bLost != 0;
}

// DrawChara for a character whose picture is not drawn: dying, off screen or transparent.
// Apart from the drawn one's few lines, which the walk over the characters then takes in.
[[gnu::noinline]] int DrawUnshownChara(cCharaActor& chara, int frozen) {
    if (chara.m_bDying) return chara.DrawDying(&Screen.BackBuffer, frozen);
    if (!chara.m_bOnScreen) {
        // Off screen the animation and effect only run on when the character is set to
        // keep animating there.
        if (chara.m_Chara.nField49 != 0) chara.AnimateUndrawn(frozen);
        return 0;
    }
    chara.AnimateUndrawn(frozen);
    chara.DrawHpGauge(&Screen.BackBuffer, frozen);
    chara.DrawSpGauge(&Screen.BackBuffer, frozen);
    return 0;
}

}  // namespace

void cGameScene::Draw(DrawFlags flags) {
    const int frozen = (flags & kDrawFrozen) ? 1 : 0;
    if (SheetLost(StdSD[kShotCellSheet]) || SheetLost(StdSD[kShotCellSheet + 1]))
        BuildShotCellSheets();
    // A running screen effect needs the finished picture as its source: in Direct3D the
    // frame is drawn into the virtual back buffer.
    if (m_ScreenEffect.nNumber != 0) D3DSetVirBackBuffer(1);
    ScrollBackgrounds();
    DrawBackgrounds(&Screen.BackBuffer, 0);
    // With the stage hidden during the pause, only the front backgrounds and the screen
    // colour follow.
    if (!(flags & kDrawKeepStage) && m_nState == GAMESTATE_PAUSE && EdSystem.bPauseLayer) {
        DrawBackgrounds(&Screen.BackBuffer, 1);
        DrawScreenColor(frozen);
        return;
    }
    DrawPictures(&Screen.BackBuffer, 0, frozen);
    DrawBlocks(&Screen.BackBuffer, 0);

    const bool layered = EdStageWork.bLayered != 0;
    ObjectWalk<cCharaActor> charas(Stage.CharaList);
    // The characters of the walk sorted into their passes, while the list is as it was then.
    ZPassOrder passes;
    std::uint64_t sortedAt = 0;
    bool sorted = false;
    for (int pass = 0; pass < (layered ? kZPasses : 1); ++pass) {
        // DrawHero may set the stage up again (a retry), which replaces every object.
        if (!Stage.Player.Empty() && (!layered || ZPass(Stage.Player[0].m_Chara.nZ) == pass))
            DrawHero(frozen);
        DrawItems(pass, layered, frozen);
        charas.Retake();
        // Asked after the hero: its retry may have set the stage up again.
        const ViewPlace view = CurrentViewPlace();
        auto draw = [&](std::size_t i) {
            cCharaActor* chara = charas[i];
            if (chara && DrawChara(*chara, frozen, view)) RemoveChara(*chara);
        };
        if (!layered) {
            for (std::size_t i = 0; i < charas.Size(); ++i) {
                plat::ExitPointEvery(i);
                draw(i);
            }
        } else {
            // A character removed (or the stage set up again) on the way changes the walk.
            if (!sorted || sortedAt != Stage.CharaList.Stamp()) {
                passes.Sort(charas.Size(), [&](std::size_t i) {
                    const cCharaActor* chara = charas[i];
                    return chara ? chara->m_Chara.nZ : 0;
                });
                sortedAt = Stage.CharaList.Stamp();
                sorted = true;
            }
            const std::span<const std::uint32_t> own = passes.Pass(pass);
            for (std::size_t k = 0; k < own.size(); ++k) {
                plat::ExitPointEvery(k);
                draw(own[k]);
            }
        }
        DrawProjectiles(layered ? pass : -1, frozen);
    }
    DrawBlocks(&Screen.BackBuffer, 1);
    DrawBackgrounds(&Screen.BackBuffer, 1);
    DrawDistanceConditionAreas(&Screen.BackBuffer);
    if (!Stage.Player.Empty()) Stage.Player[0].DrawSight(&Screen.BackBuffer);
    DrawPictures(&Screen.BackBuffer, 1, frozen);
    // The effects; one that reports its end goes.
    DDBeginSpriteBatch(0);
    for (auto it = m_listEffect.begin(); it != m_listEffect.end();) {
        if (it->Draw(&Screen.BackBuffer, frozen))
            it = m_listEffect.erase(it);
        else
            ++it;
    }
    DDEndSpriteBatch();
    DrawMessages(&Screen.BackBuffer, frozen);
    // The screen effect transforms everything drawn so far, not the status bar.
    RunScreenEffect(frozen);
    DrawStatusBar(&Screen.BackBuffer);
    DrawTimeLimit(&Screen.BackBuffer, (flags & kDrawSound) ? 1 : 0);
    if (flags & kDrawHelpText) DrawHelpText(&Screen.BackBuffer);
    AnimatePaletteColors();
    DrawScreenColor(frozen);
}

void cGameScene::DrawItems(int pass, bool layered, int frozen) {
    DDBeginSpriteBatch(1);
    DDRegisterSpriteSurface(&StdSD[kMarkSheet]);
    for (cItemObject& item : Stage.ItemList) {
        if (!item.m_bPresent || item.m_Item.bHidden || !item.IsOnScreen()) continue;
        if (layered && ZPass(item.m_Item.nField10) != pass) continue;
        item.UpdateScreenRect();
        item.Draw(&Screen.BackBuffer, frozen);
    }
    DDEndSpriteBatch();
}

void cGameScene::DrawHelpText(DDSURFACEDATA* target) {
    int index = -1;
    if (bTestPlay)
        index = kHelpTextDirectPlay;
    else if (bEditorLaunch)
        index = kHelpTextEditor;
    if (index < 0 || index >= static_cast<int>(EdSystem.vecTexts.Size())) return;
    const std::string& text = EdSystem.vecTexts[index];
    Font16.Draw(target, 320 - (CountSjisChars(text) * 16) / 2, 456, text.c_str(), 0);
}

void cGameScene::DrawScreenColor(int frozen) {
    m_ScreenColor.Draw(frozen);
}

void cGameScene::DrawHero(int frozen) {
    cHeroActor& hero = Stage.Player[0];
    hero.UpdateScreenRect();
    if (hero.m_bDying) {
        // The decision is taken once, in play: the continue menu, game over and the pause
        // draw the hero lying there too. The hero is not touched after it: the decision may
        // set the stage up again.
        if (hero.DrawDying(&Screen.BackBuffer, frozen) && m_nState == GAMESTATE_PLAY) HeroDown();
        return;
    }
    hero.DrawHitBoxes(&Screen.BackBuffer, frozen);
    hero.DrawHpGauge(&Screen.BackBuffer, frozen);
    hero.DrawSpGauge(&Screen.BackBuffer, frozen);
}

int cGameScene::DrawChara(cCharaActor& chara, int frozen) {
    return DrawChara(chara, frozen, CurrentViewPlace());
}

int cGameScene::DrawChara(cCharaActor& chara, int frozen, const ViewPlace& view) {
    if (chara.m_bDying || !chara.m_bOnScreen || chara.m_Chara.bTransparent != 0)
        return DrawUnshownChara(chara, frozen);
    chara.DrawActor(&Screen.BackBuffer, frozen, view);
    chara.DrawHpGauge(&Screen.BackBuffer, frozen);
    chara.DrawSpGauge(&Screen.BackBuffer, frozen);
    chara.DrawCarriedItemIcon(&Screen.BackBuffer);
    return 0;
}

void cGameScene::HeroDown() {
    // A replay shows the same play again from its checkpoint.
    if (SceneMgr.m_nTitleChoice == TITLE_REPLAY) {
        Progress.RestoreCheckpoint(1, SceneMgr.m_nPlayMode);
        SetStage(1, 1);
        m_nState = GAMESTATE_STAGESTART;
        return;
    }
    if (!UseLife(Progress)) {
        m_nState = GAMESTATE_GAMEOVER;
        return;
    }
    if (EdStageWork.bRestoreStatus) Progress.ClearMaskedCounters();
    Progress.RestoreCheckpoint(0, SceneMgr.m_nPlayMode);
    if (SceneMgr.m_nPlayMode == PLAYMODE_STORY && EdSystem.bStoryContinueMenu) {
        m_nStep = 0;
        m_nState = GAMESTATE_CONTINUE;
        return;
    }
    SetStage(1, 0);
    m_nState = GAMESTATE_STAGESTART;
}
