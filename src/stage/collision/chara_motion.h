// A character's motion of one tick through the block map, as the characters' pass runs it:
// the horizontal step, the block contact after it, gravity, the vertical step and the block
// contact after that.
#pragma once

#include <cstdint>

class cCharaActor;

// What the motion says of the character. One bit each in one byte, as the characters' pass
// asks them of every character each tick: a struct of three bools is returned in memory.
struct CharaMotion {
    static constexpr std::uint8_t kRemove = 1;
    static constexpr std::uint8_t kDies = 2;
    static constexpr std::uint8_t kClear = 4;
    std::uint8_t bits = 0;

    // It left the map sideways, or a flyer left it at the top or bottom.
    bool Remove() const { return (bits & kRemove) != 0; }
    // It fell out of the stage, or a block killed it.
    bool Dies() const { return (bits & kDies) != 0; }
    // The box left meets no block as the rechecks after the block characters ask it: it goes
    // through blocks, or it is the open box kept. Until something moves it, they change
    // nothing.
    bool Clear() const { return (bits & kClear) != 0; }
};

// The motion, in the order above. A box that stays in the cells of the open box the character
// keeps (open_box.h) after a step is known to meet nothing without the map: the contact then
// only counts the tick in the air.
CharaMotion MoveCharaThroughBlocks(cCharaActor& chara);
// The same as cCharaActor::StepX, CollideBlocksX, ApplyGravity, cCharaActor::StepY and
// CollideBlocksY called one after the other: what MoveCharaThroughBlocks must equal.
CharaMotion MoveCharaThroughBlocksInFull(cCharaActor& chara);
