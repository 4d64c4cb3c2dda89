// Who hits whom in a tick: shots and swords against the actors of other groups, actors of
// different groups against each other by body contact, and shots against shots; then the
// hero's pickup of the items it touches.
//
// Flows started here (contact, damage, death and item flows) may add or remove actors,
// projectiles and items, or end the stage. The walks therefore go over ids taken before they
// start, find each object again after every call that may run flows (when its list changed),
// skip what is gone and never hold a pointer across such a call.
//
// Each walk over the pairs of two lists asks a grid of the boxes (broad_phase.h) which objects
// of the inner list a row may meet, and visits those in list order: the pairs met, and their
// order, are those of the walk over all pairs.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/message_box.h"
#include "base/prefetch_ahead.h"
#include "base/window_requests.h"
#include "data/palette/common_palette.h"
#include "data/project/stage_record.h"
#include "flow/flow_install.h"
#include "flow/flow_instance.h"
#include "platform/os/threads.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/box_extremes.h"
#include "stage/collision/broad_phase.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"

namespace {

// Closed intervals: boxes that share an edge overlap.
bool Overlap(double l1, double t1, double r1, double b1, double l2, double t2, double r2,
             double b2) {
    return l1 <= r2 && r1 >= l2 && t1 <= b2 && b1 >= t2;
}
bool BoxesOverlap(const HitBoxSet& a, const HitBoxSet& b) {
    return Overlap(a.dLeft, a.dTop, a.dRight, a.dBottom, b.dLeft, b.dTop, b.dRight, b.dBottom);
}
bool ObjectsOverlap(const cGameObject& a, const cGameObject& b) {
    return Overlap(a.m_dX, a.m_dY, a.m_dRight, a.m_dBottom, b.m_dX, b.m_dY, b.m_dRight,
                   b.m_dBottom);
}

bool IsBlockChara(const cActorBase& actor) {
    return actor.m_Chara.b32Mode != 0;
}

// Whether only objects on screen take part in the shot and contact tests.
bool OnScreenOnly() {
    return EdStageWork.bActorMeet != 0;
}

bool HasHit(const cProjectile& shot, ObjectId actor) {
    for (ObjectId id : shot.m_listHit)
        if (id == actor) return true;
    return false;
}

// Where the actors live: the heroes and the character list. Changed tells whether an actor may
// have come or gone since it was last asked: the list by its stamp, the heroes by their ids.
class ActorSource {
public:
    void Note() {
        m_stamp = Stage.CharaList.Stamp();
        m_heroes.clear();
        for (cHeroActor& hero : Stage.Player) m_heroes.push_back(hero.Id());
    }
    bool Changed() {
        bool same = m_stamp == Stage.CharaList.Stamp() && m_heroes.size() == Stage.Player.Size();
        std::size_t i = 0;
        for (cHeroActor& hero : Stage.Player) {
            if (!same) break;
            same = m_heroes[i++] == hero.Id();
        }
        if (!same) Note();
        return !same;
    }
    static cActorBase* Find(ObjectId id) { return FindActorById(id); }

private:
    std::uint64_t m_stamp = 0;
    std::vector<ObjectId> m_heroes;
};

// The same for the projectiles, which live in the scene's projectile list.
class ShotSource {
public:
    explicit ShotSource(ObjectList<cProjectile>& list) : m_list(list) {}
    void Note() { m_stamp = m_list.Stamp(); }
    bool Changed() {
        if (m_stamp == m_list.Stamp()) return false;
        Note();
        return true;
    }
    cProjectile* Find(ObjectId id) const { return m_list.Find(id); }

private:
    ObjectList<cProjectile>& m_list;
    std::uint64_t m_stamp = 0;
};

// The objects of one group's list as the walk found them: their ids, and pointers that hold
// until a call that may run flows. After such a call Refresh notes whether objects came or went;
// only then is each object the walk asks for found again by its id (null when it is gone), once.
// Walks index these, so nothing added or removed midway moves them.
template <class T, class Source>
class Roll {
public:
    explicit Roll(Source source) : m_source(source) {}
    template <class List>
    void Take(const List& list) {
        Take(list, [](std::size_t, const T&) {});
    }
    // The same, showing each object and its place to `see` as it is taken: a walk that asks
    // something of every object of the list asks it here, in the one pass over the list.
    template <class List, class See>
    void Take(const List& list, See see) {
        m_ids.clear();
        m_objects.clear();
        m_ids.reserve(list.size());
        m_objects.reserve(list.size());
        for (T* object : list) {
            see(m_ids.size(), *object);
            m_ids.push_back(object->Id());
            m_objects.push_back(object);
        }
        Taken();
    }
    // The same from the arrays of a list, which hold the ids already: nothing is read of the
    // objects themselves.
    void Take(const std::vector<ObjectId>& ids, const std::vector<T*>& objects) {
        m_ids = ids;
        m_objects = objects;
        Taken();
    }
    // Asks for the bytes [from, to) of the object some places after i.
    void Prefetch(std::size_t i, std::size_t from, std::size_t to) const {
        PrefetchAhead(m_objects, i, from, to);
    }
    // Asks for the bytes [from, to) of object i as the walk last found it; a pointer that went
    // stale since only asks for memory that nobody reads.
    void PrefetchAt(std::size_t i, std::size_t from, std::size_t to) const {
        PrefetchBytes(m_objects[i], from, to);
    }
    // Whether objects came or went.
    bool Refresh() {
        if (!m_source.Changed()) return false;
        Stale();
        return true;
    }
    // Objects came or went, as another roll over the same source, refreshed with this one
    // since both were taken, has found.
    void Renew() {
        m_source.Note();
        Stale();
    }
    // The object i was removed by the walk itself.
    void Forget(std::size_t i) { m_objects[i] = nullptr; }
    std::size_t Size() const { return m_ids.size(); }
    ObjectId Id(std::size_t i) const { return m_ids[i]; }
    T* operator[](std::size_t i) {
        if (m_round != 0 && m_found[i] != m_round) {
            m_found[i] = m_round;
            // Ids never come back: what is gone stays gone.
            if (m_objects[i]) m_objects[i] = m_source.Find(m_ids[i]);
        }
        return m_objects[i];
    }

private:
    void Taken() {
        m_source.Note();
        m_round = 0;
    }
    // Until the first change every object is where it was taken: only then are the rounds in
    // which each was found again counted.
    void Stale() {
        if (m_round == 0) m_found.assign(m_ids.size(), 0);
        ++m_round;
    }

    Source m_source;
    std::vector<ObjectId> m_ids;
    std::vector<T*> m_objects;
    std::vector<std::uint32_t> m_found;
    std::uint32_t m_round = 0;
};

// The shots of group f. A shot joins its group's list as it is added to the projectile list
// and leaves both together, so a group list as long as the projectile list holds every shot,
// in the same order: its objects are then taken from the projectile list's arrays instead of
// from the group list's nodes, one by one.
void TakeShots(Roll<cProjectile, ShotSource>& roll, ObjectList<cProjectile>& all,
               const CheckedList<cProjectile*>& group) {
    if (group.size() == all.Size())
        roll.Take(all.IdsInOrder(), all.InOrder());
    else
        roll.Take(group);
}

// Whether a shot of list f may hit an actor of the group: a walk over the shots of a list that
// lies away from every actor of the group would meet no pair.
bool ShotsMayMeet(const ShotBounds& bounds, std::uint64_t stamp, int f,
                  const CheckedList<cActorBase*>& group) {
    for (const cActorBase* actor : group)
        if (bounds.MayMeet(stamp, f, actor->m_ShotBox)) return true;
    return false;
}

DoubleRect RectOf(const HitBoxSet& box) {
    return {box.dLeft, box.dTop, box.dRight, box.dBottom};
}
DoubleRect ShotBoxOf(const cActorBase& actor) {
    return RectOf(actor.m_ShotBox);
}
DoubleRect BodyBoxOf(const cActorBase& actor) {
    return RectOf(actor.m_BodyBox);
}
DoubleRect HitBoxOf(const cProjectile& shot) {
    return RectOf(shot.m_HitBox);
}

// The grid over the boxes of a roll's objects as they are now, of those that `keep` takes.
template <class T, class Source, class BoxFn, class Keep>
void Index(BroadPhase& grid, Roll<T, Source>& roll, BoxFn boxOf, Keep keep) {
    grid.Start(roll.Size());
    for (std::size_t i = 0; i < roll.Size(); ++i) {
        plat::ExitPointEvery(i);
        if (T* object = roll[i]; object && keep(*object)) grid.Add(i, boxOf(*object));
    }
    grid.Finish();
}
template <class T, class Source, class BoxFn>
void Index(BroadPhase& grid, Roll<T, Source>& roll, BoxFn boxOf) {
    Index(grid, roll, boxOf, [](const T&) { return true; });
}

// The objects one row of a pairwise walk meets: the grid's candidates, in list order.
class Row {
public:
    void Start(BroadPhase& grid, const DoubleRect& box, std::size_t from = 0) {
        grid.Gather(box, from, m_candidates);
        m_next = 0;
    }
    bool Next(std::size_t& i) {
        if (m_next == m_candidates.size()) return false;
        i = m_candidates[m_next++];
        return true;
    }
    // Without a grid: the objects of the roll from `from` on whose box meets `box` now, found
    // by asking each. A walk of a row or two asks fewer boxes so than a grid's build would.
    template <class T, class Source, class BoxFn>
    void StartDirect(Roll<T, Source>& roll, BoxFn boxOf, const DoubleRect& box, std::size_t from) {
        m_candidates.clear();
        m_next = 0;
        for (std::size_t i = from; i < roll.Size(); ++i) {
            plat::ExitPointEvery(i);
            if (T* object = roll[i]; object && Intersects(box, boxOf(*object)))
                m_candidates.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // A row given object by object, in list order: Clear, then Add for each.
    void Clear() {
        m_candidates.clear();
        m_next = 0;
    }
    void Add(std::size_t i) { m_candidates.push_back(static_cast<std::uint32_t>(i)); }
    // The candidate `k` places after the one Next gave last, when there is one.
    bool Ahead(std::size_t k, std::size_t& i) const {
        if (m_next == 0 || m_next - 1 + k >= m_candidates.size()) return false;
        i = m_candidates[m_next - 1 + k];
        return true;
    }

private:
    std::vector<std::uint32_t> m_candidates;
    std::size_t m_next = 0;
};

// How many candidates ahead the contact pass asks for a partner's memory.
constexpr std::size_t kContactAhead = 6;

// The byte ranges of an actor that the contact pass reads of a partner before the flows run:
// its presence and screen flags, its record's block and body-power fields, its flows, its
// dying and immunity fields, and its body box. Found from any actor, as the layout is the
// class's.
std::vector<std::pair<std::size_t, std::size_t>> ContactReads(const cActorBase& actor) {
    auto range = [&actor](const auto& member) {
        const std::size_t from = MemberOffset(actor, member);
        return std::pair<std::size_t, std::size_t>{from, from + sizeof(member)};
    };
    return {range(actor.m_bPresent),
            range(actor.m_bOnScreen),
            range(actor.m_Chara.b32Mode),
            range(actor.m_Chara.nBodyPower),
            range(actor.m_Chara.nBodyImpact),
            range(actor.m_vecFlow),
            range(actor.m_bDying),
            range(actor.m_nInvincibleFrames),
            range(actor.m_listHitBy),
            range(actor.m_BodyBox)};
}

// Whether some body of one group may meet some body of the other. Two armies that stand apart
// meet nowhere: no pair of theirs passes the walk's box test, so no flow runs and the walk
// would change nothing.
bool BodiesMayMeet(const CheckedList<cActorBase*>& one, const CheckedList<cActorBase*>& other) {
    return SetsMayMeet(
        one, other, [](const cActorBase* actor) -> const HitBoxSet& { return actor->m_BodyBox; });
}

// A body-contact partner: not skipped by the on-screen setting, no block character, present
// and not dying.
bool TakesPartInContact(const cActorBase* actor) {
    if (!actor || (OnScreenOnly() && !actor->m_bOnScreen)) return false;
    return !IsBlockChara(*actor) && actor->m_bPresent && !actor->m_bDying;
}

// The result of a pass that the stage or the hero ended.
bool Ends(int result) {
    return result == 1 || result == 2;
}

}  // namespace

int cGameScene::ResolveHits() {
    SettleShotPresence();
    const bool shotTick = EdStageWork.nHitFrequency == 0 ||
                          (m_nTick >= 1 && m_nTick <= static_cast<int>(m_vecHitTicks.Size()) &&
                           m_vecHitTicks[m_nTick - 1] != 0);
    if (shotTick) {
        const int r = HitShotsOnActors();
        if (r != 0) return r;
    }
    const int r = HitBodiesBetweenGroups();
    if (r != 0) return r;
    BreakClashingShots();
    return 0;
}

// The first pass: shots against the actors of the other groups.
int cGameScene::HitShotsOnActors() {
    Roll<cProjectile, ShotSource> shots{ShotSource(m_listProjectile)};
    Roll<cActorBase, ActorSource> actors{ActorSource()};
    BroadPhase grid;
    Row row;
    const int groups = static_cast<int>(m_vecGroupList.Size());
    const int shotGroups = static_cast<int>(m_vecShotGroupList.Size());
    for (int f = 0; f < shotGroups; ++f) {
        for (int g = 0; g < groups; ++g) {
            if (g == f || m_vecGroupList[g].empty() || m_vecShotGroupList[f].empty()) continue;
            if (!ShotsMayMeet(m_ShotBounds, m_listProjectile.Stamp(), f, m_vecGroupList[g]))
                continue;
            TakeShots(shots, m_listProjectile, m_vecShotGroupList[f]);
            actors.Take(m_vecGroupList[g]);
            Index(grid, actors, ShotBoxOf);
            // What the walk reads of a shot that meets no one: its on-screen flag, its id and its
            // hit box, which lie together.
            std::size_t from = 0;
            std::size_t to = 0;
            if (cProjectile* first = shots.Size() > 0 ? shots[0] : nullptr) {
                from = MemberOffset(*first, first->m_bOnScreen);
                to = MemberOffset(*first, first->m_HitBox.dBottom) + sizeof(double);
            }
            for (std::size_t s = 0; s < shots.Size(); ++s) {
                plat::ExitPointEvery(s);
                shots.Prefetch(s, from, to);
                cProjectile* shot = shots[s];
                if (!shot || (OnScreenOnly() && !shot->m_bOnScreen)) continue;
                const ObjectId shotId = shots.Id(s);
                bool spent = false;
                row.Start(grid, HitBoxOf(*shot));
                for (std::size_t a = 0; row.Next(a);) {
                    cActorBase* actor = actors[a];
                    // The boxes first: most pairs are apart.
                    if (!actor || !BoxesOverlap(actor->m_ShotBox, shot->m_HitBox) ||
                        (OnScreenOnly() && !actor->m_bOnScreen) || !actor->m_bPresent ||
                        actor->m_bDying || actor->m_Chara.nShotCollision == 2 ||
                        HasHit(*shot, actors.Id(a)))
                        continue;
                    const ObjectId actorId = actors.Id(a);
                    const bool blockChara = IsBlockChara(*actor);
                    // After every call that may run flows, both are found again. The triggers
                    // only start flows, and damage moves nothing; a death's flows and an item's
                    // commands run at once and may move anyone: after those (or should objects
                    // have come or gone) the actors are indexed again and the rest of the row
                    // asked anew.
                    // A shot that came or went moves no actor: only the actors' own changes
                    // make the grid of their boxes stale.
                    auto findAgain = [&](bool commandsRan = false) {
                        shots.Refresh();
                        const bool actorsChanged = actors.Refresh();
                        shot = shots[s];
                        actor = actors[a];
                        if ((actorsChanged || commandsRan) && shot) {
                            Index(grid, actors, ShotBoxOf);
                            row.Start(grid, HitBoxOf(*shot), a + 1);
                        }
                    };
                    actor->TriggerFlows(kTriggerShotHit);
                    findAgain();
                    if (!shot) break;
                    if (!actor) continue;
                    // A shot that does nothing is not spent: it starts the flows again in
                    // every tick it stays over the actor.
                    const cEdShot& params = shot->m_Shot;
                    if (params.nPower == 0 && params.nImpact == 0 && params.nItemPalette == 0)
                        continue;
                    if (actor->IsInvincibleNow()) continue;

                    // The damage.
                    const int emptied = actor->TakeShotDamage(*shot);
                    findAgain();
                    if (emptied) {
                        if (actor) {
                            if (actor->m_nOperator == 1) PlaySystemSe(SystemSe::CharaDefeated);
                            const int r = KillActor(*actor);
                            if (Ends(r)) return r;
                            findAgain(true);
                        }
                    } else if (actor) {
                        PlaySystemSe(SystemSe::Hit);
                        actor->StartInvincibility();
                    }
                    if (!shot) break;

                    // Spending the shot: a sword, and a shot that pierces this kind of actor,
                    // go on; any other shot is spent once the group has been walked.
                    if (!shot->m_bIsShot ||
                        (blockChara ? shot->m_Shot.bPierce32 : shot->m_Shot.bPierceChara) != 0)
                        shot->m_listHit.push_back(actorId);
                    else
                        spent = true;

                    int given = 0;
                    if (GiveShotItem(shot->m_Shot, &given)) {
                        if (given != 0) return given;
                        findAgain(true);
                        if (!shot) break;
                    }
                }
                if (spent && RemoveProjectile(shotId)) shots.Forget(s);
            }
        }
    }
    return 0;
}

// The item a shot gives the hero on a hit: false when it carries none (or there is no hero);
// otherwise *result is the item's result.
bool cGameScene::GiveShotItem(const cEdShot& shot, int* result) {
    const cEdItem* found = FindPaletteItem(shot.nItemPalette, shot.nItemIndex);
    cHeroActor* hero = FirstHero();
    if (!found || !hero) return false;
    cEdItem record = *found;
    cItemObject item;
    if (item.Init(m_nItemSerial, record, 1) == kUnrollFailed) {
        MemoryErrorAndClose();
    } else {
        item.m_bPresent = 1;
        *result = GiveItem(&item, *hero);
    }
    return true;
}

// The second pass: body contact between the actors of two groups; both are hurt before
// either death is handled.
int cGameScene::HitBodiesBetweenGroups() {
    Roll<cActorBase, ActorSource> actors{ActorSource()};
    Roll<cActorBase, ActorSource> partners{ActorSource()};
    BroadPhase grid;
    Row row;
    std::vector<std::pair<std::size_t, std::size_t>> reads;  // ContactReads, at the first pair
    const int groups = static_cast<int>(m_vecGroupList.Size());
    for (int i = 0; i < groups; ++i) {
        for (int j = i + 1; j < groups; ++j) {
            if (m_vecGroupList[i].empty() || m_vecGroupList[j].empty()) continue;
            if (!BodiesMayMeet(m_vecGroupList[i], m_vecGroupList[j])) continue;
            actors.Take(m_vecGroupList[i]);
            // A row or two (the hero against a crowd) asks the partners' boxes directly.
            const bool direct = actors.Size() <= m_nDirectContactRows;
            auto startRow = [&](const cActorBase& g, std::size_t from) {
                if (direct)
                    row.StartDirect(partners, BodyBoxOf, BodyBoxOf(g), from);
                else
                    row.Start(grid, BodyBoxOf(g), from);
            };
            if (direct) {
                // The first row's partners are asked for as the partners are taken: nothing
                // runs before that row starts, so its boxes are those it would ask.
                const DoubleRect firstBox = BodyBoxOf(*actors[0]);
                row.Clear();
                partners.Take(m_vecGroupList[j], [&](std::size_t p, const cActorBase& partner) {
                    if (Intersects(firstBox, BodyBoxOf(partner))) row.Add(p);
                });
            } else {
                partners.Take(m_vecGroupList[j]);
                Index(grid, partners, BodyBoxOf);
            }
            for (std::size_t a = 0; a < actors.Size(); ++a) {
                plat::ExitPointEvery(a);
                if (!TakesPartInContact(actors[a])) continue;
                if (a != 0 || !direct) startRow(*actors[a], 0);
                for (std::size_t p = 0; row.Next(p);) {
                    cActorBase* g = actors[a];
                    // In a pile every partner touches the row's actor, and each pair reads a
                    // few members spread over the partner and a place of the row's actor's
                    // table of attackers far from the last: both are asked for some partners
                    // ahead, so that their waits overlap.
                    if (std::size_t ahead = 0; row.Ahead(kContactAhead, ahead)) {
                        if (reads.empty()) reads = ContactReads(*g);
                        g->m_listHitBy.PrefetchHas(partners.Id(ahead));
                        for (const auto& [from, to] : reads) partners.PrefetchAt(ahead, from, to);
                    }
                    cActorBase* other = partners[p];
                    if (!other || !BoxesOverlap(g->m_BodyBox, other->m_BodyBox) ||
                        !TakesPartInContact(other))
                        continue;
                    // The record of the partner's table is named by the partner itself.
                    other->m_listHitBy.PrefetchHasFrom(g->m_listHitBy);
                    // As in the first pass: a death's flows may move anyone.
                    auto findAgain = [&](bool commandsRan = false) {
                        // Both rolls were taken together and are refreshed together: what
                        // one finds holds for the other.
                        const bool changed = actors.Refresh();
                        if (changed) partners.Renew();
                        g = actors[a];
                        other = partners[p];
                        if ((changed || commandsRan) && g) {
                            if (!direct) Index(grid, partners, BodyBoxOf);
                            startRow(*g, p + 1);
                        }
                    };

                    // A trigger that starts nothing changes nothing: the two are where they were.
                    if (g->MayTrigger(kTriggerCharaHit)) {
                        g->TriggerFlows(kTriggerCharaHit);
                        findAgain();
                    }
                    if (other && other->MayTrigger(kTriggerCharaHit)) {
                        other->TriggerFlows(kTriggerCharaHit);
                        findAgain();
                    }

                    auto strikes = [](const cActorBase& attacker) {
                        return attacker.m_Chara.nBodyPower != 0 ||
                               attacker.m_Chara.nBodyImpact != 0;
                    };
                    bool gHurt = false;
                    bool iHurt = false;
                    if (g && other && strikes(*other) && !g->IsImmuneTo(*other)) {
                        gHurt = true;
                        g->TakeDamage(*other);
                        findAgain();
                    }
                    // Whether the partner is immune to the row's actor is asked through the
                    // row's actor, whose records stay at hand over the whole row.
                    if (g && other && strikes(*g) && !g->VictimIsImmune(*other)) {
                        iHurt = true;
                        other->TakeDamage(*g);
                        findAgain();
                    }
                    if (gHurt || iHurt) PlaySystemSe(SystemSe::Hit);

                    // A victim that lives is immune to its attacker for a while.
                    auto settle = [&](cActorBase* victim, cActorBase* attacker) {
                        if (!victim) return 0;
                        if (victim->m_nHp <= 0) {
                            if (victim->m_nOperator == 1) PlaySystemSe(SystemSe::CharaDefeated);
                            const int r = KillActor(*victim);
                            findAgain(true);
                            return r;
                        }
                        if (attacker)
                            victim->AddHitImmunity(*attacker);
                        else
                            victim->StartInvincibility();
                        return 0;
                    };
                    if (gHurt) {
                        const int r = settle(g, other);
                        if (Ends(r)) return r;
                    }
                    if (iHurt) {
                        const int r = settle(other, g);
                        if (Ends(r)) return r;
                    }
                    if (!TakesPartInContact(actors[a])) break;
                }
            }
        }
    }
    return 0;
}

// The third pass: shots against shots of another group, where one of them breaks. Nothing
// here runs flows or moves a shot, so the grids of a list serve a whole pair of lists.
//
// Only a pair with a shot that breaks acts, so the walk looks at no other: two lists without
// one are passed over, and a shot that does not break is shown only the shots of the other
// list that do (a grid of those alone), while one that breaks is shown all of them. Each shot
// still meets its partners in list order, so the pairs met and the shots removed, in their
// order, are those of the walk over every pair.
void cGameScene::BreakClashingShots() {
    // The scene keeps one shot list a group, and counts the shots of each that break.
    const int shotGroups = std::min(static_cast<int>(m_vecShotGroupList.Size()), kActorGroupCount);
    std::array<std::size_t, kActorGroupCount>& breakable = m_aBreakingShots;
    std::size_t anyBreakable = 0;
    for (int j = 0; j < shotGroups; ++j) anyBreakable += breakable[j];
    if (anyBreakable == 0) return;

    auto breaks = [](const cProjectile& shot) { return shot.m_Shot.bClash != 0; };
    // Leaving its list takes a removed shot off its list's count of breaking shots.
    auto remove = [&](Roll<cProjectile, ShotSource>& roll, std::size_t i) {
        RemoveProjectile(roll.Id(i));
        roll.Forget(i);
    };
    Roll<cProjectile, ShotSource> shots{ShotSource(m_listProjectile)};
    Roll<cProjectile, ShotSource> others{ShotSource(m_listProjectile)};
    BroadPhase every;     // over every shot of list k, for a shot that breaks
    BroadPhase breakers;  // over those of list k that break, for one that does not
    Row row;
    for (int j = 0; j < shotGroups; ++j) {
        for (int k = j + 1; k < shotGroups; ++k) {
            if (m_vecShotGroupList[j].empty() || m_vecShotGroupList[k].empty() ||
                breakable[j] + breakable[k] == 0)
                continue;
            TakeShots(shots, m_listProjectile, m_vecShotGroupList[j]);
            TakeShots(others, m_listProjectile, m_vecShotGroupList[k]);
            // Each grid is made when a shot first needs it.
            bool everyIndexed = false;
            bool breakersIndexed = false;
            for (std::size_t a = 0; a < shots.Size(); ++a) {
                plat::ExitPointEvery(a);
                cProjectile* m = shots[a];
                if (!m) continue;
                const bool mBreaks = breaks(*m);
                if (!mBreaks && breakable[k] == 0) continue;
                if (mBreaks && !everyIndexed) {
                    Index(every, others, BoxOf);
                    everyIndexed = true;
                } else if (!mBreaks && !breakersIndexed) {
                    Index(breakers, others, BoxOf, breaks);
                    breakersIndexed = true;
                }
                bool mBroken = false;
                row.Start(mBreaks ? every : breakers, BoxOf(*m));
                for (std::size_t b = 0; row.Next(b);) {
                    cProjectile* l = others[b];
                    if (!l || !ObjectsOverlap(*m, *l)) continue;
                    const bool lBreaks = breaks(*l);
                    bool lBroken = false;
                    if (mBreaks && lBreaks) {
                        mBroken = mBroken || m->m_Shot.nVanish <= l->m_Shot.nVanish;
                        lBroken = l->m_Shot.nVanish <= m->m_Shot.nVanish;
                    } else {
                        mBroken = mBroken || mBreaks;
                        lBroken = lBreaks;
                    }
                    if (lBroken) remove(others, b);
                }
                if (mBroken) remove(shots, a);
            }
        }
    }
}

int cGameScene::PickUpItems(cHeroActor& hero) {
    std::vector<ObjectId> ids;
    Stage.ItemList.CollectIds(ids);
    for (ObjectId id : ids) {
        cItemObject* item = Stage.ItemList.Find(id);
        if (!item || !item->m_bPresent || item->m_Item.bHidden || item->m_Item.nTakeMode == 2)
            continue;
        const HitBoxSet& box = hero.m_ItemBox;
        const int kind = item->m_Item.nTakeMode;
        if (!Overlap(box.dLeft, box.dTop, box.dRight, box.dBottom, item->m_dX, item->m_dY,
                     item->m_dRight, item->m_dBottom)) {
            // Off it: the next contact takes it again.
            if (kind == 1) hero.ForgetItem(*item);
            continue;
        }
        hero.TriggerFlows(kTriggerItemHit);
        if (!(item = Stage.ItemList.Find(id))) continue;
        // An item that stays is taken once per contact.
        if (kind == 1) {
            if (!hero.IsItemUntouched(*item)) continue;
            hero.TouchItem(*item);
        }
        const int r = GiveItem(item, hero);
        if (kind == 0) Stage.ItemList.Remove(id);
        if (r != 0) return r;
    }
    return 0;
}
