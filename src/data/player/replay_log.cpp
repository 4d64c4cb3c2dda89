/*
 * Records and plays back input as run-length codes: RecordFrame adds each frame to a value list
 * and a run list per channel, and PlayFrame walks those pairs with a position and a frame count
 * per channel. Load and Save handle the seed, then the four lists as raw arrays. Rewind resets
 * only the play-back counters, and IsSound checks a loaded log before it is played.
 */
#include "data/player/replay_log.h"

#include "data/serial/record_visitor.h"

ReplayLog CurReplay;
ReplayLog PrevReplay;

namespace {

template <class T>
void LoadList(RecordReader& reader, CheckedVector<T>& list) {
    // The list is zero-filled to n, then read in one raw block of n * sizeof(T) bytes (3 int16
    // values are 6 bytes); a failed read leaves the list empty.
    const std::uint32_t n = reader.ReadCount(sizeof(T));
    list.Clear();
    list.resize(n, 0);
    if (n != 0 && !reader.Read(list.data(), n * sizeof(T))) list.Clear();
}

template <class T>
void SaveList(RecordWriter& writer, const CheckedVector<T>& list) {
    writer.WriteU32(list.Size());
    if (!list.empty()) writer.Write(list.data(), list.size() * sizeof(T));
}

// One channel's step: the value of the current run, and the run advanced when it has been
// played whole ("reached or passed": a damaged run length below 1 lasts one frame).
std::int16_t Step(const CheckedVector<std::int16_t>& values,
                  const CheckedVector<std::int32_t>& runs, std::int32_t& pos, std::int32_t& frame) {
    // PlayFrame has already checked pos against values. A value with no matching run counts as a
    // run of 1. With runs {3}, the first value is returned three times: frame goes 1 and 2, then
    // reaches 3 and moves pos to 1.
    const std::int16_t value = values[pos];
    ++frame;
    const std::int32_t run = pos < static_cast<int>(runs.Size()) ? runs[pos] : 1;
    if (frame >= run) {
        frame = 0;
        ++pos;
    }
    return value;
}

void Record(CheckedVector<std::int16_t>& values, CheckedVector<std::int32_t>& runs,
            std::int16_t value) {
    // Recording 5, 5, 7 gives values {5, 7} and runs {2, 1}. An empty run list starts a new pair
    // even when the value repeats.
    if (!values.empty() && values.back() == value && !runs.empty()) {
        ++runs.back();
        return;
    }
    values.push_back(value);
    runs.push_back(1);
}

}  // namespace

ReplayLog::ReplayLog() {
    Rebind(kCurrentDataVersion);
    Clear();
}

void ReplayLog::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&m_nSeed, 1, "m_nSeed");
}

void ReplayLog::Clear() {
    SerialRecord::Reset();
    m_vecDirValue.Clear();
    m_vecButtonValue.Clear();
    m_vecDirRun.Clear();
    m_vecButtonRun.Clear();
    Rewind();
}

void ReplayLog::Rewind() {
    m_nDirPos = m_nButtonPos = 0;
    m_nDirFrame = m_nButtonFrame = 0;
}

void ReplayLog::Load(RecordReader& reader) {
    SerialRecord::Load(reader);
    LoadList(reader, m_vecDirValue);
    LoadList(reader, m_vecButtonValue);
    LoadList(reader, m_vecDirRun);
    LoadList(reader, m_vecButtonRun);
}

void ReplayLog::Describe(RecordVisitor& visitor) {
    const auto list = [&visitor](const char* name, const auto& values) {
        for (int i = 0; i < static_cast<int>(values.Size()); ++i)
            visitor.Value(Format("%s[%d]", name, i), values[i]);
    };
    list("m_vecDirValue", m_vecDirValue);
    list("m_vecButtonValue", m_vecButtonValue);
    list("m_vecDirRun", m_vecDirRun);
    list("m_vecButtonRun", m_vecButtonRun);
}

void ReplayLog::Save(RecordWriter& writer) {
    SerialRecord::Save(writer);
    SaveList(writer, m_vecDirValue);
    SaveList(writer, m_vecButtonValue);
    SaveList(writer, m_vecDirRun);
    SaveList(writer, m_vecButtonRun);
}

void ReplayLog::RecordFrame(std::int16_t dir, std::int16_t button) {
    Record(m_vecDirValue, m_vecDirRun, dir);
    Record(m_vecButtonValue, m_vecButtonRun, button);
}

int ReplayLog::PlayFrame(std::int16_t out[2]) {
    // Both positions are checked before either Step, so Step's values[pos] is in range and out is
    // left untouched when 1 is returned.
    if (m_nDirPos < 0 || m_nButtonPos < 0 || m_nDirPos >= static_cast<int>(m_vecDirValue.Size()) ||
        m_nButtonPos >= static_cast<int>(m_vecButtonValue.Size()))
        return 1;
    out[0] = Step(m_vecDirValue, m_vecDirRun, m_nDirPos, m_nDirFrame);
    out[1] = Step(m_vecButtonValue, m_vecButtonRun, m_nButtonPos, m_nButtonFrame);
    return 0;
}

// Copying onto itself is skipped. The play-back positions and frame counts keep their old values;
// Rewind sets them back to the first frame.
void ReplayLog::Assign(const ReplayLog& source) {
    if (this == &source) return;
    m_nSeed = source.m_nSeed;
    m_vecDirValue = source.m_vecDirValue;
    m_vecButtonValue = source.m_vecButtonValue;
    m_vecDirRun = source.m_vecDirRun;
    m_vecButtonRun = source.m_vecButtonRun;
}

bool ReplayLog::IsSound() const {
    // Step tolerates a missing run or a run below 1, so a log it could still play is rejected here
    // when it breaks either rule.
    if (m_vecDirValue.Size() != m_vecDirRun.Size()) return false;
    if (m_vecButtonValue.Size() != m_vecButtonRun.Size()) return false;
    for (std::int32_t run : m_vecDirRun)
        if (run < 1) return false;
    for (std::int32_t run : m_vecButtonRun)
        if (run < 1) return false;
    return true;
}
