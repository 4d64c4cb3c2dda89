/*
 * Keeps the player's progress record: its file layout by version, stage keys and best scores, a
 * checkpoint for retries, and a hero's statuses carried between stages. Carrying works through 25
 * groups. StoreCarriedStatus fills one ProgressChara per hero and sets the flag of each group the
 * System's carry mask enables. RestoreCarriedStatus and RestoreCarriedValues read back only groups
 * whose mask and flag are both set, and ClearMaskedCounters drops flags. Character fields move
 * between records by index through the field tables that Rebind builds.
 */
#include "data/player/game_progress.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "base/globals.h"
#include "base/paths.h"
#include "data/player/play_mode.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "data/project/world_map.h"

GameProgress Progress;
GameProgress CurReplayProgress;
GameProgress PrevReplayProgress;

namespace {

// Registered fields of the character record (numbered from 0 in file order at the current
// version) that each carry group stores. Groups 11, 12 and 22 to 24 are values of their own,
// group 21 the flow list.
struct CarryGroup {
    int nFields[3];
    int nCount;
};
// Only groups 0 to 20 ever index this table. Both records are rebound to kCurrentDataVersion
// before use, so these indices name the same registered fields in each.
constexpr CarryGroup kCarryGroups[21] = {
    {{13, 12, 14}, 3},  // 0 graphic source, graphic, pattern base
    {{15}, 1},          // 1 animation set
    {{16}, 1},          // 2 Z order
    {{17}, 1},          // 3 transparency
    {{18, 19, 20}, 3},  // 4 start effect, its mode and parameter
    {{30}, 1},          // 5 fixed facing
    {{29}, 1},          // 6 block collision
    {{31}, 1},          // 7 shot collision
    {{34}, 1},          // 8 giant size
    {{35}, 1},          // 9 auto-scroll synchronisation
    {{36, 37}, 2},      // 10 sight shape and sight
    {{}, 0},            // 11 HP (a value of its own)
    {{}, 0},            // 12 SP
    {{38}, 1},          // 13 max HP
    {{39}, 1},          // 14 max SP
    {{41}, 1},          // 15 hit-box kind
    {{42}, 1},          // 16 body-attack power
    {{43}, 1},          // 17 body-attack impact
    {{45}, 1},          // 18 defence
    {{46}, 1},          // 19 impact resistance
    {{40}, 1},          // 20 stop tendency
};
constexpr int kGroupFlows = 21;
constexpr int kGroupRestTime = 22;
constexpr int kGroupLives = 23;
constexpr int kGroupStageBgm = 24;
constexpr int kGroupHp = 11;
constexpr int kGroupSp = 12;

// Copies registered field `index` of one character record into another.
void CopyCharaField(cEdChara& dst, cEdChara& src, int index) {
    // Copies raw bytes only when both entries exist and agree in element size and count; an index
    // past either table, or any mismatch, leaves dst unchanged.
    if (index >= src.FieldCount() || index >= dst.FieldCount()) return;
    const FieldEntry& s = src.FieldAt(index);
    const FieldEntry& d = dst.FieldAt(index);
    if (s.size != d.size || s.count != d.count || !s.address || !d.address) return;
    std::memcpy(d.address, s.address, static_cast<std::size_t>(s.size) * s.count);
}

// Totals are summed in 64 bits and held at the limits of their 32-bit fields.
std::int32_t Saturate(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    // Example: 2147483000 plus 1000 is 2147484000 in 64 bits and comes back as 2147483647.
    return static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value);
}

bool Carried(const GameProgress& p, int group) {
    // A group counts as carried only when the System enables it and this record has stored it.
    return EdSystem.vecCarryMask[group] != 0 && p.m_vecCarryFlags[group] != 0;
}

}  // namespace

// ---------------------------------------------------------------- sub-records

StageScore::StageScore() {
    Rebind(kCurrentDataVersion);
    SerialRecord::Reset();
}

void StageScore::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&m_nValue, 1, "m_nValue");
    AddString(&m_strKey, 1, "m_strKey");
}

ChallengeRecord::ChallengeRecord() {
    Rebind(kCurrentDataVersion);
    SerialRecord::Reset();
}

void ChallengeRecord::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&m_bCleared, 1, "m_bCleared");
    AddInt(&m_nBest, 1, "m_nBest");
}

ProgressChara::ProgressChara() {
    Rebind(kCurrentDataVersion);
    SerialRecord::Reset();
}

void ProgressChara::Rebind(std::uint32_t) {
    ClearTables();
    AddInt(&m_nHp, 1, "m_nHp");
    AddInt(&m_nSp, 1, "m_nSp");
    AddInt(&m_nRestTime, 1, "m_nRestTime");
    AddInt(&m_nLives, 1, "m_nLives");
    AddInt(&m_nStageBgm, 1, "m_nStageBgm");
}

// ---------------------------------------------------------------- the record

GameProgress::GameProgress() {
    // The field tables are built before Reset, which starts with SerialRecord::Reset on the
    // registered members.
    Rebind(kCurrentDataVersion);
    // A restore before the first checkpoint finds the variables of a new game, never an
    // empty list.
    m_vecCheckVariable.resize(kCommonVariableCount);
    Reset();
}

// The registration order is the file order. The version checks leave out members that an older
// file does not hold; for example, a version-181 file has no m_nRestHP or m_nRestSP.
void GameProgress::Rebind(std::uint32_t version) {
    ClearTables();
    AddInt(&m_bCarried, 1, "m_bCarried");
    AddInt(&m_nMapX, 1, "m_nMapX");
    AddInt(&m_nMapY, 1, "m_nMapY");
    AddInt(&m_nPlayingEntryWord, 1, "m_pPlayingEntry");
    AddInt(&m_nPlayThrough, 1, "m_nPlayThrough");
    AddInt(&m_nClearSwitch, 1, "m_nClearSwitch");
    AddInt(&m_nSeriesIndex, 1, "m_nSeriesIndex");
    AddInt(&m_nContinueLives, 1, "m_nContinueLives");
    AddInt(&m_nLives, 1, "m_nLives");
    AddInt(&m_nStageScore, 1, "m_nStageScore");
    AddInt(&m_nScore, 1, "m_nScore");
    AddInt(&m_nTotalBest, 1, "m_nTotalBest");
    AddInt(&m_nRestTime, 1, "m_nRestTime");
    AddInt(&m_nClearTime, 1, "m_nClearTime");
    if (version >= 182) {
        AddInt(&m_nRestHP, 1, "m_nRestHP");
        AddInt(&m_nRestSP, 1, "m_nRestSP");
    }
    AddInt(&m_bSeries, 1, "m_bSeries");
    AddInt(&m_nStageBgm, 1, "m_nStageBgm");
    if (version >= 166) AddInt(&m_bBgmLoop, 1, "m_bBgmLoop");
    if (version >= 194) AddInt(&m_nMapFacing, 1, "m_nMapFacing");
    if (version >= 190) AddInt(&m_bBackToMap, 1, "m_bBackToMap");
    if (version >= 191) {
        AddInt(&m_nEntryX, 1, "m_nEntryX");
        AddInt(&m_nEntryY, 1, "m_nEntryY");
    }
    AddInt(&m_nChallengeOpen, 1, "m_nChallengeOpen");
    AddInt(&m_nSlot, 1, "m_nSlot");
    if (version >= 169) AddInt(&m_bAutoSave, 1, "m_bAutoSave");
    AddInt(&m_bShowRanking, 1, "m_bShowRanking");
    AddInt(&m_nRankTable, 1, "m_nRankTable");
    if (version >= 678) {
        AddInt(&m_bWarpPos, 1, "m_bWarpPos");
        AddInt(&m_nWarpX, 1, "m_nWarpX");
        AddInt(&m_nWarpY, 1, "m_nWarpY");
    }
    if (version >= 679) AddInt(&m_nWarpDir, 1, "m_nWarpDir");
    AddString(&m_strStageBase, 1, "m_strStageBase");
    if (version >= 724) AddString(&m_strExtra, 1, "m_strExtra");
    AddString(&m_strPlayerName, 1, "m_strPlayerName");
}

void GameProgress::Reset() {
    SerialRecord::Reset();
    m_pPlayingEntry = nullptr;
    m_vecCarryFlags.Clear();
    // The flags are cleared before resizing, so every one of the kCarryGroupCount groups starts at
    // 0 whatever size a loaded file left.
    m_vecCarryFlags.resize(kCarryGroupCount, 0);
    ResetCarriedStatus(1);
    m_vecSwitch.Clear();
    m_vecSwitch.resize(kSwitchCount, 0);
    m_vecSwitch[0] = 1;
    m_vecVariable.Clear();
    m_vecVariable.resize(kCommonVariableCount, 0);
    m_vecStageScore.Clear();
    m_vecChallenge.Clear();
    m_nChallengeOpen = 1;
    m_nSlot = -1;
    m_strPlayerName = "aaa";
}

void GameProgress::ResetCarriedStatus(int n) {
    m_vecCarryChara.Clear();
    const ProgressChara blank;
    for (int i = 0; i < n; ++i) m_vecCarryChara.push_back(blank);
}

void GameProgress::ResetScores() {
    m_nScore = 0;
    m_nRestTime = 0;
    m_nClearTime = 0;
    m_nRestHP = 0;
    m_nRestSP = 0;
}

void GameProgress::SetStageFile(const char* path) {
    std::string key = path ? path : "";
    m_bSeries = 0;
    // The last "-1" marks the first stage of a numbered series ("-12" counts as well): the
    // key ends where it begins. Neither byte can be the second byte of a double-byte
    // character, so the scan needs no character boundaries.
    std::size_t series = std::string::npos;
    // The scan runs from the end over the whole path, directories included. i counts down from
    // size - 1 to 1, so key[i - 1] is always valid, and a key shorter than two bytes is not
    // scanned.
    for (std::size_t i = key.size(); i-- > 1;) {
        if (key[i - 1] == '-' && key[i] == '1') {
            series = i - 1;
            break;
        }
    }
    // Examples: "world-1.stg" and "world-12.stg" both give "world." with m_bSeries 1; "world.stg"
    // gives "world." with m_bSeries 0; a path with no dot and no "-1" gives "".
    if (series != std::string::npos) {
        m_bSeries = 1;
        key.resize(series);
        key += '.';
    } else if (const std::size_t dot = key.rfind('.'); dot != std::string::npos) {
        key.resize(dot + 1);
    } else {
        key.clear();
    }
    m_strStageBase = key;
}

void GameProgress::SaveCheckpoint() {
    m_vecCheckVariable = m_vecVariable;
    m_nCheckLives = m_nLives;
    m_nCheckScore = m_nScore;
}

std::int32_t GameProgress::RestoreCheckpoint(int flag, int mode) {
    bool variables = true;
    // Only a lost life (flag 0) consults the settings. A replay is checked first, then test play
    // before the play mode, so a test play in story mode follows bDirectRestoreVars.
    if (flag == 0) {
        if (mode == PLAYMODE_REPLAY) {
            variables = true;
        } else if (bTestPlay) {
            variables = EdSystem.bDirectRestoreVars != 0;
        } else if (mode == PLAYMODE_STORY) {
            variables = EdSystem.bStoryRestoreVars != 0;
        } else if (mode == PLAYMODE_CHALLENGE) {
            variables = EdSystem.bChallengeRestoreVars != 0;
        } else {
            variables = EdSystem.bFreeRestoreVars != 0;
        }
    }
    if (variables) m_vecVariable = m_vecCheckVariable;
    if (flag != 0) m_nLives = m_nCheckLives;
    m_nScore = m_nCheckScore;
    return m_nScore;
}

void GameProgress::RestoreCarriedStatus(int hero, cEdChara& record) {
    if (m_bCarried == 0) return;
    ProgressChara& stored = m_vecCarryChara[hero];
    // The field tables name the members of the current version.
    stored.m_Chara.Rebind(kCurrentDataVersion);
    record.Rebind(kCurrentDataVersion);
    for (int g = 0; g <= kGroupFlows; ++g) {
        // HP and SP come back through RestoreCarriedValues instead. Groups 22 to 24 are not
        // character fields and are applied after the loop to the running stage and the lives.
        if (g == kGroupHp || g == kGroupSp || !Carried(*this, g)) continue;
        if (g == kGroupFlows) {
            record.vecFlow = stored.m_Chara.vecFlow;
            continue;
        }
        for (int i = 0; i < kCarryGroups[g].nCount; ++i)
            CopyCharaField(record, stored.m_Chara, kCarryGroups[g].nFields[i]);
        // A stored graphic 0 would show nothing: it comes back as graphic 1.
        if (g == 0 && record.nGraphic == 0) record.nGraphic = 1;
    }
    if (Carried(*this, kGroupRestTime)) EdStageWork.nTimeLimit = stored.m_nRestTime;
    if (Carried(*this, kGroupLives)) m_nLives = stored.m_nLives;
    if (Carried(*this, kGroupStageBgm)) EdStageWork.nBgm = stored.m_nStageBgm;
}

void GameProgress::RestoreCarriedValues(int hero, std::int32_t* lpHp, std::int32_t* lpSp) {
    if (m_bCarried == 0) return;
    ProgressChara& stored = m_vecCarryChara[hero];
    // Each out value is written only when its pointer is non-null and its group is carried, so
    // callers pass their current values as the default.
    if (lpHp && Carried(*this, kGroupHp)) *lpHp = stored.m_nHp;
    if (lpSp && Carried(*this, kGroupSp)) *lpSp = stored.m_nSp;
}

void GameProgress::ClearMaskedCounters() {
    // Clearing a flag makes Carried false for that group until StoreCarriedStatus stores it again;
    // the stored value itself stays.
    for (int g = 0; g < static_cast<int>(m_vecCarryFlags.Size()); ++g)
        if (EdSystem.vecCounterResetMask[g] != 0) m_vecCarryFlags[g] = 0;
}

void GameProgress::RecordStageScore(const std::string& key, std::int32_t value) {
    for (StageScore& score : m_vecStageScore) {
        if (score.m_strKey != key) continue;
        // An equal or lower score changes nothing; a higher one adds the difference to the total.
        // Example: stored 300, total 1000, new 500 gives stored 500 and total 1200.
        if (score.m_nValue >= value) return;
        m_nTotalBest = Saturate(std::int64_t{m_nTotalBest} + value - score.m_nValue);
        score.m_nValue = value;
        return;
    }
    // A key not yet stored is appended, and its whole value is added to the total.
    StageScore score;
    score.m_strKey = key;
    score.m_nValue = value;
    m_vecStageScore.push_back(score);
    m_nTotalBest = Saturate(std::int64_t{m_nTotalBest} + value);
}

std::int32_t GameProgress::GetStageScore(const std::string& key) const {
    for (const StageScore& score : m_vecStageScore)
        if (score.m_strKey == key) return score.m_nValue;
    return 0;
}

void GameProgress::RecountTotal() {
    std::int64_t total = 0;
    // Scores of keys no longer on the world map stay stored but drop out of the total.
    for (const StageScore& score : m_vecStageScore)
        if (EdWorldMap.HasStageName(score.m_strKey)) total += score.m_nValue;
    m_nTotalBest = Saturate(total);
}

void GameProgress::StoreCarriedStatus(int hero, cEdChara& record, std::int32_t hp, std::int32_t sp,
                                      std::int32_t effect, std::int32_t effectMode,
                                      std::int32_t effectRepeat, std::int32_t restTime,
                                      std::int32_t lives, std::int32_t stageBgm) {
    // A hero beyond the stored ones gets a record of its own; a number no hero can have
    // stores nothing.
    constexpr int kMaxHeroes = 8;
    if (hero < 0 || hero >= kMaxHeroes) return;
    while (static_cast<int>(m_vecCarryChara.Size()) <= hero) m_vecCarryChara.emplace_back();
    // Missing heroes below this one got default records just above, so the index is valid; the
    // flags grow to the full group count so every group can be flagged.
    if (m_vecCarryFlags.Size() < static_cast<std::size_t>(kCarryGroupCount))
        m_vecCarryFlags.resize(kCarryGroupCount, 0);
    m_bCarried = 1;
    ProgressChara& stored = m_vecCarryChara[hero];
    stored.m_Chara.Rebind(kCurrentDataVersion);
    record.Rebind(kCurrentDataVersion);
    // Groups the System does not carry keep their earlier stored value and flag.
    for (int g = 0; g < kCarryGroupCount; ++g) {
        if (EdSystem.vecCarryMask[g] == 0) continue;
        switch (g) {
            // The casts narrow the three values to 16, 8 and unsigned 8 bits, so wider numbers are
            // truncated.
            case 4:
                // The running character effect, not the record's starting one.
                stored.m_Chara.nCharaEffect1 = static_cast<std::int16_t>(effect);
                stored.m_Chara.nCharaEffect1Mode = static_cast<std::int8_t>(effectMode);
                stored.m_Chara.nCharaEffect1Param = static_cast<std::uint8_t>(effectRepeat);
                break;
            case kGroupHp:
                stored.m_nHp = hp;
                break;
            case kGroupSp:
                stored.m_nSp = sp;
                break;
            case kGroupFlows:
                stored.m_Chara.vecFlow = record.vecFlow;
                break;
            case kGroupRestTime:
                stored.m_nRestTime = restTime;
                break;
            case kGroupLives:
                stored.m_nLives = lives;
                break;
            case kGroupStageBgm:
                stored.m_nStageBgm = stageBgm;
                break;
            // Only groups 0 to 20, other than 4, 11 and 12, reach here, and all of them have
            // entries in kCarryGroups.
            default:
                for (int i = 0; i < kCarryGroups[g].nCount; ++i)
                    CopyCharaField(stored.m_Chara, record, kCarryGroups[g].nFields[i]);
                break;
        }
        m_vecCarryFlags[g] = 1;
    }
}

void GameProgress::StartNextRound() {
    // Held at the int32 maximum instead of wrapping. Switch 0 is turned off here too, unlike in
    // Reset.
    if (m_nPlayThrough < std::numeric_limits<std::int32_t>::max()) ++m_nPlayThrough;
    for (std::int32_t& s : m_vecSwitch) s = 0;
    m_nMapX = EdWorldMap.nStartX;
    m_nMapY = EdWorldMap.nStartY;
}

void GameProgress::CycleRankingTable(int mode, int step) {
    if (mode < 0 || mode >= static_cast<int>(EdSystem.vecRankingRules.Size())) return;
    const CheckedVector<std::uint8_t>& flags = EdSystem.vecRankingRules[mode].vecTableOn;
    const auto enabled = [&](int table) {
        return table < static_cast<int>(flags.Size()) && flags[table] != 0;
    };
    int count = 0;
    for (int t = 0; t < kRankingTableCount; ++t) count += enabled(t) ? 1 : 0;
    // count is the number of enabled tables among the first kRankingTableCount; with none there is
    // nowhere to land.
    if (count == 0) return;
    // From a table outside the five the advance would never meet an enabled one.
    int table = m_nRankTable >= 0 && m_nRankTable < kRankingTableCount ? m_nRankTable : 0;
    // Adding kRankingTableCount - 1 modulo kRankingTableCount steps back by one without a negative
    // remainder.
    const int direction = step < 0 ? kRankingTableCount - 1 : 1;
    // After the first step the walk stands on an enabled table, and every `count` steps
    // from there come back to it.
    std::int64_t steps = std::llabs(std::int64_t{step});
    // llabs on a 64-bit value keeps the most negative int from overflowing. Steps beyond count are
    // cut to 1 + (steps - 1) % count; for example, 7 steps with 3 enabled tables become 1.
    if (steps > count) steps = 1 + (steps - 1) % count;
    // Each step moves at least once and keeps moving past disabled tables. Example with five
    // tables and 0, 2 and 3 enabled, at 0 with step -1: 0 goes to 4, which is disabled, then to 3.
    for (std::int64_t k = 0; k < steps; ++k) {
        do {
            table = (table + direction) % kRankingTableCount;
        } while (!enabled(table));
    }
    while (!enabled(table)) table = (table + 1) % kRankingTableCount;
    // With step 0 no step is taken, so the loop just above moves forward to the first enabled
    // table, leaving an already enabled one in place.
    m_nRankTable = table;
}
