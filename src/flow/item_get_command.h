// アイテムの取得 (type 25): the hero gets an item of the common or the stage palette as if it
// had taken it: the item's commands run on the hero at once.
#pragma once

#include "flow/step_result.h"

class cActorBase;
class cCommandInstance;
class cEdCommand;

enum ItemGetPalette : int {
    kItemGetCommon = 0,
    kItemGetStage = 1,
};

// Item runs started by this command nest at most this deep: an item that gets itself stops
// there instead of exhausting the stack.
inline constexpr int kMaxItemGetDepth = 8;

// Runs a copy of the palette item's command list on the first hero: its step result (the
// stage cleared, the hero's HP gone, or go on). A palette other than 0 and 1, no hero, or a
// run deeper than kMaxItemGetDepth goes on and runs nothing.
StepResult CmdItemGet(cActorBase& actor, const cEdCommand& cmd);

// The command-table entry of type 25: a result other than go on becomes the stage result (0
// leaves a result set earlier in place).
void CmdItemGetEntry(cActorBase& actor, cCommandInstance& cmd);
