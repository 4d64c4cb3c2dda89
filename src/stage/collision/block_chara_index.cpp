#include "stage/collision/block_chara_index.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "stage/actors/actor.h"
#include "stage/actors/block_chara_moves.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/game_scene.h"

namespace {

constexpr std::uint32_t kNoPlace = UINT32_MAX;

// A table by serial is made when it is at most this many times the places, and a few more.
constexpr std::int64_t kSerialSpanPerPlace = 4;
constexpr std::int64_t kSerialSpanSlack = 64;

// How far beyond each block character's box the grid holds it: a grid serves the starts after
// its own for as long as every block character stays within that (block characters that move
// a few dots a frame keep one grid for several ticks).
constexpr double kGridSlack = 4;

// How far beyond a query the candidates are gathered: more than the strip under the feet that
// the ride asks after the box, and than an actor's push within its turn.
constexpr double kNearMargin = 8;

using block_chara_boxes::Grown;
using block_chara_boxes::Within;

}  // namespace

BlockCharaIndex BlockCharaIndex::s_index;
bool BlockCharaIndex::s_heldOn = true;

BlockCharaLeashes* BlockCharaIndex::HeldCompared(const ObjectList<cCharaActor>& charas,
                                                 const cActorBase& asking) {
    BlockCharaLeashes& leashes = s_index.m_leashes;
    if (!s_heldOn || !lpGame) return nullptr;
    if (asking.m_Chara.b32Mode != 0) {
        leashes.Forget();
        return nullptr;
    }
    if (!leashes.Synced(charas)) {
        if (!leashes.SyncDue(charas)) return nullptr;
        leashes.Sync(charas);
    }
    return &leashes;
}

bool BlockCharaIndex::AskedStayed(ObjectId asking) const {
    for (std::uint32_t i : m_asked) {
        // An actor's own entry plays no part in its own passes (they pass over its serial).
        if (m_ids[i] == asking) continue;
        if (!(BoxOf(*m_charas[i]) == m_boxes[i])) return false;
    }
    return true;
}

void BlockCharaIndex::NoteAsker(ObjectId id, bool blockChara) {
    // The first question of another actor after block characters asked comes once they have
    // all moved (the rule above): those that moved in their turn after those questions,
    // without asking, are where they are now only for a start with the boxes as they are.
    if (!blockChara && m_blockCharaAsked) StartAfterBlockCharas();
    m_asking = id;
    // Every pass takes a candidate only if it is a block character by its record: the moves
    // of any other asker (a rider, the hero) cannot change what a pass finds, so its box need
    // not be followed, nor its place looked for.
    if (!blockChara) return;
    m_blockCharaAsked = true;
    if (m_gridBuilt)
        NoteAsking(id);
    else if (m_walkAskers.empty() || m_walkAskers.back() != id)
        m_walkAskers.push_back(id);
}

void BlockCharaIndex::StartAfterBlockCharas() {
    // The block characters that asked are followed still: should one move again, the next
    // question sees it.
    m_askers.assign(m_walkAskers.begin(), m_walkAskers.end());
    for (const std::uint32_t place : m_asked) m_askers.push_back(m_ids[place]);
    Start(*m_key.list, false);
    for (const ObjectId id : m_askers) {
        if (m_gridBuilt)
            NoteAsking(id);
        else
            m_walkAskers.push_back(id);
    }
}

void BlockCharaIndex::Start(const ObjectList<cCharaActor>& charas, bool blockChara) {
    ++m_starts;
    m_warmUp.Start(blockChara);
    m_key.Take(charas);
    const std::vector<cCharaActor*>& blocks = BlockCharas(charas);
    m_charas.assign(blocks.begin(), blocks.end());
    m_asked.clear();
    m_walkAskers.clear();
    m_asking = kNoObject;
    m_blockCharaAsked = false;
    m_gridBuilt = KeepGrid();
    m_lastAsking = kNoObject;
    m_askCursor = 0;
}

bool BlockCharaIndex::KeepGrid() {
    if (!m_gridKept || m_ids.size() != m_charas.size()) return false;
    for (std::size_t i = 0; i < m_charas.size(); ++i) {
        const cCharaActor& chara = *m_charas[i];
        const DoubleRect box = BoxOf(chara);
        if (chara.Id() != m_ids[i] || chara.m_nSerial != m_serialAtBuild[i] ||
            !Within(Normalised(box), m_gridBoxes[i])) {
            m_gridKept = false;
            return false;
        }
        m_boxes[i] = box;
    }
    return true;
}

void BlockCharaIndex::BuildGrid() {
    m_warmUp.CheckPast();
    ++m_nBuilds;
    m_gridBuilt = true;
    m_gridKept = true;
    const std::size_t n = m_charas.size();
    m_ids.resize(n);
    m_boxes.resize(n);
    m_gridBoxes.resize(n);
    m_serialAtBuild.resize(n);
    m_grid.Start(n);
    for (std::size_t i = 0; i < n; ++i) {
        const cCharaActor& chara = *m_charas[i];
        m_ids[i] = chara.Id();
        m_serialAtBuild[i] = chara.m_nSerial;
        m_boxes[i] = BoxOf(chara);
        m_gridBoxes[i] = Grown(Normalised(m_boxes[i]), kGridSlack);
        m_grid.Add(i, m_gridBoxes[i]);
    }
    // The index has walked the boxes for the first queries already: the cells come at once.
    m_grid.Finish(false);
    m_serials.clear();
    m_serialsBuilt = false;
    m_serialsAscend = std::is_sorted(m_serialAtBuild.begin(), m_serialAtBuild.end());
    MakeSerialTable();
    // List order is id order; should it ever not be, the asking actor is looked for in turn.
    m_idsSorted = std::is_sorted(m_ids.begin(), m_ids.end());
    // The actors that asked before are those whose own moves the grid must follow first; the
    // candidates gathered for them held for them alone.
    for (const ObjectId id : m_walkAskers) NoteAsking(id);
    m_nearStart = UINT64_MAX;
}

bool BlockCharaIndex::Walks() {
    if (m_gridBuilt) return false;
    if (!m_warmUp.Past()) return true;
    BuildGrid();
    return false;
}

void BlockCharaIndex::MakeSerialTable() {
    m_firstBySerial.clear();
    if (!m_serialsAscend || m_serialAtBuild.empty()) return;
    m_nLowestSerial = m_serialAtBuild.front();
    const std::int64_t span = std::int64_t{m_serialAtBuild.back()} - m_nLowestSerial + 1;
    const auto places = static_cast<std::int64_t>(m_serialAtBuild.size());
    if (span > kSerialSpanPerPlace * places + kSerialSpanSlack) return;
    m_firstBySerial.assign(static_cast<std::size_t>(span), kNoPlace);
    // From the last place back, so that each serial keeps its first.
    for (std::size_t i = m_serialAtBuild.size(); i-- > 0;)
        m_firstBySerial[static_cast<std::size_t>(std::int64_t{m_serialAtBuild[i]} -
                                                 m_nLowestSerial)] = static_cast<std::uint32_t>(i);
}

void BlockCharaIndex::NoteAsking(ObjectId id) {
    if (id == m_lastAsking) return;
    m_lastAsking = id;
    const auto at =
        m_idsSorted ? LowerBoundFromCursor(id) : std::find(m_ids.begin(), m_ids.end(), id);
    if (at == m_ids.end() || *at != id) return;
    const auto place = static_cast<std::uint32_t>(at - m_ids.begin());
    if (std::find(m_asked.begin(), m_asked.end(), place) == m_asked.end()) m_asked.push_back(place);
}

std::vector<ObjectId>::const_iterator BlockCharaIndex::LowerBoundFromCursor(ObjectId id) {
    // The actors of a pass ask in list order, that is in id order: the next asking id lies a
    // few block characters on from the last, and a search that widens its steps from there
    // finds it without halving the whole list each time.
    const auto first = m_ids.cbegin();
    const auto last = m_ids.cend();
    auto from = first + static_cast<std::ptrdiff_t>(std::min(m_askCursor, m_ids.size()));
    if (from != first && !(*std::prev(from) < id)) from = first;
    std::ptrdiff_t step = 1;
    auto to = from;
    while (to != last && *to < id) {
        from = to + 1;
        to = last - from > step ? from + step : last;
        step *= 2;
    }
    const auto at = std::lower_bound(from, to, id);
    m_askCursor = static_cast<std::size_t>(at - first);
    return at;
}

const std::vector<std::uint32_t>& BlockCharaIndex::Near(const DoubleRect& query,
                                                        ActorKeptAnswers::NearBlockCharas& kept) {
    const DoubleRect q = Normalised(query);
    // Gathered for this actor from this very grid, in this tick or an earlier one: the grid
    // still holds every block character within the box it held it in.
    if (m_gridBuilt && kept.nBuild == m_nBuilds && Within(q, kept.box)) return kept.places;
    // Whatever meets the query meets the larger box, and the passes make their exact tests
    // themselves. (A query with a coordinate that is not a number meets nothing in those tests,
    // whichever candidates it is given.) Gathered from the grid they serve every actor, as the
    // grid follows the moves of each one that asks; walked before it, they serve the actor
    // they were walked for, who alone may move meanwhile.
    if (m_nearStart == m_starts && (m_gridBuilt || m_nearAsking == m_asking) &&
        Within(q, m_nearBox))
        return m_nearPlaces;
    const bool walks = Walks();
    m_nearBox = Grown(q, kNearMargin);
    m_nearStart = m_starts;
    m_nearAsking = m_asking;
    Collect(walks, m_nearBox, m_nearPlaces);
    if (!walks) {
        kept.nBuild = m_nBuilds;
        kept.box = m_nearBox;
        kept.places = m_nearPlaces;
    }
    return m_nearPlaces;
}

void BlockCharaIndex::NearUncached(const DoubleRect& query, std::vector<std::uint32_t>& out) {
    Collect(Walks(), Normalised(query), out);
}

void BlockCharaIndex::Collect(bool walks, const DoubleRect& box, std::vector<std::uint32_t>& out) {
    if (!walks) {
        m_grid.Gather(box, 0, out);
        return;
    }
    // Each box as it is now, edges put in order, as the grid holds them. The hero alone walks
    // every block character in a tick in which they moved: the edges across are asked first,
    // as most block characters lie away from it that way, and the loop keeps the query and
    // the list in registers while it adds to `out`.
    out.clear();
    const DoubleRect query = box;
    cCharaActor* const* charas = m_charas.data();
    const std::size_t n = m_charas.size();
    for (std::size_t i = 0; i < n; ++i) {
        const cCharaActor& chara = *charas[i];
        if (!(std::min(chara.m_dX, chara.m_dRight) <= query.right &&
              std::max(chara.m_dX, chara.m_dRight) >= query.left))
            continue;
        if (Intersects(Normalised(BoxOf(chara)), query))
            out.push_back(static_cast<std::uint32_t>(i));
    }
}

BlockCharaIndex::SerialRun BlockCharaIndex::RunOfSerial(std::int32_t serial) {
    // Serials usually ascend in list order (each placement takes the next): the places of one
    // are then a run of the build's own serials.
    if (!m_firstBySerial.empty()) {
        const std::int64_t at = std::int64_t{serial} - m_nLowestSerial;
        if (at < 0 || at >= static_cast<std::int64_t>(m_firstBySerial.size())) return {};
        std::size_t last = m_firstBySerial[static_cast<std::size_t>(at)];
        if (last == kNoPlace) return {};
        const std::size_t first = last;
        while (last < m_serialAtBuild.size() && m_serialAtBuild[last] == serial) ++last;
        return {nullptr, first, last};
    }
    if (m_serialsAscend) {
        const auto run = std::equal_range(m_serialAtBuild.begin(), m_serialAtBuild.end(), serial);
        return {nullptr, static_cast<std::size_t>(run.first - m_serialAtBuild.begin()),
                static_cast<std::size_t>(run.second - m_serialAtBuild.begin())};
    }
    // Otherwise (serial, place) pairs, sorted once the first ask comes: a stage whose actors
    // never ride builds the grid every tick and never this. Each serial's places come in list
    // order, as the pairs sort.
    if (!m_serialsBuilt) {
        m_serials.resize(m_charas.size());
        for (std::size_t i = 0; i < m_charas.size(); ++i)
            m_serials[i] = {m_serialAtBuild[i], static_cast<std::uint32_t>(i)};
        std::sort(m_serials.begin(), m_serials.end());
        m_serialsBuilt = true;
    }
    const auto bySerial = [](const std::pair<std::int32_t, std::uint32_t>& pair, std::int32_t s) {
        return pair.first < s;
    };
    const auto first = std::lower_bound(m_serials.begin(), m_serials.end(), serial, bySerial);
    auto last = first;
    while (last != m_serials.end() && last->first == serial) ++last;
    return {m_serials.data(), static_cast<std::size_t>(first - m_serials.begin()),
            static_cast<std::size_t>(last - m_serials.begin())};
}
