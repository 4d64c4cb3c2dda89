// The first story save slot as a run left it, read back through the progress record's own
// load.
#pragma once

#include <string>
#include <vector>

#include "data/player/game_progress.h"
#include "data/serial/record_io.h"
#include "player_harness.h"

inline const char kSlotFile[] = "user_data/story/Story01.dat";

// *ok: the file exists and loaded whole.
inline GameProgress ReadSlot(const PlayerProject& project, bool* ok) {
    GameProgress p;
    const std::string bytes = PlayerProject::ReadFile(project.Path(kSlotFile));
    RecordReader reader =
        RecordReader::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    p.Load(reader);
    *ok = !bytes.empty() && !reader.StoppedEarly();
    return p;
}
