// Every mutable global and hook of src/scene, with its program-start value:
//   SceneMgr (scene_manager.h)             the scene manager        no scenes, zero-filled
//   MakeGameScene (scene_manager.h)        hook: makes the game scene, set by the
//                                          composition root         null
//   SceneSurfaces, SceneSurfaceDefs (scene_manager.h)
//                                          the scenes' surfaces     empty
//   stage-image restorer (scene_manager.h) hook, set by the play scene   null
//   bBltPresent (scene_manager.h)          present by blit          0
//   frame-rate overlay (scene_manager.h)   ring, average, text      ResetFpsOverlay
//   palette animation and AnimatedColorTable (scene_manager.h)
//                                          channels, counters       ResetPaletteAnimation
//   MenuCursor (menu_cursor.h)             the menus' cursor        one zeroed state
//   bMenuWindowFont (menu_window.h)        menus drawn               0
//   WorldMapHeroTicks (world_map_scene.h)  the map hero's walk cycle 0
//   LoadStageForPlayHook (stage_select_scene.h)
//                                          hook: the stage loader, set by the
//                                          composition root         null
#include "scene/scene_globals.h"

#include "data/project/data_globals.h"
#include "gfx/display/gfx_globals.h"
#include "scene/menu_cursor.h"
#include "scene/menu_window.h"
#include "scene/scene_manager.h"
#include "scene/stage_select_scene.h"
#include "scene/world_map_scene.h"
#include "sound/sound_globals.h"

void ResetSceneGlobals() {
    // The first layer that stands on data, sound and drawing composes their resets, in the
    // order the layers are listed.
    ResetDataGlobals();
    ResetSoundGlobals();
    ResetGfxGlobals();
    SceneMgr.DeleteScenes();
    SceneMgr = cSceneManager{};
    MakeGameScene = nullptr;
    SetStageImageRestorer(nullptr);
    SceneSurfaces.clear();
    SceneSurfaceDefs.Clear();
    bBltPresent = 0;
    ResetFpsOverlay();
    ResetPaletteAnimation();
    MenuCursor.Reset();
    bMenuWindowFont = 0;
    LoadStageForPlayHook = nullptr;
    WorldMapHeroTicks = 0;
}
