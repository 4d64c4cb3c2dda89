// A replay file read whole as one record, outside play (the record dumper reads it so): the
// stage it was recorded on, the input log, and from version 173 on the progress it began
// with. Play loads replay files through the stage's own checks instead.
#pragma once

#include <cstdint>

#include "data/player/game_progress.h"
#include "data/player/replay_log.h"
#include "data/project/stage_record.h"
#include "data/serial/serial_record.h"

// The first version whose replay files end with the progress record.
inline constexpr std::uint32_t kReplayProgressVersion = 173;

class ReplayFileRecord : public SerialRecord {
public:
    ReplayFileRecord();
    void Rebind(std::uint32_t version) override;
    // The three parts in turn; a part cut short ends the read there.
    void Load(RecordReader& reader) override;
    void Save(RecordWriter& writer) override;
    void Describe(RecordVisitor& visitor) override;

    cEdStage m_Stage;
    ReplayLog m_Log;
    GameProgress m_Progress;
    bool m_bHasProgress = false;  // the file held the progress part
};
