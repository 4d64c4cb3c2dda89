/*
 * Reads and writes a replay file as three records in a fixed order: the stage, the input log and,
 * only from kReplayProgressVersion on, the starting progress. m_bHasProgress records whether that
 * third part was read, and Describe shows the progress only when it was.
 */
#include "data/player/replay_file_record.h"

#include "data/serial/record_visitor.h"

ReplayFileRecord::ReplayFileRecord() {
    Rebind(kCurrentDataVersion);
}

void ReplayFileRecord::Rebind(std::uint32_t) {
    RebindNone(*this);
}

void ReplayFileRecord::Load(RecordReader& reader) {
    m_bHasProgress = false;
    m_Stage.Load(reader);
    if (reader.StoppedEarly()) return;
    m_Log.Load(reader);
    if (reader.StoppedEarly() || reader.Version() < kReplayProgressVersion) return;
    m_Progress.Load(reader);
    m_bHasProgress = true;
}

void ReplayFileRecord::Save(RecordWriter& writer) {
    m_Stage.Save(writer);
    m_Log.Save(writer);
    if (writer.Version() >= kReplayProgressVersion) m_Progress.Save(writer);
}

void ReplayFileRecord::Describe(RecordVisitor& visitor) {
    visitor.Child("stage", m_Stage);
    visitor.Child("log", m_Log);
    if (m_bHasProgress) visitor.Child("progress", m_Progress);
}
