#include "stage/files/stage_value_repair.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "base/log.h"

namespace {

// Beyond this a double of a stage means nothing the engine could show: a million dots per
// frame, or a million times a speed.
constexpr double kMaxMagnitude = 1e6;

constexpr double kDefaultGravity = 0.4;
constexpr double kDefaultRate = 0.1;
constexpr double kDefaultTurnFactor = 1.0;

constexpr std::int32_t kMinLevel = 1;
constexpr std::int32_t kMaxLevel = 100;

// The editor's largest volley: copies 0..20 of each object, and at most 50 columns of the
// thunder formation (its count is an int8 and cannot pass the editor's 127). The fields
// themselves hold up to 127 copies and 32767 columns, half a billion objects in one firing.
constexpr std::int8_t kMaxClonesPerCount = 20;
constexpr std::int16_t kMaxFormationColumns = 50;

bool Damaged(double value) {
    return !std::isfinite(value) || std::fabs(value) > kMaxMagnitude;
}

// The counts of the values repaired inside the flows and commands.
struct ListRepairs {
    int nTurnFactors = 0;
    int nKeyConditions = 0;
    int nVolleys = 0;
};

// Only the upper bounds: a count or copy number below the range fires nothing, as it
// always has. The column value is held whatever the formation, as only the thunder reads it
// and the editor leaves nothing larger there for the others.
bool RepairVolley(cEdShot& shot) {
    bool repaired = false;
    if (shot.nClonesPerCount > kMaxClonesPerCount) {
        shot.nClonesPerCount = kMaxClonesPerCount;
        repaired = true;
    }
    if (shot.nFormationParam[1] > kMaxFormationColumns) {
        shot.nFormationParam[1] = kMaxFormationColumns;
        repaired = true;
    }
    return repaired;
}

void RepairFlows(CheckedVector<cEdFlow>& flows, ListRepairs& repairs);

void RepairCommands(CheckedVector<cEdCommand>& commands, ListRepairs& repairs) {
    for (cEdCommand& cmd : commands) {
        if (cEdMove* move = cmd.spMove.get(); move && Damaged(move->fTurnFactor)) {
            move->fTurnFactor = kDefaultTurnFactor;
            ++repairs.nTurnFactors;
        }
        if (cEdShot* shot = cmd.spShot.get(); shot && RepairVolley(*shot)) ++repairs.nVolleys;
        // Flows nest no deeper than the reader allows (kMaxFlowNesting).
        RepairFlows(cmd.vecFlow, repairs);
    }
}

void RepairFlows(CheckedVector<cEdFlow>& flows, ListRepairs& repairs) {
    for (cEdFlow& flow : flows) {
        for (cEdKeyCondition& key : flow.vecKeyCondition) {
            const std::size_t wanted = cEdKeyCondition::kKeyStateCount;
            if (key.vecKeyState.size() < wanted) {
                key.vecKeyState.resize(wanted, 0);
                ++repairs.nKeyConditions;
            }
        }
        RepairCommands(flow.vecCommand, repairs);
    }
}

// The flows and item commands of a list of characters and items, with one report-log line
// per kind repaired; the number of values repaired.
int RepairObjectLists(const char* where, std::initializer_list<CheckedVector<cEdChara>*> charas,
                      std::initializer_list<CheckedVector<cEdItem>*> items) {
    ListRepairs lists;
    for (CheckedVector<cEdChara>* list : charas) {
        for (cEdChara& chara : *list) RepairFlows(chara.vecFlow, lists);
    }
    for (CheckedVector<cEdItem>* list : items) {
        for (cEdItem& item : *list) RepairCommands(item.vecItemCommand, lists);
    }
    if (lists.nTurnFactors) {
        ReportLog("%s: %d move turn factors damaged, %g used", where, lists.nTurnFactors,
                  kDefaultTurnFactor);
    }
    if (lists.nKeyConditions) {
        ReportLog("%s: %d key conditions with fewer than %d key states padded", where,
                  lists.nKeyConditions, cEdKeyCondition::kKeyStateCount);
    }
    if (lists.nVolleys) {
        ReportLog("%s: %d volleys beyond the editor's ranges, held to %d copies and %d columns",
                  where, lists.nVolleys, kMaxClonesPerCount, kMaxFormationColumns);
    }
    return lists.nTurnFactors + lists.nKeyConditions + lists.nVolleys;
}

int RepairDouble(double& value, double fallback, const char* what) {
    if (!Damaged(value)) return 0;
    ReportLog("stage: %s %g is damaged, %g used", what, value, fallback);
    value = fallback;
    return 1;
}

}  // namespace

int RepairDamagedStageValues(cEdStage& stage) {
    int repaired = RepairDouble(stage.dGravity, kDefaultGravity, "gravity");

    int rates = 0;
    int offsets = 0;
    for (cEdBackground& bg : stage.vecBackground) {
        for (double* rate : {&bg.dRateX, &bg.dRateY}) {
            if (!Damaged(*rate)) continue;
            *rate = kDefaultRate;
            ++rates;
        }
        for (double* offset : {&bg.dOffsetX, &bg.dOffsetY}) {
            if (!Damaged(*offset)) continue;
            *offset = 0;
            ++offsets;
        }
    }
    if (rates) ReportLog("stage: %d background scroll rates damaged, %g used", rates, kDefaultRate);
    if (offsets) ReportLog("stage: %d background scroll offsets damaged, 0 used", offsets);
    repaired += rates + offsets;

    if (stage.nLevel < kMinLevel || stage.nLevel > kMaxLevel) {
        const std::int32_t held = stage.nLevel < kMinLevel ? kMinLevel : kMaxLevel;
        ReportLog("stage: level %d out of range, %d used", stage.nLevel, held);
        stage.nLevel = held;
        ++repaired;
    }

    repaired += RepairObjectLists("stage", {&stage.vecCharaPalette, &stage.vecChara},
                                  {&stage.vecItemPalette, &stage.vecItem});

    stage.SetGameSpeed(stage.nLevel);
    return repaired;
}

int RepairDamagedPaletteValues(cEdCommonPalette& palette) {
    return RepairObjectLists("common palette", {&palette.vecChara}, {&palette.vecItem});
}
