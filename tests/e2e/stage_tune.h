// A stage of the sample game given a tune of the sample's music: its stages are silent.
#pragma once

#include <string>

#include "data/database/database.h"
#include "data/project/stage_record.h"
#include "gen/sample_sounds.h"
#include "player_harness.h"

// `stage` is the stage file's path inside the project; `tune` a music record of the sample,
// played looped. False when the file cannot be read or written.
inline bool GiveStageATune(const PlayerProject& project, const std::string& stage, int tune) {
    cEdStage record;
    const std::string path = project.Path(stage);
    if (!record.LoadFromFile(path)) return false;
    record.nBgm = tune;
    record.nBgmParam = 1;
    // A record checks its tune against the database's table as it is written, and this
    // process has loaded no database: the table gets the size the project's has.
    EdDatabase.vecBgm.resize(gen::kStageMusic + 1);
    const bool saved = record.SaveToFile(path) != 0;
    EdDatabase.vecBgm.Clear();
    return saved;
}
