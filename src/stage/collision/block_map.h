// The block map of the running stage: one grid of 32-dot cells holding the stage's blocks
// with a margin of 10 empty blocks on every side, the cell record, the hit type of a cell as
// an actor's group sees it, and the questions the engine asks of the grid (which corner cell
// of a box is the most solid, whether an actor's place is free).
//
// Cells are stored row by row with a stride of a power of two, so that the cell under a
// point is two shifts and an add: (x >> 5) + ((y >> 5) << shift). Callers rely on that index
// rule and on the margin; the storage itself is this file's business.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/checked_vector.h"
#include "data/palette/block_record.h"
#include "platform/os/trunc.h"
#include "stage/actors/game_object.h"

class cActorBase;
class cCharaActor;
class cEdStage;
struct DDSURFACEDATA;

// The margin of empty blocks around the stage, in blocks and in dots.
inline constexpr std::int32_t kMapMarginBlocks = 10;
inline constexpr std::int32_t kMapMarginDots = kMapMarginBlocks * kBlockDots;
// The most cells a map may have. Real stages stay far below it; a stage file asking for more
// is refused before anything is allocated, as each cell is a whole block record (some 200
// bytes), so a full map costs about 200 MiB. Rows are a power of two wide and carry the
// margins, so the cap bites earlier than width × height suggests: at a height of 15 blocks
// widths above 16,364 blocks are refused, and a square stage may be at most 1004 blocks a side.
inline constexpr std::int64_t kMaxBlockMapCells = std::int64_t{1} << 20;

// Hit types of a cell as the collision code reads them; other values act as no contact but
// still win the choice of the most solid cell.
inline constexpr std::int8_t kHitNone = 0;
inline constexpr std::int8_t kHitSolid = 1;
inline constexpr std::int8_t kHitDeadly = 2;  // kills the hero, solid for the computer's actors

// The exempt-group value of a block that exempts no group.
inline constexpr std::uint8_t kNoExemptGroup = 255;

// The hit type of a block without conditions, or whose conditions hold, for an actor of
// `group`: none for the group the block exempts (255 exempts nobody, whatever group number
// the caller passes), else the block's hit-type byte.
inline std::int8_t HitTypeForGroup(std::int8_t hitType, std::uint8_t exemptSide,
                                   std::int32_t group) {
    if (exemptSide != kNoExemptGroup && static_cast<std::int8_t>(exemptSide) == group)
        return kHitNone;
    return hitType;
}

// The row shift of the map of a stage `width` blocks wide: the bit length of width + 19 (the
// index of the last map column), so that a row stride of 1 << shift holds every column.
// A negative width has no columns: 0.
std::int32_t BlockMapRowShift(std::int64_t width);

// One cell: the stage's block record and the cell's own latch.
class cBlock : public cEdBlock {
public:
    // The default cell: no graphic, no contact, no summon guard, not latched; everything
    // else as in a new block record.
    cBlock();
    cBlock(const cBlock&) = default;
    cBlock& operator=(const cBlock&) = default;
    ~cBlock() override;

    // Takes every field of the block record; the latch stays the cell's own.
    void CopyBlock(const cEdBlock& block);

    // The 32 x 32 picture of the cell at (x, y), and its mark when it shows one
    // (stage_layers.cpp).
    void Draw(DDSURFACEDATA* target, int x, int y) const;

    // The hit type for an actor of `group`: 0 while the block's conditions do not hold or
    // when the block exempts that group, else its hit-type byte. May latch the block.
    // The map's HitType answers the same from its packed bytes and asks this only of a cell
    // with conditions.
    std::int8_t GetHitType(std::int32_t group) {
        if (!vecCondition.empty() && !HoldsConditions()) return kHitNone;
        return HitTypeForGroup(nHitType, nExemptSide, group);
    }

    // Set once the conditions held; with the latch option on the block then stays present.
    std::uint8_t m_bLatch = 0;

private:
    // TestBlockConditions for this cell, out of line.
    bool HoldsConditions();
};

class cBlockMap {
public:
    // Empties the map and builds it for the stage: default cells for width + 20 columns and
    // height + 20 rows (the stride a power of two), then each placed block copied into its
    // cell, later ones over earlier ones. A block outside the map is left out (logged). A
    // size refused by IsPlayableSize leaves the map empty and answers false.
    bool Build(const cEdStage& stage);
    // The same with default cells only.
    bool Build(std::int32_t width, std::int32_t height);
    // No cells; every access then takes the checked container's failure path.
    void Clear();

    // Whether a stage of that many blocks can be played: both sizes not negative and the
    // map's cells within kMaxBlockMapCells.
    static bool IsPlayableSize(std::int64_t width, std::int64_t height);

    std::int32_t Shift() const { return m_nShift; }
    std::int32_t Pitch() const { return std::int32_t{1} << m_nShift; }
    std::int32_t Columns() const { return m_nColumns; }
    std::int32_t Rows() const { return m_nRows; }
    std::int32_t CellCount() const { return static_cast<std::int32_t>(m_vecCell.Size()); }

    // Map column and row to a cell index: column + (row << shift). Not checked here (the
    // access is); an index that does not fit an int comes back as -1.
    std::int32_t CellIndex(std::int32_t column, std::int32_t row) const {
        const std::int64_t index = std::int64_t{column} + (std::int64_t{row} << m_nShift);
        if (index < INT_MIN || index > INT_MAX) return -1;
        return static_cast<std::int32_t>(index);
    }
    // The cell under a point in map dots, both coordinates truncated to integers first.
    std::int32_t CellIndexAt(double x, double y) const {
        return CellIndex(plat::TruncToInt(x) >> 5, plat::TruncToInt(y) >> 5);
    }

    // Checked access: an index outside the map is logged, asks the program to close and
    // yields cell 0. A write to what HitType reads is followed by NoteCellChanged.
    cBlock& Cell(std::int32_t index) { return m_vecCell.CheckedAt(index); }
    cBlock& CellAt(double x, double y) { return Cell(CellIndexAt(x, y)); }

    // HitType of a cell of the map without conditions, into `type`; false (and no answer)
    // for any other index, which only HitType answers.
    bool PlainHitType(std::int32_t index, std::int32_t group, int& type) const {
        if (static_cast<std::uint32_t>(index) >= m_vecHit.size()) return false;
        return PlainHitOf(static_cast<std::uint32_t>(index), group, type);
    }
    // PlainHitType of the cell under a point in whole dots, and that cell's index (CellIndex of
    // the point's column and row). Only for a point at 0 or more on both axes: a point left
    // of or above the map, like a cell outside it or one with conditions, gets false (and no
    // answer to read). Every edge sample of every actor starts here, so the index is made
    // without the wide checks a point anywhere would need.
    bool PlainHitTypeAt(std::int64_t x, std::int64_t y, std::int32_t group, std::int32_t& index,
                        int& type) const {
        if (x < 0 || y < 0 || x > INT_MAX || y > INT_MAX) return false;
        // Columns and rows below 2^26, the shift at most 32: no bits are lost, and an index
        // past the map (or past the int range) is caught by the size, which is far below it.
        const std::uint64_t i = (static_cast<std::uint64_t>(x) >> 5) +
                                ((static_cast<std::uint64_t>(y) >> 5) << m_nShift);
        if (i >= m_vecHit.size()) return false;
        index = static_cast<std::int32_t>(i);
        return PlainHitOf(i, group, type);
    }
    // Cell(index).GetHitType(group), the same answer and the same failure outside the map.
    // Every edge sample of every actor asks it each tick, so a cell without conditions is
    // answered from a few packed bytes instead of its whole record; only a cell with
    // conditions, or an index outside the map, takes the record's own path.
    std::int8_t HitType(std::int32_t index, std::int32_t group) {
        int type = 0;
        if (PlainHitType(index, group, type)) return static_cast<std::int8_t>(type);
        return Cell(index).GetHitType(group);
    }
    std::int8_t HitTypeAt(double x, double y, std::int32_t group) {
        return HitType(CellIndexAt(x, y), group);
    }
    // Whether the cell under any corner of the box from (x, y) to (right, bottom) has a hit
    // type for the group, asked left/top, left/bottom, right/top, right/bottom with HitTypeAt
    // and stopping at the first.
    bool CornersHit(double x, double y, double right, double bottom, std::int32_t group) {
        bool hit = false;
        if (PlainCornersHit(x, y, right, bottom, group, hit)) return hit;
        return HitTypeAt(x, y, group) != 0 || HitTypeAt(x, bottom, group) != 0 ||
               HitTypeAt(right, y, group) != 0 || HitTypeAt(right, bottom, group) != 0;
    }
    // The same answer from the packed bytes alone, into `hit`, when all four cells lie on the
    // map and none has conditions: their order then changes nothing. Otherwise false, and only
    // CornersHit answers, in order, as an outside cell fails and a condition may latch.
    // Every shot asks this once a tick.
    bool PlainCornersHit(double x, double y, double right, double bottom, std::int32_t group,
                         bool& hit) const {
        const std::int64_t left = plat::TruncToInt(x) >> 5;
        const std::int64_t far = plat::TruncToInt(right) >> 5;
        const std::int64_t top = std::int64_t{plat::TruncToInt(y) >> 5} << m_nShift;
        const std::int64_t low = std::int64_t{plat::TruncToInt(bottom) >> 5} << m_nShift;
        // An index is on the map when it is at 0 or more and below the size, which is far below
        // the int range: one that CellIndex would give as -1 is off it here too.
        const std::uint64_t size = m_vecHit.size();
        const std::uint64_t corners[4] = {
            static_cast<std::uint64_t>(left + top), static_cast<std::uint64_t>(left + low),
            static_cast<std::uint64_t>(far + top), static_cast<std::uint64_t>(far + low)};
        std::int8_t type = 0;
        for (const std::uint64_t i : corners) {
            if (i >= size) return false;
            const CellHit& cell = m_vecHit[i];
            if (cell.bConditions != 0) return false;
            type |= HitTypeForGroup(cell.nHitType, cell.nExemptSide, group);
        }
        hit = type != 0;
        return true;
    }
    // Whatever writes a cell's hit type, exempt group or conditions after the build (the
    // block summon) tells the map here, so that HitType follows.
    void NoteCellChanged(std::int32_t index);
    // Changes with every change of what PlainHitType answers (a build, a clear, a noted
    // cell), and no two maps share one: an answer kept with it holds while it is the same.
    // Never 0.
    std::uint64_t HitVersion() const { return m_nHitVersion; }
    // The index of a cell of this map, -1 for any other pointer (null included).
    std::int32_t IndexOf(const cBlock* cell) const;

private:
    // What HitType reads of one cell; four bytes, so that an entry's place is its index
    // times four.
    struct CellHit {
        std::int8_t nHitType = kHitNone;
        std::uint8_t nExemptSide = kNoExemptGroup;
        std::uint8_t bConditions = 0;
        std::uint8_t nUnused = 0;
    };
    static_assert(sizeof(CellHit) == 4);
    static CellHit HitOf(const cBlock& cell);
    // The packed answer of entry i, which the caller has found inside the map.
    bool PlainHitOf(std::size_t i, std::int32_t group, int& type) const {
        const CellHit& hit = m_vecHit[i];
        if (hit.bConditions != 0) return false;
        type = HitTypeForGroup(hit.nHitType, hit.nExemptSide, group);
        return true;
    }

    CheckedVector<cBlock> m_vecCell;
    std::vector<CellHit> m_vecHit;  // one for each cell, in the same order
    std::int32_t m_nShift = 0;
    std::int32_t m_nColumns = 0;
    std::int32_t m_nRows = 0;
    std::uint64_t m_nHitVersion = NextHitVersion();
    static std::uint64_t NextHitVersion();
};

// The block map of the running stage is Stage.BlockMap (stage_state.h).

// Whether the block exists at the moment: always without conditions, and without a test
// once latched with the latch option on; otherwise its conditions decide, and when they
// hold the cell is latched (whatever the option).
bool TestBlockConditions(cBlock& cell);

// How a block's condition list (AND or OR by its mode, the hero as the subject) is
// evaluated. The game scene installs the flow conditions' evaluator while it exists; without
// a scene the default answers true for every list, so a block with conditions counts as
// present. Returns the evaluator it replaces; null restores the default.
using BlockConditionEvaluator = bool (*)(cBlock& cell);
BlockConditionEvaluator SetBlockConditionEvaluator(BlockConditionEvaluator evaluator);

// Of the four corner cells of a cell rectangle, tested top-left, top-right, bottom-left,
// bottom-right, the index of the one with the highest hit type for `group`; a later corner
// wins only with a strictly higher type.
std::int32_t FindCornerBlock(std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom, std::int32_t group);

// Whether the actor's box, where it stands, overlaps a block that is not free for its group
// or a block character of `charas` (the stage's character list). A flyer that passes through
// blocks is never blocked.
bool IsBlocked(const cActorBase& actor, const ObjectList<cCharaActor>& charas);

// Whether some block character of `charas` (its block-character list, stage_objects.h) that is
// present, not dying and not the actor itself (by serial) overlaps the actor's box, edges
// included.
bool OverlapsBlockChara(const cActorBase& actor, const ObjectList<cCharaActor>& charas);
