// The ranking file of a stage and play mode.
#include <string>

#include "base/format.h"
#include "base/log.h"
#include "base/paths.h"
#include "data/player/ranking.h"
#include "data/serial/record_limits.h"

int MakeRankingPath(std::string& out, int mode, std::string_view key) {
    // The mode indexes this table, so only modes 0 to 2 have a folder; 3 (replay) and any other
    // value are rejected below.
    static constexpr int kFolders[] = {kPathStoryRanking, kPathChallengeRanking, kPathFreeRanking};
    if (mode < 0 || mode > 2) return 0;
    std::string name(key);
    StripDirectory(name);
    std::string path;
    FormatString(path, "%s%s%s", DataPathTable[kFolders[mode]], name.c_str(),
                 ExtensionTable[kExtRanking]);
    // A path that is too long fails before out is touched.
    if (path.size() > kMaxPathLength) return 0;
    out = std::move(path);
    return 1;
}

int LoadRankingRecord(RankSet& set, RecordReader& reader) {
    // The file is read into a fresh set, so a partly read file never reaches set; on a stopped
    // read, set is reset instead.
    RankSet loaded;
    loaded.Load(reader);
    if (reader.StoppedEarly()) {
        set.Reset();
        return 0;
    }
    // Exactly five tables of twenty places, whatever the file held.
    loaded.m_vecTable.resize(kRankTables);
    for (RankTable& table : loaded.m_vecTable) {
        const std::int32_t order = table.m_bHigherFirst;
        // Reset pads or trims the places to 20 but also sets the order flag to 0, so the loaded
        // flag is saved before it and restored after.
        table.Reset();
        table.m_bHigherFirst = order;
    }
    // This also gives set the fresh set's empty m_strFile; LoadRankingFile binds the path
    // afterwards.
    set = loaded;
    return 1;
}

int LoadRankingFile(RankSet& set, int mode, std::string_view key) {
    std::string path;
    if (!MakeRankingPath(path, mode, key)) {
        set.Reset();
        set.m_strFile.clear();
        return 0;
    }
    RecordReader reader = ReadRecordFile(path, kRankingFileLimit);
    const int loaded = reader.Ok() ? LoadRankingRecord(set, reader) : 0;
    // An unreadable file resets the set here; a damaged one was already reset by
    // LoadRankingRecord. Either way the set is bound to path.
    if (!reader.Ok()) set.Reset();
    set.m_strFile = path;
    return loaded;
}

void BindRankingFile(RankSet& set, int mode, std::string_view key) {
    std::string path;
    if (!MakeRankingPath(path, mode, key)) path.clear();
    set.m_strFile = path;
}

int SaveRankingFile(RankSet& set, int mode, std::string_view key) {
    std::string path;
    if (!MakeRankingPath(path, mode, key)) return 0;
    // A set loaded for one stage and saved under another key gives a different path and is refused
    // here.
    if (set.m_strFile != path) {
        ReportLogErr("ranking tables of \"%s\" not saved to \"%s\"", set.m_strFile.c_str(),
                     path.c_str());
        return 0;
    }
    return set.SaveToFile(path);
}
