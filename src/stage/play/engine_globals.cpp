// Every mutable global and hook of src/stage and src/flow, with its program-start value:
//   lpGame (game_scene.h)                  the game scene           null
//   PauseMenuPos, ContinueMenuPos, RankingTablePos (game_scene.h)
//                                          menu positions           (320,272), (320,272), (184,64)
//   Stage (stage_state.h)                  the running stage: BlockMap, Player,
//                                          CharaList, ItemList and the tables built after a
//                                          load (AnimePatternTable, EffectPatternTable,
//                                          CharaEffectStates(Rev), ScrEffectStates(Rev))
//                                                                        empty, one assignment
//   block condition evaluator (block_map.h)
//                                          hook, set by the game scene   every list holds
//   geometry axes (actor_geometry.h)       hook, set by the game scene   the file's own two,
//                                                                        default axes
//   first-hero lookup (flow_install.h)     hook, set by the game scene   none
//   the stage's command account (command_budget.h)
//                                          installed commands            a new, empty one
//   the distance areas' shade counter (conditions.h)                     0
//   the refusal sound's cool-down of F1/F2 (game_scene.h)                0
//   the draw surfaces (graphic_source.h)   mark stretch, work surfaces   second mark copy,
//                                                                        67 and 70
//
// Not reset:
//   cParamDescTable (param_desc_table.h)   built once at start-up by BuildParamDescTable
//   the stage-load job (stage_load.cpp)    owned by the stage-load thread while it runs
//   the state log file (state_log.cpp)     reopened when the seams name another path
//   the kept command contexts (actor_services.cpp) and the item-get depth
//   (item_get_command.cpp)                 scoped: back to none and 0 when each pass or run
//                                          ends, however it ends
#include "stage/play/engine_globals.h"

#include "flow/command_budget.h"
#include "flow/conditions.h"
#include "flow/flow_install.h"
#include "scene/scene_globals.h"
#include "stage/actors/actor_geometry.h"
#include "stage/collision/block_map.h"
#include "stage/play/game_scene.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"
#include "stage/presentation/graphic_source.h"

void ResetEngineGlobals() {
    ResetSceneGlobals();
    lpGame = nullptr;
    PauseMenuPos = kPauseMenuStart;
    ContinueMenuPos = kContinueMenuStart;
    RankingTablePos = kRankingTableStart;
    Stage = StageState{};
    SetBlockConditionEvaluator(nullptr);
    SetGeometryAxes(nullptr, nullptr);
    GeomAxisX() = ScrollAxis{};
    GeomAxisY() = ScrollAxis{};
    SetFirstHeroLookup(nullptr);
    ResetStageCommandBudget();
    ResetDistanceAreaColour();
    ResetDrawSurfaces();
    ResetReplayHotKeys();
}
