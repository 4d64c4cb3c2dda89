// The open box an actor keeps (ActorKeptAnswers::OpenCells): the last box whose four corners the
// block collision found on cells that neither stop nor kill the actor, with the cells, the
// group, the size at scale 1 and the map's hit version it was decided for. A box in the same
// cells meets nothing again, and the tests of the block collision answer it without the map.
//
// These are the record's comparisons, shared by the block collision's tests and by a
// character's motion of a tick, which knows what its own steps changed of the box.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/os/trunc.h"
#include "stage/actors/actor.h"
#include "stage/collision/block_map.h"
#include "stage/play/stage_state.h"

namespace open_box {

// The bits of a double, as the box is kept.
inline std::uint64_t Bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// The size at scale 1, width in the low half: the two fields side by side, read as one word.
inline std::uint64_t BaseBoxOf(const cActorBase& actor) {
    return std::uint64_t{static_cast<std::uint32_t>(actor.m_nBaseBoxW)} |
           std::uint64_t{static_cast<std::uint32_t>(actor.m_nBaseBoxH)} << 32;
}

// Two cells (columns or rows) of whole dots at or past 0 as the record pairs them: each below
// 2^26, two fit a word.
inline std::uint64_t CellPair(std::int64_t first, std::int64_t second) {
    return static_cast<std::uint64_t>(first >> 5) << 32 | static_cast<std::uint64_t>(second >> 5);
}

// Whether the record was decided for the map, the group and the size at scale 1 the actor
// has now.
inline bool KeptFor(const cActorBase& actor) {
    const ActorKeptAnswers::OpenCells& kept = actor.m_Kept.openCells;
    return Stage.BlockMap.HitVersion() == kept.nHitVersion && actor.m_nGroup == kept.nGroup &&
           BaseBoxOf(actor) == kept.nBaseBox;
}

// Whether the box's edges along one axis are the kept ones, bit for bit.
inline bool SameAsKeptX(const cActorBase& actor) {
    const ActorKeptAnswers::OpenCells& kept = actor.m_Kept.openCells;
    return Bits(actor.m_dX) == kept.nBox[0] && Bits(actor.m_dRight) == kept.nBox[2];
}
inline bool SameAsKeptY(const cActorBase& actor) {
    const ActorKeptAnswers::OpenCells& kept = actor.m_Kept.openCells;
    return Bits(actor.m_dY) == kept.nBox[1] && Bits(actor.m_dBottom) == kept.nBox[3];
}

// Whether the box, along one axis from `near` to `far` (truncated), spans its size at scale 1
// on the map's side of 0 within the cells `kept` of the kept box, whose other axis is the
// box's own; when it does, the kept box takes those edges.
inline bool SpanAsKept(double near, double far, std::int32_t base, std::uint64_t kept,
                       std::uint64_t& keptNear, std::uint64_t& keptFar) {
    const std::int64_t first = plat::TruncToInt(near);
    const std::int64_t last = plat::TruncToInt(far);
    if (first + base - 1 != last || (first | last) < 0) return false;
    if (CellPair(first, last) != kept) return false;
    keptNear = Bits(near);
    keptFar = Bits(far);
    return true;
}

// The box moved along one axis only, the other axis's edges being the kept ones (the record
// being kept for this map, group and size at scale 1): whether it still lies in the kept
// cells, the record then taking the moved edges.
inline bool MovedXWithinKept(const cActorBase& actor) {
    ActorKeptAnswers::OpenCells& kept = actor.m_Kept.openCells;
    return SpanAsKept(actor.m_dX, actor.m_dRight, actor.m_nBaseBoxW, kept.nColumns, kept.nBox[0],
                      kept.nBox[2]);
}
inline bool MovedYWithinKept(const cActorBase& actor) {
    ActorKeptAnswers::OpenCells& kept = actor.m_Kept.openCells;
    return SpanAsKept(actor.m_dY, actor.m_dBottom, actor.m_nBaseBoxH, kept.nRows, kept.nBox[1],
                      kept.nBox[3]);
}

}  // namespace open_box
