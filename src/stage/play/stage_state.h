// The state of the running stage in one place: the block map, the heroes, characters and
// items, and the tables built from the database after a load. One assignment of a new
// StageState puts all of it back to its program-start value (ResetEngineGlobals).
//
// The members keep the names the engine has always used for them (Stage.BlockMap,
// Stage.Player, ...). Members are destroyed and replaced in the order they are declared, the
// order in which the reset used to clear them one by one: the map, the heroes, the characters,
// the items, then the tables.
#pragma once

#include "base/checked_vector.h"
#include "gfx/timing/anim_pattern.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_map.h"
#include "stage/presentation/effect_instances.h"

struct StageState {
    // The block map of the running stage.
    cBlockMap BlockMap;

    // The heroes (by player index), the placed and summoned characters and the items lying in
    // the stage; the stage set-up rebuilds all three at every attempt.
    HeroVector Player;
    ObjectList<cCharaActor> CharaList;
    ObjectList<cItemObject> ItemList;

    // Built from the database right after it has been loaded (post_load_tables.h), only read
    // afterwards. Sequence i belongs to Anime record i: one step per frame, then the closing
    // step (-2 for the "none" animation 0, -4 ending the one-shot animations).
    CheckedVector<ANIMSEQ> AnimePatternTable;
    // Sequence i belongs to Effect record i, likewise.
    CheckedVector<ANIMSEQ> EffectPatternTable;
    // Element i is prepared from record i of the effect table (plain) or of its reversed copy.
    CheckedVector<CharaEffectInstance> CharaEffectStates;
    CheckedVector<CharaEffectInstance> CharaEffectStatesRev;
    CheckedVector<ScreenEffectInstance> ScrEffectStates;
    CheckedVector<ScreenEffectInstance> ScrEffectStatesRev;
};

extern StageState Stage;
