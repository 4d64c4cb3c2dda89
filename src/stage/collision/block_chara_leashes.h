// The held part of the block characters' index (block_chara_index.h): the answers an actor
// holds from tick to tick about the block characters around it, the ones near it and the one it
// rides. A rider asks every tick what stands under its feet and what meets its box, and most
// ticks nothing has changed: the answer it holds serves again until it or a block character
// moves in a way that can change it.
//
// Every block character is kept on a leash: its box grown by a few dots, registered in the
// cells of a coarse grid that the leash covers. A block character that leaves its leash is
// leashed again where it is now; each cell its new leash covers for the first time gets a new
// stamp. An actor holds the block characters registered in the cells around its box (a
// superset of those that can meet any box within that region, in list order) with the
// stamp of the grid when it gathered them. Its next question takes them again while the box
// asked about lies within the region and no cell of the region has a later stamp: a block
// character that was in none of those cells cannot have come into the region without its
// leash reaching one of them. The passes make their exact tests themselves on the held block
// characters as they are now, so a held one that moved, died or left is judged as it is.
//
// The leashes are compared with the boxes whenever the index's key (block_chara_key.h) has
// changed since the last comparison. A change of which characters are block characters (one
// came, went, or changed kind) or of their serials starts all answers again. A block character
// that asks moves in its own turn without a note, so its questions are answered the general
// way and the leashes are compared again at the next question. The questions of the warm-up
// after a change of the key (BlockCharaWarmUp, block_chara_key.h) are answered the general way
// too, so that a tick in which only the hero asks does not pay for a comparison. Outside a
// play frame no answer is held.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"
#include "stage/collision/block_chara_key.h"

class BlockCharaLeashes {
public:
    // Whether the leashes were compared with the boxes for the index's key as it is now, and no
    // block character asked since.
    bool Synced(const ObjectList<cCharaActor>& charas) const { return m_synced.Matches(charas); }
    // A block character asks: it moves in its own turn without a note, so the leashes are
    // compared again before the next answer is held.
    void Forget() { m_synced.list = nullptr; }
    // Whether the warm-up of the key as it is now is over (a question of it counted), so that
    // the leashes are compared.
    [[gnu::noinline]] bool SyncDue(const ObjectList<cCharaActor>& charas);
    [[gnu::noinline]] void Sync(const ObjectList<cCharaActor>& charas);

    // The block characters near `query` (a superset, in list order, of the active ones that
    // meet it) that `asking` holds, gathered anew when its held ones do not serve; null when
    // the query cannot be held (not finite, or too large), and the caller asks the places.
    // Inline: an actor asks several times a turn, most often within the region it holds, with
    // nothing compared since it last found its answer good.
    const std::vector<cCharaActor*>* Near(const DoubleRect& query, const cActorBase& asking) {
        const ActorKeptAnswers::HeldBlockCharas& held = asking.m_Kept.heldBlockCharas;
        if (StillGood(held) && Inside(query, held.region)) {
            ++m_nHeld;
            return &held.near;
        }
        return NearChecked(query, asking);
    }
    // Near for a query whose edges are in order.
    const std::vector<cCharaActor*>* NearInOrder(const DoubleRect& query,
                                                 const cActorBase& asking) {
        const ActorKeptAnswers::HeldBlockCharas& held = asking.m_Kept.heldBlockCharas;
        const DoubleRect& region = held.region;
        if (StillGood(held) && query.left >= region.left && query.right <= region.right &&
            query.top >= region.top && query.bottom <= region.bottom) {
            ++m_nHeld;
            return &held.near;
        }
        // The edges by value: the common way above need not lay the query out in memory.
        return NearCheckedOf(query.left, query.top, query.right, query.bottom, asking);
    }

    // The block character of `serial` that `asking` held, when its answer still serves:
    // true, with `lift` set (null for none).
    bool HeldLift(const cActorBase& asking, std::int32_t serial, cCharaActor*& lift) const {
        const ActorKeptAnswers::HeldBlockCharas& held = asking.m_Kept.heldBlockCharas;
        if (held.nLiftEpoch != m_epoch || held.nLiftSerial != serial) return false;
        lift = held.pLift;
        return true;
    }
    void HoldLift(const cActorBase& asking, std::int32_t serial, cCharaActor* lift) const;

    // Counts the comparisons of the leashes with the boxes: while it stays, no block character
    // has moved since.
    std::uint64_t Syncs() const { return m_nSyncs; }
    // Whether the leashes are still as they were compared at `syncs` for the same list, in
    // the same tick: nothing noted may have moved a block character since.
    bool StillSynced(const ObjectList<cCharaActor>& charas, std::uint64_t syncs) const {
        return m_nSyncs == syncs && Synced(charas);
    }

    // Questions answered by a held list, and lists gathered anew, since the start.
    std::uint64_t HeldAnswers() const { return m_nHeld; }
    std::uint64_t GatheredAnswers() const { return m_nGathered; }

private:
    // Whether an answer was found good at or after the last comparison that changed a leash:
    // then it still is, as every block character is within the leash it had then.
    bool StillGood(const ActorKeptAnswers::HeldBlockCharas& held) const {
        return held.nSync >= m_nGridSync;
    }
    // Whether a box, its edges put in order, lies within a region (false for a coordinate that
    // is not a number).
    static bool Inside(const DoubleRect& box, const DoubleRect& region) {
        return std::min(box.left, box.right) >= region.left &&
               std::max(box.left, box.right) <= region.right &&
               std::min(box.top, box.bottom) >= region.top &&
               std::max(box.top, box.bottom) <= region.bottom;
    }
    // Near when the held answer was not found good since the last comparison of the leashes.
    const std::vector<cCharaActor*>* NearChecked(const DoubleRect& query, const cActorBase& asking);
    [[gnu::noinline]] const std::vector<cCharaActor*>* NearCheckedOf(double left, double top,
                                                                     double right, double bottom,
                                                                     const cActorBase& asking) {
        return NearChecked({left, top, right, bottom}, asking);
    }
    bool SameBlockCharas(const std::vector<cCharaActor*>& blocks, bool listChanged) const;
    void Rebuild(const std::vector<cCharaActor*>& blocks);

    struct Span {
        std::int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool Covers(std::int32_t x, std::int32_t y) const {
            return x0 <= x && x <= x1 && y0 <= y && y <= y1;
        }
    };
    // The cells a finite box covers, clamped to the grid; false when it covers too many.
    bool SpanOf(const DoubleRect& box, Span& span) const;
    // Leashes a block character again around its box; false when the grid cannot place it
    // (or could not before), and the answers start again. Out of line: the comparison of
    // every other block character keeps its registers.
    [[gnu::noinline]] bool Releash(std::uint32_t place);
    bool CellsUnchangedSince(const ActorKeptAnswers::HeldBlockCharas& held) const;

    struct Cell {
        std::vector<std::uint32_t> places;  // ascending
        std::uint64_t stamp = 0;
    };
    Cell& CellAt(std::int32_t x, std::int32_t y) {
        return m_cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_cellsX) +
                       static_cast<std::size_t>(x)];
    }
    const Cell& CellAt(std::int32_t x, std::int32_t y) const {
        return const_cast<BlockCharaLeashes*>(this)->CellAt(x, y);
    }

    // The key the leashes were last compared for; no list while no comparison serves (the list
    // compared is kept apart, to know at the next comparison whether it changed).
    BlockCharaKey m_synced;
    const ObjectList<cCharaActor>* m_compared = nullptr;
    std::uint64_t m_comparedStamp = 0;
    // The key of the warm-up under way, and the warm-up.
    BlockCharaKey m_waiting;
    BlockCharaWarmUp m_warmUp;
    // Starts with every change of the block characters themselves; held answers of another
    // epoch serve no more (their block characters may be gone).
    std::uint64_t m_epoch = 1;
    // Counts the comparisons: an answer found good (or gathered) at the last one serves
    // without its cells being looked at again.
    std::uint64_t m_nSyncs = 1;
    // The last comparison that leashed a block character again or started the grid anew: an
    // answer found good at it or later serves as it did, whatever its cells' stamps.
    std::uint64_t m_nGridSync = 1;
    // The last stamp given to a cell.
    std::uint64_t m_counter = 0;
    // The block characters in list order, with their ids and serials, and each one's leash.
    std::vector<cCharaActor*> m_charas;
    std::vector<ObjectId> m_ids;
    std::vector<std::int32_t> m_serials;
    std::vector<DoubleRect> m_leashes;
    std::vector<Span> m_spans;
    // Those whose leash the grid cannot place (not finite, or too large): near everything.
    std::vector<std::uint32_t> m_everywhere;
    std::vector<std::uint8_t> m_isEverywhere;
    // The grid: origin, cell counts, cells row by row.
    double m_originX = 0;
    double m_originY = 0;
    double m_cellSize = 1;
    std::int32_t m_cellsX = 0;
    std::int32_t m_cellsY = 0;
    std::vector<Cell> m_cells;
    // Each column's latest cell stamp.
    std::vector<std::uint64_t> m_columnStamps;
    std::vector<std::uint32_t> m_gather;
    std::uint64_t m_nHeld = 0;
    std::uint64_t m_nGathered = 0;
};
