#include "flow/vanish_command.h"

#include <algorithm>

#include "data/flows/command_record.h"
#include "flow/flow_instance.h"
#include "stage/actors/actor.h"
#include "stage/play/actor_services.h"

namespace {

// A player's actor: its HP goes instead, so that its death runs its course.
constexpr int kOperatorPlayer = 0;

void VanishCharas(cActorBase& actor, int group, int everywhere) {
    if (!StageRunning()) return;
    for (cActorBase* other : ActorGroupList(group)) {
        if (!other || !other->m_bPresent || (!everywhere && !other->m_bOnScreen)) continue;
        if (other->m_nOperator == kOperatorPlayer)
            other->m_nHp = 0;
        else
            other->m_bVanish = 1;
        if (other != &actor) NoteCodeKill();
    }
}

}  // namespace

void CmdVanish(cActorBase& actor, const cEdCommand& cmd) {
    const int kind = cmd.vecParam[0];
    const int group = cmd.vecParam[1];
    const int everywhere = cmd.vecParam[2];
    if (!StageRunning()) return;
    // A group of no list (a damaged file) is reported by the checked access and closes the
    // program; its stand-by list (the hero's group) must not vanish meanwhile.
    const int groups = std::min(ActorGroupCount(), ShotGroupCount());
    if (group < 0 || group >= groups) {
        (void)ActorGroupList(group);
        return;
    }
    if (kind == kVanishCharas)
        VanishCharas(actor, group, everywhere);
    else if (kind == kVanishShots)
        DestroyGroupShots(group, everywhere);
}

void CmdVanishEntry(cActorBase& actor, cCommandInstance& cmd) {
    if (cmd.m_pCmd) CmdVanish(actor, *cmd.m_pCmd);
}
