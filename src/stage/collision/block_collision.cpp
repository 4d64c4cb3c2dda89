#include "stage/collision/block_collision.h"

#include <climits>
#include <cstdint>

#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "platform/os/trunc.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/game_object.h"
#include "stage/actors/hero_actor.h"
#include "stage/collision/air_time.h"
#include "stage/collision/block_map.h"
#include "stage/collision/block_modes.h"
#include "stage/collision/open_box.h"
#include "stage/play/actor_services.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"

namespace {

using open_box::BaseBoxOf;
using open_box::Bits;
using open_box::CellPair;
using open_box::KeptFor;
using open_box::MovedXWithinKept;
using open_box::MovedYWithinKept;
using open_box::SameAsKeptX;
using open_box::SameAsKeptY;
using plat::TruncToInt;

bool IsPlayerOperated(const cActorBase& actor) {
    return actor.m_nOperator == 0;
}

// Deadly blocks kill the player's actors only; the computer's actors meet them as walls.
bool StopsComputerActor(std::int8_t type) {
    return type == kHitSolid || type == kHitDeadly;
}

// A walker moving up meets the underside of blocks with its head, not its feet, unless the
// project lets actors land while rising.
bool RefusesLanding(const cActorBase& actor) {
    return actor.m_dVY < 0 && actor.m_bFlying == 0 && EdSystem.bCompat677 == 0;
}

std::int8_t HitTypeOf(std::int32_t cell, const cActorBase& actor) {
    return Stage.BlockMap.HitType(cell, actor.m_nGroup);
}

// The cell under a point given in whole dots: CellIndexAt of the same values as doubles (a
// coordinate outside the int range truncates to INT_MIN as there), without the round trip
// through double for every sample of every edge.
int WholeDotsToInt(std::int64_t v) {
    return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : INT_MIN;
}
std::int32_t CellAtDots(std::int64_t x, std::int64_t y) {
    return Stage.BlockMap.CellIndex(WholeDotsToInt(x) >> 5, WholeDotsToInt(y) >> 5);
}

std::int64_t Distance(std::int64_t a, std::int64_t b) {
    return a < b ? b - a : a - b;
}

// The choice among the samples of an edge: the first sample, then only a more solid cell, or
// an equally solid one nearer the middle.
struct CellChoice {
    std::int32_t cell = 0;
    int type = 0;
    std::int64_t distance = 0;
    bool any = false;

    void Offer(std::int32_t sampleCell, int sampleType, std::int64_t sampleDistance) {
        if (any && !(sampleType > type || (sampleType == type && sampleDistance < distance)))
            return;
        cell = sampleCell;
        type = sampleType;
        distance = sampleDistance;
        any = true;
    }
};

// Every sample of the edge in turn. Out of line: the common edges (ChoosePlainEdge) then do
// not carry the loop's registers.
[[gnu::noinline]] std::int32_t SampleEdges(const cActorBase& actor, int x1, int y1, int x2,
                                           int y2) {
    // The giant size is held to 1..10, so there are always at least two samples: a
    // normal-size edge is looked at at both ends, and each step of growth adds one more
    // sample a scale-1 length further on.
    const int samples = actor.GiantSize() + 1;
    const bool vertical = x1 == x2;
    if (!vertical && y1 != y2) return 0;
    const std::int64_t step = std::int64_t{vertical ? actor.m_nBaseBoxH : actor.m_nBaseBoxW} - 1;
    // On a vertical edge every sample is at distance 0: only a strictly more solid cell
    // replaces the choice, and the first sample wins ties.
    const std::int64_t middle = (std::int64_t{x1} + x2) / 2;
    CellChoice choice;
    for (int i = 0; i < samples; ++i) {
        const std::int64_t x = vertical ? x1 : x1 + i * step;
        const std::int64_t y = vertical ? y1 + i * step : y1;
        const std::int32_t cell = CellAtDots(x, y);
        choice.Offer(cell, HitTypeOf(cell, actor), vertical ? 0 : Distance(x, middle));
    }
    return choice.cell;
}

// The cell the player's actor stands on is the one under its feet, not the edge's choice;
// a computer's actor keeps the edge cell.
cBlock* StandCell(const cActorBase& actor, cBlock& edgeCell) {
    if (IsPlayerOperated(actor)) return &Stage.BlockMap.Cell(FindFootBlock(actor));
    return &edgeCell;
}

// The box's far edges on screen: the sprite's far edge less the part of the sprite beyond
// the box.
std::int64_t BoxRightOnScreen(const cHeroActor& hero) {
    return std::int64_t{hero.m_rcScreen.right} -
           (std::int64_t{hero.m_nSpriteW} - hero.m_nOffsetX - hero.m_nBoxW);
}
std::int64_t BoxBottomOnScreen(const cHeroActor& hero) {
    return std::int64_t{hero.m_rcScreen.bottom} -
           (std::int64_t{hero.m_nSpriteH} - hero.m_nOffsetY - hero.m_nBoxH);
}

}  // namespace

// --- Edge samples ---

namespace {

// Every actor samples its edges eight times a tick, nearly all of them at the normal size
// (the two ends of the edge) over cells without conditions: the two ends are then offered
// from the map's packed bytes, as the samples' loop would offer them. False for any other
// edge, which takes the loop: it tests the cells' conditions in sample order.
[[gnu::always_inline]] inline bool ChoosePlainEdge(const cActorBase& actor, int x1, int y1, int x2,
                                                   int y2, CellChoice& choice) {
    const bool vertical = x1 == x2;
    if (actor.GiantSize() != 1 || !(vertical || y1 == y2)) return false;
    const cBlockMap& map = Stage.BlockMap;
    const std::int64_t step = std::int64_t{vertical ? actor.m_nBaseBoxH : actor.m_nBaseBoxW} - 1;
    const std::int64_t farX = vertical ? x1 : x1 + step;
    const std::int64_t farY = vertical ? y1 + step : y1;
    std::int32_t nearCell = 0;
    std::int32_t farCell = 0;
    int nearType = 0;
    int farType = 0;
    if (!map.PlainHitTypeAt(x1, y1, actor.m_nGroup, nearCell, nearType) ||
        !map.PlainHitTypeAt(farX, farY, actor.m_nGroup, farCell, farType))
        return false;
    const std::int64_t middle = (std::int64_t{x1} + x2) / 2;
    choice.Offer(nearCell, nearType, vertical ? 0 : Distance(x1, middle));
    choice.Offer(farCell, farType, vertical ? 0 : Distance(farX, middle));
    return true;
}

// EdgesMeetNothing for a box that is not the one kept: its cells, and the map when they are
// not the ones kept either.
[[gnu::noinline]] bool CellsMeetNothing(const cActorBase& actor) {
    const std::int64_t left = TruncToInt(actor.m_dX);
    const std::int64_t top = TruncToInt(actor.m_dY);
    const std::int64_t right = TruncToInt(actor.m_dRight);
    const std::int64_t bottom = TruncToInt(actor.m_dBottom);
    if (left == right || left + actor.m_nBaseBoxW - 1 != right ||
        top + actor.m_nBaseBoxH - 1 != bottom)
        return false;
    // Left of or above the map no cell answers.
    if ((left | top | right | bottom) < 0) return false;
    const cBlockMap& map = Stage.BlockMap;
    ActorKeptAnswers::OpenCells& last = actor.m_Kept.openCells;
    const std::uint64_t columns = CellPair(left, right);
    const std::uint64_t rows = CellPair(top, bottom);
    if (map.HitVersion() != last.nHitVersion || actor.m_nGroup != last.nGroup ||
        columns != last.nColumns || rows != last.nRows) {
        for (const std::int64_t y : {top, bottom}) {
            for (const std::int64_t x : {left, right}) {
                std::int32_t cell = 0;
                int type = 0;
                if (!map.PlainHitTypeAt(x, y, actor.m_nGroup, cell, type) ||
                    StopsComputerActor(static_cast<std::int8_t>(type)))
                    return false;
            }
        }
        last.nHitVersion = map.HitVersion();
        last.nGroup = actor.m_nGroup;
        last.nColumns = columns;
        last.nRows = rows;
    }
    last.nBox[0] = Bits(actor.m_dX);
    last.nBox[1] = Bits(actor.m_dY);
    last.nBox[2] = Bits(actor.m_dRight);
    last.nBox[3] = Bits(actor.m_dBottom);
    last.nBaseBox = BaseBoxOf(actor);
    return true;
}

// EdgesMeetNothing for a box that is not the one kept. A box that moved along one axis only
// (most do, in a tick) keeps the other axis's edges, which passed every test of theirs for
// the same map, group and size at scale 1: only the moved axis is looked at. Any other box is
// asked of its cells. Out of line, so that the common answer carries none of this.
[[gnu::noinline]] bool MovedBoxMeetsNothing(const cActorBase& actor) {
    if (KeptFor(actor)) {
        if (SameAsKeptX(actor) && MovedYWithinKept(actor)) return true;
        if (SameAsKeptY(actor) && MovedXWithinKept(actor)) return true;
    }
    return CellsMeetNothing(actor);
}

// Whether no side of the box has anything to do: the box at normal size, spanned exactly by
// its size at scale 1, so that every side's two samples are corners of it, with each corner
// on a cell without conditions whose hit type for the actor's group neither stops nor kills.
// Every side test then chooses a type it lets pass and changes nothing, and the bottom finds
// the actor in the air. False for any other box: the tests tell then. A box one dot wide is
// one of them: its top and bottom edges count as upright, and the bottom one's far sample
// lies a box height below it.
//
// The answer depends on the box, its size at scale 1, the group and the map's hit types
// alone. The actor keeps the last box that met nothing and its corners' cells: the same box
// again (most tests of a tick see the box the test before left) is answered by comparing
// it, and a box that moved within the same cells without looking at the map.
bool EdgesMeetNothing(const cActorBase& actor) {
    if (actor.GiantSize() != 1) return false;
    if (SameAsKeptX(actor) && SameAsKeptY(actor) && KeptFor(actor)) return true;
    return MovedBoxMeetsNothing(actor);
}

// Whether the top edge's two samples lie in cells of the kept open box, for the same map,
// group and size at scale 1: the box at normal size, spanning its width at scale 1 in the
// kept columns, its top in a kept row. Those cells neither stop nor kill the actor, so the
// top side would find nothing there and change nothing. After a landing the head mostly
// stays in the rows the box had in the air.
bool TopInOpenCells(const cActorBase& actor) {
    const ActorKeptAnswers::OpenCells& kept = actor.m_Kept.openCells;
    if (actor.GiantSize() != 1 || !KeptFor(actor)) return false;
    const std::int64_t left = TruncToInt(actor.m_dX);
    const std::int64_t right = TruncToInt(actor.m_dRight);
    const std::int64_t top = TruncToInt(actor.m_dY);
    if (left + actor.m_nBaseBoxW - 1 != right || (left | right | top) < 0) return false;
    if (CellPair(left, right) != kept.nColumns) return false;
    const auto row = static_cast<std::uint64_t>(top >> 5);
    return row == kept.nRows >> 32 || row == (kept.nRows & 0xffffffffu);
}

// The edge's cell and that cell's hit type for the actor, which every side test asks next.
// On the packed path the type is the one the choice was made on; otherwise it is asked of
// the cell, which tests its conditions once more, as the side tests always did.
struct EdgeHit {
    std::int32_t cell;
    std::int8_t type;
};
[[gnu::always_inline]] inline EdgeHit FindEdgeHit(const cActorBase& actor, int x1, int y1, int x2,
                                                  int y2) {
    CellChoice choice;
    if (ChoosePlainEdge(actor, x1, y1, x2, y2, choice))
        return {choice.cell, static_cast<std::int8_t>(choice.type)};
    const std::int32_t cell = SampleEdges(actor, x1, y1, x2, y2);
    return {cell, HitTypeOf(cell, actor)};
}

// The bottom edge of the box: its cell, at integer dots.
EdgeHit BottomEdgeHit(const cActorBase& actor) {
    const int bottom = TruncToInt(actor.m_dBottom);
    return FindEdgeHit(actor, TruncToInt(actor.m_dX), bottom, TruncToInt(actor.m_dRight), bottom);
}

}  // namespace

std::int32_t FindEdgeBlock(const cActorBase& actor, int x1, int y1, int x2, int y2) {
    CellChoice choice;
    if (ChoosePlainEdge(actor, x1, y1, x2, y2, choice)) return choice.cell;
    return SampleEdges(actor, x1, y1, x2, y2);
}

std::int32_t FindFootBlock(const cActorBase& actor) {
    const int giant = actor.GiantSize();
    // Always odd, so that one sample lies in the middle of the feet.
    const int samples = (giant % 2 != 0) ? giant + 2 : giant + 1;
    const std::int64_t left = TruncToInt(actor.m_dX);
    const std::int64_t right = TruncToInt(actor.m_dRight);
    const int bottom = TruncToInt(actor.m_dBottom);
    const std::int64_t step = actor.m_nBoxW / (samples - 1);
    const std::int64_t centre = (left + right) / 2;
    CellChoice choice;
    for (int i = 0; i < samples; ++i) {
        // The division leaves the steps short of the width; the last sample is put on the
        // right edge itself so that the whole width is covered.
        const std::int64_t x = (i == samples - 1) ? right : left + i * step;
        const std::int32_t cell = CellAtDots(x, bottom);
        choice.Offer(cell, HitTypeOf(cell, actor), Distance(x, centre));
    }
    return choice.cell;
}

// --- Both axes ---

int CollideBlocksX(cActorBase& actor) {
    if (PassesThroughBlocks(actor)) return kCollideOk;
    if (EdgesMeetNothing(actor)) return kCollideOk;
    // The side the actor moves toward is met first; standing still counts as moving left.
    const bool rightFirst = HitsBlocksFlying(actor) || actor.m_dVX > 0;
    if (rightFirst) {
        if (CollideBlockRight(actor) == kCollideDeath) return kCollideDeath;
        return CollideBlockLeft(actor);
    }
    if (CollideBlockLeft(actor) == kCollideDeath) return kCollideDeath;
    return CollideBlockRight(actor);
}

int CollideBlocksYTellingOpen(cActorBase& actor) {
    if (PassesThroughBlocks(actor)) return kCollideOk;
    // The stand block is found anew every tick; an actor in the air has none.
    actor.m_pStandBlock = nullptr;
    if (EdgesMeetNothing(actor)) {
        StayInAir(actor);
        return kCollideMetNothing;
    }
    const bool downFirst = HitsBlocksFlying(actor) || actor.m_dVY > 0;
    if (downFirst) {
        if (CollideBlockDown(actor) == kCollideDeath) return kCollideDeath;
        // Landed (or still falling) with the head where it was in the air: nothing above.
        if (TopInOpenCells(actor)) return kCollideOk;
        return CollideBlockUp(actor);
    }
    if (CollideBlockUp(actor) == kCollideDeath) return kCollideDeath;
    return CollideBlockDown(actor);
}

int CollideBlocksY(cActorBase& actor) {
    const int result = CollideBlocksYTellingOpen(actor);
    return result == kCollideMetNothing ? kCollideOk : result;
}

// --- One side each ---

int CollideBlockLeft(cActorBase& actor) {
    if (PassesThroughBlocks(actor)) return kCollideOk;
    const int left = TruncToInt(actor.m_dX);
    const std::int8_t type =
        FindEdgeHit(actor, left, TruncToInt(actor.m_dY), left, TruncToInt(actor.m_dBottom)).type;
    if (type == kHitDeadly && IsPlayerOperated(actor)) return kCollideDeath;
    if (!StopsComputerActor(type)) return kCollideOk;
    if (DiesOnBlocks(actor)) return kCollideDeath;
    actor.m_bContactLeft = 1;
    actor.m_dMoveVX = 0;
    // To the next block boundary on the right; the part of the position below one dot is
    // kept, and an edge exactly on a boundary moves a whole block.
    actor.m_dX += kBlockDots - (left & (kBlockDots - 1));
    actor.OnMovedX();
    actor.m_nWallSide = 0;
    // Walking into a wall: only a wall on the side it faces turns a ground-turning actor.
    if (!actor.m_bFacingRight) actor.m_bWallTurn = 1;
    actor.TriggerFlows(kTriggerBlockHit);
    actor.TriggerFlows(kTriggerBlockSide);
    actor.TriggerFlows(kTriggerBlockLeft);
    return kCollideOk;
}

int CollideBlockRight(cActorBase& actor) {
    if (PassesThroughBlocks(actor)) return kCollideOk;
    const int right = TruncToInt(actor.m_dRight);
    const std::int8_t type =
        FindEdgeHit(actor, right, TruncToInt(actor.m_dY), right, TruncToInt(actor.m_dBottom)).type;
    if (type == kHitDeadly && IsPlayerOperated(actor)) return kCollideDeath;
    if (!StopsComputerActor(type)) return kCollideOk;
    if (DiesOnBlocks(actor)) return kCollideDeath;
    actor.m_bContactRight = 1;
    actor.m_dMoveVX = 0;
    // The right edge onto the last dot before the block.
    actor.m_dX -= (right & (kBlockDots - 1)) + 1;
    actor.OnMovedX();
    actor.m_nWallSide = 1;
    if (actor.m_bFacingRight) actor.m_bWallTurn = 1;
    actor.TriggerFlows(kTriggerBlockHit);
    actor.TriggerFlows(kTriggerBlockSide);
    actor.TriggerFlows(kTriggerBlockRight);
    return kCollideOk;
}

int CollideBlockDown(cActorBase& actor) {
    if (PassesThroughBlocks(actor)) return kCollideOk;
    const EdgeHit bottom = BottomEdgeHit(actor);
    cBlock& edge = Stage.BlockMap.Cell(bottom.cell);
    actor.m_pStandBlock = &edge;
    const std::int8_t type = bottom.type;

    if (type == kHitSolid) {
        if (DiesOnBlocks(actor)) return kCollideDeath;
        if (RefusesLanding(actor)) return kCollideOk;
        actor.m_pStandBlock = StandCell(actor, edge);
        actor.m_pLastBlock = actor.m_pStandBlock;
        actor.Land();
        return kCollideOk;
    }
    if (type == kHitDeadly) {
        actor.m_pLastBlock = actor.m_pStandBlock;
        if (IsPlayerOperated(actor)) return kCollideDeath;
        if (DiesOnBlocks(actor)) return kCollideDeath;
        if (RefusesLanding(actor)) return kCollideOk;
        actor.Land();
        return kCollideOk;
    }

    // Nothing under the feet (every other type is no contact).
    return StayInAir(actor);
}

int CollideBlockUp(cActorBase& actor) {
    if (PassesThroughBlocks(actor)) return kCollideOk;
    const int top = TruncToInt(actor.m_dY);
    const std::int8_t type =
        FindEdgeHit(actor, TruncToInt(actor.m_dX), top, TruncToInt(actor.m_dRight), top).type;
    if (type == kHitDeadly && IsPlayerOperated(actor)) return kCollideDeath;
    if (!StopsComputerActor(type)) return kCollideOk;
    if (DiesOnBlocks(actor)) return kCollideDeath;
    // Whatever the direction of motion: a box whose top is inside a block is pushed down.
    actor.HitCeiling();
    return kCollideOk;
}

// --- After the block characters ---

namespace {

// The rechecks' sides, for a box that may meet something.
int RecheckSidesX(cActorBase& actor) {
    if (CollideBlockRight(actor) == kCollideDeath) return kCollideDeath;
    return CollideBlockLeft(actor);
}

int RecheckSidesY(cActorBase& actor) {
    const EdgeHit bottom = BottomEdgeHit(actor);
    cBlock& edge = Stage.BlockMap.Cell(bottom.cell);
    const std::int8_t type = bottom.type;
    if (type == kHitSolid) {
        if (DiesOnBlocks(actor)) return kCollideDeath;
        // A rising actor keeps going: its head is not tested against the block it is in.
        if (RefusesLanding(actor)) return kCollideOk;
        actor.m_pStandBlock = StandCell(actor, edge);
        actor.m_pLastBlock = actor.m_pStandBlock;
        actor.Land();
    } else if (type == kHitDeadly) {
        actor.m_pStandBlock = StandCell(actor, edge);
        actor.m_pLastBlock = actor.m_pStandBlock;
        if (IsPlayerOperated(actor)) return kCollideDeath;
        if (DiesOnBlocks(actor)) return kCollideDeath;
        if (RefusesLanding(actor)) return kCollideOk;
        actor.Land();
    }
    return CollideBlockUp(actor);
}

}  // namespace

int RecheckBlocksX(cActorBase& actor) {
    if (PassesThroughBlocks(actor) || EdgesMeetNothing(actor)) return kCollideOk;
    return RecheckSidesX(actor);
}

int RecheckBlocksY(cActorBase& actor) {
    if (PassesThroughBlocks(actor) || EdgesMeetNothing(actor)) return kCollideOk;
    return RecheckSidesY(actor);
}

void RecheckBlocks(cActorBase& actor) {
    // A box that meets nothing is left where it is by the first, and so by the second too.
    if (PassesThroughBlocks(actor) || EdgesMeetNothing(actor)) return;
    RecheckSidesX(actor);
    RecheckBlocksY(actor);
}

// --- The hero and the view ---

void ClampToScreenX(cHeroActor& hero) {
    if (PassesThroughBlocks(hero)) return;
    const ScrollAxis& axis = GeomAxisX();
    // Otherwise the camera follows the hero, which cannot leave the view.
    if (axis.m_bAuto == 0 && hero.m_bFlying == 0) return;
    hero.UpdateScreenRect();
    if (hero.m_dX - axis.m_dPos < 0) {
        hero.m_bContactLeft = 1;
        hero.m_dX = axis.m_dPos;
        hero.OnMovedX();
    } else if (BoxRightOnScreen(hero) >= kViewW - 1) {
        hero.m_bContactRight = 1;
        hero.m_dX = axis.m_dPos + kViewW - hero.m_nBoxW - 1;
        hero.OnMovedX();
    }
}

int ClampToScreenY(cHeroActor& hero) {
    if (PassesThroughBlocks(hero)) return kCollideOk;
    const ScrollAxis& axis = GeomAxisY();
    if (axis.m_bAuto == 0 && hero.m_bFlying == 0) return kCollideOk;
    hero.UpdateScreenRect();
    if (hero.m_dY - axis.m_dPos < 0) {
        hero.m_bContactUp = 1;
        hero.m_dY = axis.m_dPos;
        // The bottom edge, the cell rows and the hit boxes follow the new top, as at the
        // bottom: the block collision after this clamp, the free-place tests and the hits of
        // this tick must see the hero where it now stands, not where the view found it.
        hero.OnMovedY();
        return kCollideOk;
    }
    if (BoxBottomOnScreen(hero) >= kViewH - 1) {
        hero.m_bContactDown = 1;
        hero.m_dY = axis.m_dPos + kViewH - hero.m_nBoxH - 1;
        hero.OnMovedY();
        // A screen scrolling by itself pushes a walking hero out at the bottom; a flying
        // one is merely held inside.
        return hero.m_bFlying != 0 ? kCollideOk : kCollideDeath;
    }
    return kCollideOk;
}

// --- The actor's resets on contact ---

void cActorBase::Land() {
    m_dVY = 0;
    m_dMoveVY = 0;
    m_bContactDown = 1;
    m_nJumpCount = 0;
    m_bFalling = 0;
    m_bJumping = 0;
    m_bAirborne = 0;
    m_bKnocked = 0;
    // The hero's hit-ceiling flag belongs to its jump, which clears it itself.
    if (!IsPlayerOperated(*this)) m_bHitCeiling = 0;
    // The bottom onto the last dot above the block.
    m_dY -= (TruncToInt(m_dBottom) & (kBlockDots - 1)) + 1;
    OnMovedY();
    TriggerFlows(kTriggerBlockHit);
    TriggerFlows(kTriggerBlockAboveBelow);
    TriggerFlows(kTriggerBlockBelow);
}

void cActorBase::HitCeiling() {
    m_bAirborne = 1;
    m_bJumping = 1;
    m_bContactUp = 1;
    m_bHitCeiling = 1;
    m_dVY = 0;
    m_dMoveVY = 0;
    // The top onto the next block boundary below; the part below one dot is kept.
    m_dY += kBlockDots - (TruncToInt(m_dY) & (kBlockDots - 1));
    OnMovedY();
    TriggerFlows(kTriggerBlockHit);
    TriggerFlows(kTriggerBlockAboveBelow);
    TriggerFlows(kTriggerBlockAbove);
}
