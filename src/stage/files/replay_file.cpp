/*
 * Saves and loads replay files and names them. SaveReplayFile writes the version, the stage body,
 * the input log and the progress snapshot in that order through one RecordWriter. LoadReplayFile
 * opens the file, records its version in dwFileVersion and hands the reader to LoadReplayRecord,
 * which reads the same order back. ProposeReplayName picks a free name in the replay folder, and
 * ChooseReplaySaveName offers it in the save dialog.
 */
#include "stage/files/replay_file.h"

#include <cstring>
#include <vector>

#include "base/format.h"
#include "base/globals.h"
#include "base/log.h"
#include "base/paths.h"
#include "data/player/game_progress.h"
#include "data/player/replay_log.h"
#include "data/player/system_ini.h"
#include "data/project/stage_record.h"
#include "data/serial/record_limits.h"
#include "gfx/display/display.h"
#include "gfx/display/file_dialogs.h"
#include "platform/os/host_path.h"
#include "platform/ui/message_box.h"
#include "stage/files/stage_value_repair.h"

namespace {

// The first version whose replay files end with the progress record.
constexpr std::uint32_t kReplayProgressVersion = 173;
// Used both as the proposal's folder and as the folder the save dialog opens in.
constexpr char kReplayFolder[] = "user_data\\rpl4\\";

}  // namespace

std::string ReplayExtension() {
    return Format("rpl4_%s", "747");
}

int SaveReplayFile(ReplayLog& log, std::string_view path, cEdStage& running, cEdStage& loaded,
                   GameProgress& snapshot) {
    RecordWriter writer;
    // The version comes first because the loader tests it to decide whether the stage has its
    // closing value and whether a progress record follows the log.
    writer.WriteU32(writer.Version());
    running.SaveForReplay(writer, loaded);
    log.Save(writer);
    snapshot.Save(writer);
    return WriteFileAtomically(path, writer.Bytes()) ? 1 : 0;
}

int LoadReplayFile(ReplayLog& log, std::string_view path, cEdStage& running, cEdStage& loaded,
                   GameProgress& progress, std::string* why) {
    const std::string file(path);  // the path may be the running stage's own
    RecordReader reader = ReadRecordFile(file, kReplayFileLimit);
    if (!reader.Ok()) {
        if (why) *why = "the file cannot be read";
        return 0;
    }
    dwFileVersion = reader.Version();
    if (!LoadReplayRecord(log, reader, running, loaded, progress, why)) return 0;
    running.strPath = file;
    return 1;
}

int LoadReplayRecord(ReplayLog& log, RecordReader& reader, cEdStage& running, cEdStage& loaded,
                     GameProgress& progress, std::string* why) {
    const auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return 0;
    };

    // Everything is read into locals first, so any failure below returns 0 with running, loaded,
    // the log and the progress all untouched.
    cEdStage stage;
    stage.Load(reader);
    if (reader.StoppedEarly()) return fail("the stage ends early or is damaged");
    if (reader.Version() >= kStageEndMarkCheckedVersion && stage.dwEndMark != STAGE_END_MARK)
        return fail("the stage does not end with its closing value");
    if (!stage.HasHero()) return fail("the stage has no hero");

    ReplayLog replay;
    replay.Load(reader);
    if (reader.StoppedEarly()) return fail("the input log ends early");
    if (!replay.IsSound()) return fail("the input log's counts or runs do not agree");

    // Starts as a copy, so a file older than version 173 leaves the progress exactly as it was.
    GameProgress snapshot = progress;
    const bool hasProgress = reader.Version() >= kReplayProgressVersion;
    if (hasProgress) {
        snapshot.Load(reader);
        if (reader.StoppedEarly()) return fail("the progress record ends early or is damaged");
    }

    RepairDamagedStageValues(stage);
    // The running stage takes the whole loaded stage but keeps its own path; LoadReplayFile then
    // sets the file's path.
    const std::string keepPath = running.strPath;
    running = stage;
    running.strPath = keepPath;
    loaded.CopySettingsFrom(running);
    loaded.FreePalettes();
    log.Assign(replay);
    log.Rewind();
    if (hasProgress) progress = snapshot;
    return 1;
}

std::string ProposeReplayName(std::string_view key) {
    if (key.empty()) return {};
    const std::string ext = ReplayExtension();
    std::string name;
    // When ReplaceExtension fails, the extension is appended after a dot instead.
    if (!ReplaceExtension(name, key, ext.c_str())) name = std::string(key) + "." + ext;
    StripDirectory(name);
    const std::string base = Format("%s%s", kReplayFolder, name.c_str());
    std::string candidate;
    // At most 81 candidates, with j changing fastest; the first name that does not exist wins, and
    // a failed suffix insertion offers the bare base.
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            if (!InsertNumberSuffix(candidate, base, i, j)) return base;
            if (!plat::FileExists(candidate)) return candidate;
        }
    }
    return candidate;  // every name is taken: the last one (NAME_88) is offered
}

int ChooseReplaySaveName(std::string& out, std::string_view key) {
    std::string proposal = ProposeReplayName(key);
    // The dialog starts in kReplayFolder, so only the bare name is put in its buffer.
    StripDirectory(proposal);
    char buffer[260] = {};
    // A proposal of 260 bytes or more would not fit, so the buffer is left empty and the dialog
    // starts with no name.
    if (proposal.size() < sizeof buffer) std::memcpy(buffer, proposal.c_str(), proposal.size() + 1);
    const std::string ext = ReplayExtension();
    const std::string description = Format("ReplayFile ( *.%s )", ext.c_str());
    const std::string pattern = Format("*.%s", ext.c_str());
    std::vector<char> filter;
    // The filter is a description and a pattern, each ending in a NUL, with one more NUL closing
    // the list.
    for (const std::string* s : {&description, &pattern}) {
        filter.insert(filter.end(), s->begin(), s->end());
        filter.push_back('\0');
    }
    filter.push_back('\0');
    const char* title = SystemIni.English != 0 ? "Save replay file" : "リプレイファイルの保存";
    // The dialog mode is switched on only while the dialog is open, and off again whether or not a
    // name was chosen.
    DDSetDialogMode(1);
    const bool chosen = GetSaveFileName(plat::GetActiveWindow(), buffer, kReplayFolder, title,
                                        filter.data(), ext.c_str(), 1);
    DDSetDialogMode(0);
    if (!chosen) return 0;
    out = buffer;
    return 1;
}
