// The one index of the block characters of a character list, with two ways to answer an
// actor's question about the block characters near a box, kept for one key
// (block_chara_key.h: the list, its stamp, the noted moves and the tick):
//
// - The places (below): the block characters with a grid of their boxes (broad_phase.h). An
//   actor's pass over the block characters (block_chara_collision.cpp) visits only those whose
//   boxes may meet the box it asks about, in list order, instead of all of them, several times
//   a tick for every actor. A change of the key starts the places again. The queries of a
//   start's warm-up walk the block characters as they are then; only a start asked more builds
//   the grid. The grid holds each box grown by a few dots, so that a later start whose block
//   characters are the same, each still within its grown box, takes it as it is.
// - The held answers (block_chara_leashes.h): what an actor that is no block character holds
//   from tick to tick about the block characters around it, kept valid by the leashes, which
//   are compared with the boxes once per key.
// Both parts keep what they build for a start only after its warm-up (BlockCharaWarmUp,
// block_chara_key.h: one rule and one number of questions for both).
//
// The rule for when questions may be asked. Within their own turn at the start of a tick the
// block characters move without a note. From the tick's start until they have all moved, only
// a block character may ask (BlockCharaTurn, block_chara_moves.h, checked in the debug and
// sanitizer builds): a block character asks by its record, so its own moves are followed (its
// box is compared with the one in the grid whenever another actor asks), and it holds no
// answer; and after a block character's question, the next question of another actor takes
// the places anew, with the boxes as they are then, so that a block character that moved in
// its turn without asking is seen. Every other step that may move a block character notes it
// (NoteBlockCharaMoves), and so changes the key. Outside a play frame the index starts again
// for every pass and no answer is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/block_chara_moves.h"
#include "stage/actors/game_object.h"
#include "stage/collision/block_chara_key.h"
#include "stage/collision/block_chara_leashes.h"
#include "stage/collision/broad_phase.h"
#include "stage/play/game_scene.h"

class BlockCharaIndex {
public:
    // The index of the block characters of `charas` as they are now, for a pass of `asking`.
    // Inline: every actor asks several times a turn, most often with nothing moved since.
    static BlockCharaIndex& Of(const ObjectList<cCharaActor>& charas, const cActorBase& asking) {
        CheckBlockCharaQuestion(asking.m_Chara.b32Mode != 0);
        BlockCharaIndex& index = s_index;
        const ObjectId id = asking.Id();
        if (!index.Holds(charas, id)) index.Start(charas, asking.m_Chara.b32Mode != 0);
        // An actor asks several times in its turn; only its first question is noted.
        if (id != index.m_asking) index.NoteAsker(id, asking.m_Chara.b32Mode != 0);
        return index;
    }

    // The held answers for a question of `asking`, the leashes compared with the boxes as they
    // are now; null when no answer may be held for it (outside a play frame, a block character
    // asking, or held answers switched off). Inline: most questions come with the leashes
    // compared for this key already, and are answered by that alone.
    static BlockCharaLeashes* Held(const ObjectList<cCharaActor>& charas,
                                   const cActorBase& asking) {
        CheckBlockCharaQuestion(asking.m_Chara.b32Mode != 0);
        if (asking.m_Chara.b32Mode == 0 && s_index.m_leashes.Synced(charas))
            return &s_index.m_leashes;
        return HeldCompared(charas, asking);
    }
    // The held answers when the leashes are compared for the key as it is now, without
    // comparing them: null when Held would compare them first, or answer null.
    static BlockCharaLeashes* HeldIfCompared(const ObjectList<cCharaActor>& charas,
                                             const cActorBase& asking) {
        CheckBlockCharaQuestion(asking.m_Chara.b32Mode != 0);
        if (asking.m_Chara.b32Mode != 0 || !s_index.m_leashes.Synced(charas)) return nullptr;
        return &s_index.m_leashes;
    }
    // A test seam: off, every question is answered by the places.
    static void SetHeldAnswers(bool on) {
        s_heldOn = on;
        s_index.m_leashes.Forget();
    }
    // Questions answered by a held list, and lists gathered anew, since the start: what the
    // tests read to know that both ways ran.
    static std::uint64_t HeldAnswers() { return s_index.m_leashes.HeldAnswers(); }
    static std::uint64_t GatheredAnswers() { return s_index.m_leashes.GatheredAnswers(); }

    // The block characters whose boxes may meet `query` (a superset of those that do), by their
    // place in list order, ascending. The passes of one actor's turn ask about its box, its feet
    // and its corners, one after another: the candidates are gathered for a box a little larger
    // than the query, and a later query within that box takes them again; those gathered from
    // the grid are kept in `kept` too, the asking actor's own, so that its questions of later
    // ticks within that box take them while the grid serves. The list is good until the next
    // question.
    const std::vector<std::uint32_t>& Near(const DoubleRect& query,
                                           ActorKeptAnswers::NearBlockCharas& kept);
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
    static bool s_heldOn;

    // Held for a question the leashes are not compared for, or of a block character.
    [[gnu::noinline]] static BlockCharaLeashes* HeldCompared(const ObjectList<cCharaActor>& charas,
                                                             const cActorBase& asking);
    bool Holds(const ObjectList<cCharaActor>& charas, ObjectId asking) const {
        return lpGame && m_key.Matches(charas) && (m_asked.empty() || AskedStayed(asking));
    }
    // Whether every block character that asked since the grid was built is where it was.
    bool AskedStayed(ObjectId asking) const;
    // A new start, for a question of a block character or of another actor: the block
    // characters of the list as they are now. The queries of its warm-up walk them; a start
    // asked more builds the grid. Out of line, as are the notes of a new asker, so that the
    // common question (the same actor again, nothing moved) costs little.
    [[gnu::noinline]] void Start(const ObjectList<cCharaActor>& charas, bool blockChara);
    [[gnu::noinline]] void NoteAsker(ObjectId id, bool blockChara);
    // A new start for the first question of another actor after block characters asked, the
    // block characters that asked followed still.
    void StartAfterBlockCharas();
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

    // The key the places were started for, and the block characters then.
    BlockCharaKey m_key;
    std::vector<cCharaActor*> m_charas;
    // Whether the grid and what follows are built for this start, and the warm-up of the start
    // (block_chara_key.h), counting the queries that walk.
    bool m_gridBuilt = false;
    BlockCharaWarmUp m_warmUp;
    // The actor asking now (none yet since the start), and those that asked before the grid
    // was built (each once in a row).
    ObjectId m_asking = kNoObject;
    // Whether a block character asked since the start: the next other asker starts again.
    bool m_blockCharaAsked = false;
    std::vector<ObjectId> m_askers;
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

    // The held answers of the actors that are no block characters.
    BlockCharaLeashes m_leashes;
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
