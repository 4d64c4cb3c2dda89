/*
 * Carries out the stage-clear command. It picks the next stage from the goal in parameter 0 and
 * hands it, with any file base, to SetNextStage. It then writes the world-map position and the
 * next stage's start position into Progress from parameters 2 to 8. StageClearEntry runs it and
 * passes the result on through SetStageResult.
 */
#include "flow/stage_clear_command.h"

#include <cstdint>
#include <string>

#include "base/log.h"
#include "base/message_box.h"
#include "base/paths.h"
#include "data/flows/command_record.h"
#include "data/player/game_progress.h"
#include "data/project/world_map.h"
#include "flow/flow_instance.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/actor_services.h"

namespace {

// Parameter 8 with this value keeps the facing the hero has at the clear, read from the first
// hero, or 0 when there is none.
constexpr int kFacingAsAtClear = 2;

// The map coordinate lowered to the last cell of an axis of `cells`; negative values stay.
std::int32_t LowerToMap(std::int32_t value, std::int32_t cells) {
    // Computed in 64 bits so that subtracting 1 cannot overflow. With 20 cells, 25 becomes 19 and
    // -3 stays -3.
    const std::int64_t last = std::int64_t{cells} - 1;
    return value >= last ? static_cast<std::int32_t>(last) : value;
}

}  // namespace

StepResult CmdStageClear(cActorBase&, cEdCommand& cmd) {
    int goal = cmd.vecParam[0];
    if (goal < kClearNextStage || goal > kClearWorld) {
        ErrorLog("stage clear: goal %d taken as the next stage", goal);
        goal = kClearNextStage;
    }
    std::int32_t nextStage = 0;
    std::string nextBase;
    switch (goal) {
        case kClearNextStage:
            // Widened before adding 1 so that a series index of INT32_MAX does not overflow in int
            // arithmetic; the cast back narrows it.
            nextStage = static_cast<std::int32_t>(std::int64_t{Progress.m_nSeriesIndex} + 1);
            break;
        case kClearByNumber:
            nextStage = cmd.vecParam[1];
            break;
        case kClearByPath:
            // The path form keeps the current series index and hands the file base alongside it.
            nextStage = Progress.m_nSeriesIndex;
            if (cmd.strText.empty()) {
                ErrorBoxF(
                    "ステージファイル %s が不正です。\nステージファイルとして認識できません。", "");
                // With no text, nextBase stays empty and only the current index is passed on.
                break;
            }
            // The file's base, kept in the command: "name.ext" and "name." both give "name.".
            StripExtension(cmd.strText);
            cmd.strText += '.';
            nextBase = cmd.strText;
            break;
        case kClearWorld:
            nextStage = 0;
            break;
    }
    SetNextStage(nextStage, nextBase);

    if (cmd.vecParam[2]) {
        Progress.m_nMapX = LowerToMap(cmd.vecParam[3], EdWorldMap.nWidth);
        Progress.m_nMapY = LowerToMap(cmd.vecParam[4], EdWorldMap.nHeight);
        Progress.m_nMapFacing = 0;  // facing down
    }
    if (cmd.vecParam[5]) {
        Progress.m_bWarpPos = 1;
        Progress.m_nWarpX = cmd.vecParam[6];
        Progress.m_nWarpY = cmd.vecParam[7];
        std::int32_t facing = cmd.vecParam[8];
        if (facing == kFacingAsAtClear) {
            const cHeroActor* hero = FirstHero();
            facing = hero ? hero->m_bFacingRight : 0;
        }
        Progress.m_nWarpDir = facing;
    } else {
        Progress.m_bWarpPos = 0;
    }
    return kStepStageCleared;
}

void StageClearEntry(cActorBase& actor, cCommandInstance& cmd) {
    // Without a command record nothing changes, and no stage result is set.
    if (!cmd.m_pCmd) return;
    const StepResult result = CmdStageClear(actor, *cmd.m_pCmd);
    SetStageResult(result);
}
