// A character's motion of one tick through the block map, as the characters' pass runs it:
// the horizontal step, the block contact after it, gravity, the vertical step and the block
// contact after that.
#pragma once

class cCharaActor;

struct CharaMotion {
    bool remove = false;  // it left the map sideways, or a flyer left it at the top or bottom
    bool dies = false;    // it fell out of the stage, or a block killed it
    // The box left meets no block as the rechecks after the block characters ask it: it goes
    // through blocks, or it is the open box kept. Until something moves it, they change
    // nothing.
    bool clear = false;
};

// The motion, in the order above. A box that stays in the cells of the open box the character
// keeps (open_box.h) after a step is known to meet nothing without the map: the contact then
// only counts the tick in the air.
CharaMotion MoveCharaThroughBlocks(cCharaActor& chara);
// The same as cCharaActor::StepX, CollideBlocksX, ApplyGravity, cCharaActor::StepY and
// CollideBlocksY called one after the other: what MoveCharaThroughBlocks must equal.
CharaMotion MoveCharaThroughBlocksInFull(cCharaActor& chara);
