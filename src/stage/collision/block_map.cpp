/*
 * Builds the running stage's block grid from a stage record and keeps a packed four-byte hit entry
 * beside every cell, renewing a version stamp whenever those entries change. A block's conditions
 * go through a replaceable evaluator, and the cell latches once they hold. Actor queries read
 * corner cells of a box through the map's hit types, then test the block characters' boxes.
 */
#include "stage/collision/block_map.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <functional>

#include "base/log.h"
#include "data/project/stage_record.h"
#include "platform/os/trunc.h"
#include "stage/actors/actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/stage_state.h"

namespace {

// The default while no game scene has installed the evaluation of the flow conditions: every
// condition list holds.
bool AllConditionsHold(cBlock&) {
    return true;
}

// SetBlockConditionEvaluator swaps this pointer. It never stores null, so the call in
// TestBlockConditions needs no check.
BlockConditionEvaluator conditionEvaluator = &AllConditionsHold;

// The character record's block-character flag (the byte after the invincible blend colour).
bool IsBlockChara(const cCharaActor& chara) {
    return chara.m_Chara.b32Mode != 0;
}

}  // namespace

// Example: width 100 gives last = 119, halved seven times to 0, so shift 7 and a pitch of 128
// cover columns 0..119. Width 0 gives last 19, shift 5 and pitch 32.
std::int32_t BlockMapRowShift(std::int64_t width) {
    if (width < 0) return 0;
    // Halving until nothing is left counts the bits of the last column's index.
    std::int64_t last = width + (2 * kMapMarginBlocks - 1);
    std::int32_t shift = 0;
    while (last > 0) {
        last /= 2;
        ++shift;
    }
    return shift;
}

// cBlock

cBlock::cBlock() {
    nGraphic = 0;
    nHitType = kHitNone;
    bProtected = 0;
}

cBlock::~cBlock() = default;

void cBlock::CopyBlock(const cEdBlock& block) {
    static_cast<cEdBlock&>(*this) = block;
}

bool cBlock::HoldsConditions() {
    return TestBlockConditions(*this);
}

// cBlockMap

bool cBlockMap::IsPlayableSize(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0) return false;
    // A side beyond the cell budget cannot fit whatever the other one is; this also keeps
    // the shift and the product below far from overflowing.
    if (width > kMaxBlockMapCells || height > kMaxBlockMapCells) return false;
    // Example: 100 x 15 blocks gives pitch 128 times 35 rows, 4480 cells, well under the cap.
    const std::int64_t pitch = std::int64_t{1} << BlockMapRowShift(width);
    return pitch * (height + 2 * kMapMarginBlocks) <= kMaxBlockMapCells;
}

cBlockMap::CellHit cBlockMap::HitOf(const cBlock& cell) {
    CellHit hit;
    hit.nHitType = cell.nHitType;
    hit.nExemptSide = cell.nExemptSide;
    // A cell with any condition is marked so that the packed path declines it and HitType asks the
    // record, which can latch.
    hit.bConditions = cell.vecCondition.empty() ? 0 : 1;
    return hit;
}

std::uint64_t cBlockMap::NextHitVersion() {
    // One counter shared by every map and starting past 0, so no two stamps repeat and none is 0.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void cBlockMap::NoteCellChanged(std::int32_t index) {
    // The unsigned cast turns a negative index into a huge one, so an index outside the map is
    // ignored without touching the version.
    if (static_cast<std::uint32_t>(index) < m_vecHit.size()) {
        m_vecHit[static_cast<std::uint32_t>(index)] = HitOf(Cell(index));
        m_nHitVersion = NextHitVersion();
    }
}

void cBlockMap::Clear() {
    m_vecCell.Destroy();
    m_vecHit.clear();
    m_vecHit.shrink_to_fit();
    m_nShift = 0;
    m_nColumns = 0;
    m_nRows = 0;
    // A cleared map gets a fresh stamp, so answers cached against the old cells stop matching.
    m_nHitVersion = NextHitVersion();
}

bool cBlockMap::Build(std::int32_t width, std::int32_t height) {
    Clear();
    if (!IsPlayableSize(width, height)) {
        ReportLogErr("block map refused: stage of %d x %d blocks", width, height);
        return false;
    }
    m_nShift = BlockMapRowShift(width);
    m_nColumns = width + 2 * kMapMarginBlocks;
    m_nRows = height + 2 * kMapMarginBlocks;
    // Both vectors are filled from the same blank cell and have the same length, so a cell index
    // is also its hit-entry index.
    const cBlock blank;
    const std::size_t cells = static_cast<std::size_t>(Pitch()) * static_cast<std::size_t>(m_nRows);
    m_vecCell.resize(cells, blank);
    m_vecHit.assign(cells, HitOf(blank));
    m_nHitVersion = NextHitVersion();
    return true;
}

bool cBlockMap::Build(const cEdStage& stage) {
    if (!Build(stage.nWidth, stage.nHeight)) return false;
    int outside = 0;
    for (const cEdBlock& block : stage.vecBlock) {
        const std::int32_t column = block.nPlaceX + kMapMarginBlocks;
        const std::int32_t row = block.nPlaceY + kMapMarginBlocks;
        // Off the map a block would land in another row's cell (or beyond the map): it
        // cannot be shown where the stage puts it, so it is not placed at all.
        if (column < 0 || column >= m_nColumns || row < 0 || row >= m_nRows) {
            ++outside;
            continue;
        }
        const std::int32_t index = CellIndex(column, row);
        Cell(index).CopyBlock(block);
        // A later block in the same cell overwrites the earlier one, and its hit entry is
        // rewritten too. The version is bumped once after the loop.
        m_vecHit[static_cast<std::size_t>(index)] = HitOf(Cell(index));
    }
    m_nHitVersion = NextHitVersion();
    if (outside != 0) ReportLog("block map: %d blocks outside the stage left out", outside);
    return true;
}

std::int32_t cBlockMap::IndexOf(const cBlock* cell) const {
    const cBlock* first = m_vecCell.data();
    const cBlock* end = first + m_vecCell.size();
    // std::less orders any two pointers, so a pointer from another array can be compared here
    // without undefined behaviour.
    const std::less<const cBlock*> before;
    if (cell == nullptr || before(cell, first) || !before(cell, end)) return -1;
    return static_cast<std::int32_t>(cell - first);
}

// Existence and hit types

BlockConditionEvaluator SetBlockConditionEvaluator(BlockConditionEvaluator evaluator) {
    const BlockConditionEvaluator previous = conditionEvaluator;
    conditionEvaluator = evaluator != nullptr ? evaluator : &AllConditionsHold;
    return previous;
}

bool TestBlockConditions(cBlock& cell) {
    if (cell.vecCondition.empty()) return true;
    // The shortcut applies only with the latch option on. Without it, the conditions are evaluated
    // again on every call.
    if (cell.bCondLatch != 0 && cell.m_bLatch != 0) return true;
    if (!conditionEvaluator(cell)) return false;
    // The latch is set on every success, even with the option off, so turning the option on later
    // keeps the block.
    cell.m_bLatch = 1;
    return true;
}

std::int32_t FindCornerBlock(std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom, std::int32_t group) {
    // CellIndex may give -1 for a corner. HitType then falls to Cell's checked access.
    const std::int32_t corners[4] = {
        Stage.BlockMap.CellIndex(left, top),
        Stage.BlockMap.CellIndex(right, top),
        Stage.BlockMap.CellIndex(left, bottom),
        Stage.BlockMap.CellIndex(right, bottom),
    };
    std::int32_t best = corners[0];
    std::int8_t bestType = Stage.BlockMap.HitType(best, group);
    for (int i = 1; i < 4; ++i) {
        const std::int8_t type = Stage.BlockMap.HitType(corners[i], group);
        // The strict comparison sends ties to the earlier corner. A top-left type 1 and a
        // bottom-right type 1 keep the top-left.
        if (type > bestType) {
            best = corners[i];
            bestType = type;
        }
    }
    return best;
}

// Free places

bool IsBlocked(const cActorBase& actor, const ObjectList<cCharaActor>& charas) {
    if (actor.m_bFlying != 0 && actor.m_nBlockMode == 0) return false;
    const std::int32_t cell =
        FindCornerBlock(actor.m_nCellLeft, actor.m_nCellTop, actor.m_nCellRight,
                        actor.m_nCellBottom, actor.m_nGroup);
    // Only the four corner cells of the actor's cell rectangle are looked at.
    if (Stage.BlockMap.HitType(cell, actor.m_nGroup) != kHitNone) return true;
    return OverlapsBlockChara(actor, charas);
}

bool OverlapsBlockChara(const cActorBase& actor, const ObjectList<cCharaActor>& charas) {
    for (const cCharaActor* block : BlockCharas(charas)) {
        const cCharaActor& chara = *block;
        if (!IsBlockChara(chara) || chara.m_bDying != 0 || chara.m_bPresent == 0) continue;
        // Skipping by serial keeps a block character from blocking itself.
        if (chara.m_nSerial == actor.m_nSerial) continue;
        // The comparisons include equality, so boxes that only share an edge count as overlapping.
        if (chara.m_dX <= actor.m_dRight && chara.m_dRight >= actor.m_dX &&
            chara.m_dY <= actor.m_dBottom && chara.m_dBottom >= actor.m_dY) {
            return true;
        }
    }
    return false;
}
