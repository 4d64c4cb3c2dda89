// Every mutable global of src/data, with its program-start value:
//   EdDatabase (database.h)            the database records        defaults
//   EdWorldMap (world_map.h)           the world map                empty
//   EdCommonPalette (common_palette.h) the common palettes          defaults
//   EdSystem (system_record.h)         the system record            defaults
//   SystemIni (system_ini.h)           System.ini settings          defaults
//   Option (option_record.h)           the player's options         defaults
//   BootSettings (boot_settings.h)     the start dialog's choice    defaults
//   WindowPlacement (window_placement.h) the saved window placement all 0
//   EdStage (stage_record.h)           the stage being read         empty stage
//   EdStageWork (stage_record.h)       the stage being played       empty stage
//   dwDataVersion (serial_record.h)    version records are written at  current version
//   dwFileVersion (serial_record.h)    version of the file being read  0
//   bStripCR (serial_record.h)         CR dropped from read text       1
//   Progress, CurReplayProgress, PrevReplayProgress (game_progress.h)
//                                      the play's progress          empty progress
//   SlotSummaries (save_slots.h)       the slot lists' summaries    99 unused
//   CurReplay, PrevReplay (replay_log.h) the replay logs            empty
//   Ranking (ranking.h)                the shown stage's tables     the default set
//
// Not reset:
//   the stage palette registration (palette_inheritance.h)
//                                      taken once for the life of the program; it points
//                                      at EdStageWork, which stays where it is
//   flow nesting depth and inheritance budget (flow_records.cpp, palette_inheritance.cpp)
//                                      per thread, back to their start when a read ends
#include "data/project/data_globals.h"

#include "base/base_globals.h"
#include "data/database/database.h"
#include "data/palette/common_palette.h"
#include "data/player/boot_settings.h"
#include "data/player/game_progress.h"
#include "data/player/option_record.h"
#include "data/player/ranking.h"
#include "data/player/replay_log.h"
#include "data/player/save_slots.h"
#include "data/player/system_ini.h"
#include "data/player/window_placement.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "data/project/world_map.h"
#include "data/serial/serial_record.h"

void ResetDataGlobals() {
    ResetBaseGlobals();
    EdDatabase.SetDefaults();  // not assignable; its defaults and no reversed copies
    EdDatabase.vecCharaEffectRev.Clear();
    EdDatabase.vecScrEffectRev.Clear();
    EdWorldMap = cEdWorldMap{};
    EdCommonPalette = cEdCommonPalette{};
    EdSystem = cEdSystem{};
    SystemIni = cSystemIni{};
    Option = OptionData{};
    BootSettings = cBootSettings{};
    WindowPlacement = cWindowPlacement{};
    EdStage = cEdStage{};
    EdStageWork = cEdStage{};
    dwDataVersion = kCurrentDataVersion;
    dwFileVersion = 0;
    bStripCR = 1;
    Progress = GameProgress{};
    CurReplayProgress = GameProgress{};
    PrevReplayProgress = GameProgress{};
    ResetSlotSummaries();
    CurReplay.Clear();
    PrevReplay.Clear();
    Ranking.Reset();
}
