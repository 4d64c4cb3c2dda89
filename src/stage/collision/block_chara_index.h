// The block characters of a character list with a grid of their boxes (broad_phase.h): an
// actor's pass over the block characters (block_chara_collision.cpp) visits only those whose
// boxes may meet the box it asks about, in list order, instead of all of them, several times a
// tick for every actor.
//
// The index starts again whenever the block characters may have moved since it started: in a
// new tick of the play frame (they move at its start, before the hero and the others), when the
// character list has changed, and after any step noted by NoteBlockCharaMoves (a command of a
// block character, a change of size, a character joining or leaving the block characters). The
// first few queries of a start walk the block characters as they are then; only a start asked
// more builds the grid (block characters that move while the hero alone asks start it anew every
// tick). The grid holds each box grown by a few dots, so that a later start whose block
// characters are the same, each still within its grown box, takes it as it is. A block character
// that asks (by its record; only such a one is ever a candidate) moves in its own turn: its box
// is compared with the one in the grid whenever another actor asks. Outside a play frame (no game
// scene) the index starts again for every pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/block_chara_moves.h"
#include "stage/actors/game_object.h"
#include "stage/collision/broad_phase.h"
#include "stage/play/game_scene.h"

class BlockCharaIndex {
public:
    // The index of the block characters of `charas` as they are now, for a pass of `asking`.
    // Inline: every actor asks several times a turn, most often with nothing moved since.
    static BlockCharaIndex& Of(const ObjectList<cCharaActor>& charas, const cActorBase& asking) {
        BlockCharaIndex& index = s_index;
        const ObjectId id = asking.Id();
        if (!index.Holds(charas, id)) index.Start(charas);
        // An actor asks several times in its turn; only its first question is noted.
        if (id != index.m_asking) index.NoteAsker(id, asking.m_Chara.b32Mode != 0);
        return index;
    }

    // The block characters whose boxes may meet `query` (a superset of those that do), by their
    // place in list order, ascending. The passes of one actor's turn ask about its box, its feet
    // and its corners, one after another: the candidates are gathered for a box a little larger
    // than the query, and a later query within that box takes them again; those gathered from
    // the grid are kept in `kept` too, the asking actor's own, so that its questions of later
    // ticks within that box take them while the grid serves. The list is good until the next
    // question.
    const std::vector<std::uint32_t>& Near(const DoubleRect& query,
                                           cActorBase::NearBlockCharas& kept);
    // As Near, into `out`, leaving the index's own list as it is: for a pass that asks while
    // another walks that list.
    void NearUncached(const DoubleRect& query, std::vector<std::uint32_t>& out);
    // The first block character with this serial, in list order, that `accepts` (called with
    // each in turn, as a cCharaActor&), or null: the serials as the grid was built, or as they
    // are now while the first queries of a start walk them. A serial is given once, at the
    // character's placement, so the two agree.
    template <class Accept>
    cCharaActor* FindWithSerial(std::int32_t serial, Accept&& accepts);
    cCharaActor& At(std::uint32_t i) const { return *m_charas[i]; }

private:
    static BlockCharaIndex s_index;

    // The play frame's tick count; -1 outside a play frame.
    static std::int64_t PlayTick() { return lpGame ? lpGame->TickTotal() : -1; }
    bool Holds(const ObjectList<cCharaActor>& charas, ObjectId asking) const {
        return lpGame && m_list == &charas && m_stamp == charas.Stamp() &&
               m_moves == BlockCharaMoves() && m_tick == PlayTick() &&
               (m_asked.empty() || AskedStayed(asking));
    }
    // Whether every block character that asked since the grid was built is where it was.
    bool AskedStayed(ObjectId asking) const;
    // A new start: the block characters of the list as they are now. The first queries walk
    // them; a start asked more builds the grid. Out of line, as are the notes of a new asker,
    // so that the common question (the same actor again, nothing moved) costs little.
    [[gnu::noinline]] void Start(const ObjectList<cCharaActor>& charas);
    [[gnu::noinline]] void NoteAsker(ObjectId id, bool blockChara);
    // Whether this query walks the block characters, or (false) the grid answers it, built
    // now if it is not yet.
    bool Walks();
    void BuildGrid();
    // The block characters whose boxes (as they are now when `walks`, else as the grid holds
    // them) may meet a normalised box, by place, ascending.
    void Collect(bool walks, const DoubleRect& box, std::vector<std::uint32_t>& out);
    // Whether the grid of an earlier start serves this one: the same block characters (by id
    // and serial), each box within the one the grid holds for it. The boxes as they are now are
    // then those the asking actors' moves are compared with.
    bool KeepGrid();
    void NoteAsking(ObjectId id);
    std::vector<ObjectId>::const_iterator LowerBoundFromCursor(ObjectId id);
    void MakeSerialTable();
    // The places of a serial at the build: the places `first` to `last` (past the end)
    // themselves, or, with `pairs`, the places of those pairs.
    struct SerialRun {
        const std::pair<std::int32_t, std::uint32_t>* pairs = nullptr;
        std::size_t first = 0;
        std::size_t last = 0;
        std::uint32_t At(std::size_t k) const {
            return pairs ? pairs[k].second : static_cast<std::uint32_t>(k);
        }
    };
    SerialRun RunOfSerial(std::int32_t serial);

    const ObjectList<cCharaActor>* m_list = nullptr;
    std::uint64_t m_stamp = 0;
    std::uint64_t m_moves = 0;
    std::int64_t m_tick = -1;
    std::vector<cCharaActor*> m_charas;
    // Whether the grid and what follows are built for this start, and the walks so far.
    bool m_gridBuilt = false;
    std::uint32_t m_scans = 0;
    // The actor asking now (none yet since the start), and those that asked before the grid
    // was built (each once in a row).
    ObjectId m_asking = kNoObject;
    std::vector<ObjectId> m_walkAskers;
    std::vector<ObjectId> m_ids;
    bool m_idsSorted = true;
    std::vector<DoubleRect> m_boxes;
    // The boxes the grid holds (each normalised and grown on every side), and whether the grid,
    // the ids and the serials of the last build may serve a later start.
    std::vector<DoubleRect> m_gridBoxes;
    bool m_gridKept = false;
    // Each place's serial at the build, and (serial, place) sorted, made at the first ask.
    std::vector<std::int32_t> m_serialAtBuild;
    std::vector<std::pair<std::int32_t, std::uint32_t>> m_serials;
    bool m_serialsBuilt = false;
    // Whether the build's serials ascend in list order, so that they are looked up themselves.
    bool m_serialsAscend = true;
    // When they ascend and lie close together (each placement takes the next serial): by
    // serial less the lowest, the first place of that serial, or kNoPlace. Empty otherwise.
    std::vector<std::uint32_t> m_firstBySerial;
    std::int32_t m_nLowestSerial = 0;
    // The places of the block characters that asked since the grid was built: the walks
    // before it read every box as it is.
    std::vector<std::uint32_t> m_asked;
    // The last actor noted: an actor asks several times in its turn.
    ObjectId m_lastAsking = kNoObject;
    // Where the last asking id was looked for in m_ids.
    std::size_t m_askCursor = 0;
    BroadPhase m_grid;
    // Grids built so far: the build a kept gathering (Near) came from.
    std::uint64_t m_nBuilds = 0;
    // Starts so far; the last box candidates were gathered for (normalised), the start they
    // were gathered in (none yet: a count no start reaches), the candidates, and the actor
    // they were gathered for.
    std::uint64_t m_starts = 0;
    std::uint64_t m_nearStart = UINT64_MAX;
    DoubleRect m_nearBox;
    std::vector<std::uint32_t> m_nearPlaces;
    ObjectId m_nearAsking = kNoObject;
};

template <class Accept>
cCharaActor* BlockCharaIndex::FindWithSerial(std::int32_t serial, Accept&& accepts) {
    if (Walks()) {
        for (cCharaActor* chara : m_charas)
            if (chara->m_nSerial == serial && accepts(*chara)) return chara;
        return nullptr;
    }
    const SerialRun run = RunOfSerial(serial);
    for (std::size_t k = run.first; k < run.last; ++k) {
        cCharaActor& chara = *m_charas[run.At(k)];
        if (accepts(chara)) return &chara;
    }
    return nullptr;
}
