#include "flow/item_get_command.h"

#include "base/checked_vector.h"
#include "base/log.h"
#include "data/flows/command_record.h"
#include "data/palette/common_palette.h"
#include "data/palette/item_record.h"
#include "data/project/stage_record.h"
#include "flow/flow_instance.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/actor_services.h"

namespace {

// How many item runs of this command are under way (game thread only).
int s_depth = 0;

class DepthScope {
public:
    DepthScope() { ++s_depth; }
    ~DepthScope() { --s_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
};

}  // namespace

StepResult CmdItemGet(cActorBase&, const cEdCommand& cmd) {
    const int palette = cmd.vecParam[0];
    const int index = cmd.vecParam[1];
    const cEdItem* item = nullptr;
    if (palette == kItemGetCommon)
        item = &EdCommonPalette.vecItem[index];
    else if (palette == kItemGetStage)
        item = &EdStageWork.vecItemPalette[index];
    cHeroActor* hero = FirstHero();
    if (!item || !hero) return kStepGoOn;
    if (s_depth >= kMaxItemGetDepth) {
        ErrorLog("item get: nested deeper than %d, not run", kMaxItemGetDepth);
        return kStepGoOn;
    }
    const DepthScope depth;
    // A copy: the palette's record never changes, and the arranges of the run change the
    // copy's commands only.
    CheckedVector<cEdCommand> commands = item->vecItemCommand;
    return hero->RunItemCommands(commands);
}

void CmdItemGetEntry(cActorBase& actor, cCommandInstance& cmd) {
    if (!cmd.m_pCmd) return;
    const StepResult result = CmdItemGet(actor, *cmd.m_pCmd);
    // An item whose commands decide nothing (0) must not undo a result an earlier command of
    // this frame set: a clear or a loss already decided stays decided.
    if (result != kStepGoOn) SetStageResult(result);
}
