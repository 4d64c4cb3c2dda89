// One displayed frame of play: the input, the timers, then b ticks in which every object
// takes part in a fixed order (presence, life counters, block characters, the hero, the
// other characters, projectiles, area removal, item blocks, hits, pickup), then the screen.
// The order decides who moves first and which death is noticed; a stage end or the loss of
// the hero ends the frame at once, leaving the later objects where they were.
//
// Walks over the character list go by ids: a flow, a death or a summon may add or remove
// characters at any step, so no iterator is held across one. The walks in which no character
// comes or goes (presence, bookkeeping) go over the list's array of characters.
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "base/globals.h"
#include "base/input.h"
#include "base/log.h"
#include "base/prefetch_ahead.h"
#include "base/window_requests.h"
#include "data/player/game_progress.h"
#include "data/player/replay_log.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "flow/flow_instance.h"
#include "gfx/timing/frame_timing.h"
#include "platform/os/messages.h"
#include "platform/os/threads.h"
#include "scene/scene_manager.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/block_chara_moves.h"
#include "stage/actors/chara_flow_pass.h"
#include "stage/actors/object_walk.h"
#include "stage/actors/packed_view.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_chara_collision.h"
#include "stage/collision/block_collision.h"
#include "stage/collision/chara_motion.h"
#include "stage/play/actor_services.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_end.h"
#include "stage/play/stage_state.h"

namespace {

// The hero's vertical step when it fell out of the stage.
constexpr int kStepFellOut = 7;
// An unlimited life counter.
constexpr std::int32_t kNoLifeLimit = 2147483647;

// Whether a defeated character stays in the list until its death animation has ended
// (with sound 9), instead of being removed at once.
bool ShowsCharaDeath() {
    return EdSystem.bCompat272 != 0;
}

// The frame's input as the hero takes it goes into the current replay log.
void RecordReplayFrame(const cInput& input) {
    CurReplay.RecordFrame(static_cast<std::int16_t>(input.wDir),
                          static_cast<std::int16_t>(input.wButton));
}

// Whether the character's presence is the plain one: no appearance conditions, and neither view
// axis ignored or both (a character that always runs once activated). Most characters of a
// crowd have it, and the one walk answers its questions with both axes at once. (No character
// of the one walk has an activation group: a stage with one takes the two walks.)
[[gnu::always_inline]] inline bool HasPlainPresence(const cCharaActor& chara) {
    if (!chara.m_Chara.vecCondition.empty()) return false;
    if (__builtin_expect(!(chara.m_bIgnoreViewX || chara.m_bIgnoreViewY), 1)) return true;
    return chara.m_bIgnoreViewX == 1 && chara.m_bIgnoreViewY == 1;
}

// The presence decision's questions for a character of plain presence in the one walk: the
// view's both axes at once from the place read for the walk; with an axis ignored both are (so
// the character is in view), and no activation group.
struct PlainPresenceAsk {
    static constexpr bool kGroups = false;
    const PackedView& view;
    const PackedView::Place& place;

    int OnScreen(const cCharaActor&) const { return view.OnScreen(place) ? 1 : 0; }
    int InView(const cCharaActor&, int, int) const { return 1; }
    void SetScreenRect(cCharaActor& chara) const { view.SetScreenRect(chara, place); }
};

// The recorded input of the frame; 1 when the log has ended.
int PlayReplayFrame(cInput& input) {
    std::int16_t frame[2] = {0, 0};
    if (CurReplay.PlayFrame(frame)) return 1;
    input.wDir = static_cast<std::uint16_t>(frame[0]);
    input.wButton = static_cast<std::uint16_t>(frame[1]);
    return 0;
}

// Both contacts of an opposite pair at once: squeezed between blocks.
bool IsCrushed(const cActorBase& actor) {
    return (actor.m_bContactLeft && actor.m_bContactRight) ||
           (actor.m_bContactUp && actor.m_bContactDown);
}

}  // namespace

// --- The frame ---

void cGameScene::PlayFrame() {
    // A close that came while the pause thread ran is asked for again now that it has ended.
    if (m_bCloseRequest) {
        plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
        return;
    }
    if (CheckPauseKey()) {
        m_nStep = 0;
        m_nState = GAMESTATE_PAUSE;
        return;
    }
    if (CheckReplayHotKeys()) return;
    ++m_nFrame;
    // A set-up that failed left no stage; the program is closing.
    if (Stage.Player.Empty()) return;

    // The player's input, filtered as play wants it.
    cHeroActor& hero = Stage.Player[0];
    cInput& input = InputList[0];
    if (SceneMgr.m_nTitleChoice != TITLE_REPLAY) {
        if (hero.m_bClearDirection) input.ClearDirection();
        if (hero.m_bClearButtons) input.ClearButtons();
        // After a menu closed by a button, buttons reach the hero only once all are up.
        if (input.wButton == 0)
            m_bHoldButtons = 0;
        else if (m_bHoldButtons)
            input.ClearButtons();
        input.History.Push(input.wDir, input.wButton);
        input.LogKeyEvents();
        if (EdSystem.bReplay) RecordReplayFrame(input);
    } else {
        input.ClearDirection();
        input.ClearButtons();
        if (PlayReplayFrame(input)) {
            // The log has ended: the replay plays again from its start.
            Progress.RestoreCheckpoint(1, SceneMgr.m_nPlayMode);
            SetStage(1, 1);
            m_nState = GAMESTATE_STAGESTART;
            return;
        }
        input.nDirNum = DirectionNumber(input.wDir);
        input.History.Push(input.wDir, input.wButton);
        input.LogKeyEvents();
    }

    UpdatePlayTime();
    if (UpdateTimeLimit(-1) && !hero.m_bDying) {
        LoseHero();
        return;
    }

    const bool earlyGuard = cActorBase::FrameGuardIsEarly();
    hero.ResetFlowFrameFlags(earlyGuard);
    // No character comes or goes in this walk: where the list's array lies and how long it is
    // are taken once.
    const std::vector<cCharaActor*>& list = Stage.CharaList.InOrder();
    cCharaActor* const* const charas = list.data();
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i)
        if (!charas[i]->m_bDying) charas[i]->ResetFlowFrameFlags(earlyGuard);

    const std::int32_t b = EdStageWork.speed.nSubSteps;
    for (std::int32_t t = 1; t <= b; ++t) {
        m_nTick = t;
        ++m_nTickTotal;
        if (!RunTick()) return;
    }
    Draw(kDrawStandard | kDrawSound);
}

// One tick; false when the frame ends here (a stage end or the hero lost).
bool cGameScene::RunTick() {
    cHeroActor& hero = Stage.Player[0];
    // No actor but a block character asks about the block characters until they have all
    // moved: what keeps their places between questions relies on it.
    BlockCharaTurn blockCharaTurn;
    // The presence pass, with the life counters' gathering and the tick's bookkeeping done in
    // its last walk over the characters: each step concerns the character alone, and neither
    // the items' presence nor a removal by a life counter reads what the bookkeeping resets.
    // Nor does a character's presence test, unless one reads another's group flag or screen
    // box: until then one walk does both, each character's presence first, so that a crowd
    // is brought into the cache once.
    MarkPresentHero();
    const bool countsLife = !hero.m_bDying;
    KeepCharaBooks(countsLife);
    MarkPresentItemsAndShots();

    // Life counters. Each character is found again by its id, as in every walk that may
    // remove characters.
    if (countsLife) {
        for (ObjectId id : m_vecLifeIds) {
            cCharaActor* chara = Stage.CharaList.Find(id);
            if (!chara || chara->m_bDying || chara->m_nLifeFrames == kNoLifeLimit) continue;
            if (--chara->m_nLifeFrames < 0) RemoveChara(*chara);
        }
        for (auto it = Stage.ItemList.begin(); it != Stage.ItemList.end();) {
            if (it->m_nLifeFrames != kNoLifeLimit && --it->m_nLifeFrames < 0)
                it = Stage.ItemList.Erase(it);
            else
                ++it;
        }
    }

    // The hero's bookkeeping of the tick, before anything moves.
    hero.TickImmunity();
    hero.ClearContacts();
    hero.SavePosition();
    hero.KeepPreviousFacing();
    hero.KeepPreviousContact();

    m_ScrollX.Advance();
    m_ScrollY.Advance();

    // Block characters move first, so that the hero can ride them.
    if (!hero.m_bDying && !RunCharaPass(1)) return false;
    blockCharaTurn.End();
    if (!hero.m_bDying && !RunHeroTick()) return false;
    if (!hero.m_bDying && !RunCharaPass(0)) return false;

    RunProjectiles();

    // Area removal, once a frame.
    if (m_nTick == 1 && !hero.m_bDying) RemoveOutsideAreas();

    // The stage-level steps, each only while the hero lives.
    if (!hero.m_bDying && EndsFrame(TakeBlockItem(hero))) return false;
    if (!hero.m_bDying && EndsFrame(ResolveHits())) return false;
    if (!hero.m_bDying && EndsFrame(PickUpItems(hero))) return false;
    return true;
}

bool cGameScene::EndsFrame(int result) {
    if (result == kStepStageCleared) {
        EndStage(*this);
        m_nState = GAMESTATE_RESULT;
        return true;
    }
    if (result == kStepHeroLost) {
        LoseHero();
        return true;
    }
    return false;
}

bool cGameScene::HeroDies(const char* why) {
    ErrorLog("%s", why);
    LoseHero();
    return false;
}

bool cGameScene::RunHeroTick() {
    cHeroActor& hero = Stage.Player[0];
    hero.TriggerFlows(kTriggerAlways);
    if (hero.RunFlows(0)) return !EndsFrame(kStepHeroLost);
    // A command may have cleared the stage or lost the hero.
    if (EndsFrame(m_nStageResult)) return false;
    if (m_bCodeKill && SweepDeadActors()) return false;
    if (EndsFrame(ApplyBlockTouch(hero))) return false;
    if (hero.m_bRiding) RideBlockChara(hero, Stage.CharaList);

    // The horizontal step; the block test sees the position after the screen clamp.
    hero.StepX();
    ClampToScreenX(hero);
    if (CollideBlocksX(hero) == kCollideDeath) return HeroDies("Dead 1");
    ClampToScreenX(hero);

    hero.ApplyGravity();
    if (hero.StepY() == kStepFellOut) return HeroDies("Dead 2");
    if (ClampToScreenY(hero) == kCollideDeath) return HeroDies("Dead 3");
    if (CollideBlocksY(hero) == kCollideDeath) return HeroDies("Dead 4");
    if (ClampToScreenY(hero) == kCollideDeath) return HeroDies("Dead 5");

    // Squeezed between blocks, unless crush deaths are held off for a moment.
    auto crushed = [&hero] {
        if (!IsCrushed(hero) || hero.m_nHoldFrames != 0) return false;
        ErrorLog("Player[P1].LRUD = %d,%d,%d,%d", hero.m_bContactLeft, hero.m_bContactRight,
                 hero.m_bContactUp, hero.m_bContactDown);
        hero.RestorePosition();
        return true;
    };
    if (crushed()) return HeroDies("Dead SP");
    auto mayDie = [&hero] { return !hero.m_bDying && hero.m_nHoldFrames == 0; };
    if (CollideBlockCharas(hero, Stage.CharaList) == kCollideDeath && mayDie())
        return HeroDies("Dead 6");
    if ((hero.m_bContactLeft || hero.m_bContactRight) && RecheckBlocksX(hero) == kCollideDeath &&
        mayDie())
        return HeroDies("Dead 7");
    if ((hero.m_bContactUp || hero.m_bContactDown) && RecheckBlocksY(hero) == kCollideDeath &&
        mayDie())
        return HeroDies("Dead 8");
    if (crushed()) return HeroDies("Dead 9");

    hero.DecayKnockback();
    return true;
}

bool cGameScene::RunCharaPass(int blockCharas) {
    // A pass finds nothing to run when there is none of its kind (no block characters, or
    // only block characters): only its own characters' flows could make one.
    const std::size_t blocks = BlockCharas(Stage.CharaList).size();
    if (blocks == (blockCharas ? 0 : Stage.CharaList.Size())) return true;
    // Each kind's pass has a walk of its own, which asks nothing of the kind but a
    // character's. The characters' passes run in the context of the scene that plays: a walk
    // of that scene knows it once.
    if (lpGame != this) {
        if (blockCharas) return WalkRunning(std::true_type{}, std::false_type{});
        return WalkRunning(std::false_type{}, std::false_type{});
    }
    if (blockCharas) return WalkRunning(std::true_type{}, std::true_type{});
    return WalkRunning(std::false_type{}, std::true_type{});
}

template <class OfBlocks, class AtTop>
bool cGameScene::WalkRunning(OfBlocks, AtTop) {
    constexpr bool ofBlocks = OfBlocks::value;
    // The running characters are walked where the presence pass gathered them. Only a new
    // set-up by a flow gathers them anew, and it empties the character list first: none of
    // those not yet walked is still there, and the walk ends. Until then the gathering is
    // not touched, so where it lies and how many it holds are taken once.
    const std::uint64_t gathering = m_nRunningGathering;
    const RunningChara* const running = m_vecRunning.data();
    const std::size_t count = m_vecRunning.size();
    // Until a character comes or goes, each is where it was gathered: only then is it looked
    // up by its id (and found gone, or found where it is).
    const std::uint64_t gathered = m_bRunningStampKnown ? m_nRunningStamp : 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A frame of a crowd of tens of thousands takes long: a game thread told to end (the
        // close after a memory error made the crowd, say) stops between two characters, within
        // a few dozen of them.
        plat::ExitPointEvery(i + 1);
        const RunningChara& entry = running[i];
        auto find = [this, &entry, gathering, gathered]() -> cCharaActor* {
            // After a new gathering none of those gathered before is still there (nor is
            // the gathering where it was).
            if (m_nRunningGathering != gathering) return nullptr;
            return Stage.CharaList.Stamp() == gathered ? entry.chara
                                                       : Stage.CharaList.Find(entry.id);
        };
        // At the turn's start the stamp alone tells: while the list keeps it, no set-up has
        // gathered anew either, as a set-up empties the list.
        cCharaActor* chara;
        if (Stage.CharaList.Stamp() == gathered) {
            chara = entry.chara;
        } else {
            if (m_nRunningGathering != gathering) break;
            chara = Stage.CharaList.Find(entry.id);
            if (!chara) continue;
        }
        // Each was present and running when gathered, and only the presence pass, which
        // gathers anew, writes those two flags: the kind and a death are what may have changed.
        if ((chara->m_Chara.b32Mode != 0) != ofBlocks || chara->m_bDying) continue;

        chara->TriggerFlows(kTriggerAlways);
        // A character without flows whose pass is its plainest, at the top level of this
        // scene, leaves no code kill and no character come or gone: nothing to sweep, and
        // no need to look it up again.
        const bool quiet = AtTop::value && TakesQuietPassWithoutFlows(*this, *chara);
        if (quiet ? RunQuietPassWithoutFlows(*this, *chara) : RunCharaFlows(*chara)) {
            // Vanished or out of HP by its own flows.
            chara = find();
            if (!chara) continue;
            if (!ofBlocks && chara->m_bVanish) {
                RemoveChara(*chara);
                continue;
            }
            const int r = HandleCharaDeath(*chara);
            chara = find();
            if (ShowsCharaDeath()) {
                if (r == kStepStageCleared) {
                    if (chara) RemoveChara(*chara);
                    return false;
                }
                PlaySystemSe(SystemSe::CharaDefeated);
            } else if (chara) {
                RemoveChara(*chara);
            }
            if (r != 0) return false;
            continue;
        }

        if (!quiet) {
            if (m_bCodeKill && SweepDeadActors()) return false;
            // The sweep may have taken this very character.
            chara = find();
            if (!chara) continue;
        }
        if (!ofBlocks && chara->m_bRiding) RideBlockChara(*chara, Stage.CharaList);
        const CharaMotion motion = MoveCharaThroughBlocks(*chara);
        const bool remove = motion.Remove();
        bool dies = motion.Dies();
        if (!ofBlocks) {
            if (CollideBlockCharasThenRecheck(*chara, Stage.CharaList, motion.Clear()) ==
                kCollideDeath)
                dies = true;
            if (IsCrushed(*chara)) dies = true;
        }

        if (dies) {
            PlaySystemSe(SystemSe::CharaDefeated);
            const int r = HandleCharaDeath(*chara);
            if (r == kStepStageCleared) {
                if ((chara = find())) RemoveChara(*chara);
                return false;
            }
            if (r != 0) return false;
        } else if (remove) {
            RemoveChara(*chara);
        } else {
            chara->DecayKnockback();
        }
    }
    return true;
}

void cGameScene::RemoveOutsideAreas() {
    // Without either setting no character is removed, nor need any be looked at.
    if (m_bRemoveOutsideChara || m_bRemoveOutsideBlockChara) RemoveOutsideCharas();
    if (!m_bRemoveOutsideItem) return;
    for (auto it = Stage.ItemList.begin(); it != Stage.ItemList.end();) {
        if (it->IsOutOfArea(EdStageWork.AreaLimit[2]))
            it = Stage.ItemList.Erase(it);
        else
            ++it;
    }
}

void cGameScene::RemoveOutsideCharas() {
    const ObjectWalk<cCharaActor> charas(Stage.CharaList);
    for (std::size_t i = 0; i < charas.Size(); ++i) {
        cCharaActor* chara = charas[i];
        if (!chara || chara->m_bDying || !chara->m_bPresent) continue;
        const bool block = chara->m_Chara.b32Mode != 0;
        if (block ? !m_bRemoveOutsideBlockChara : !m_bRemoveOutsideChara) continue;
        if (chara->IsOutOfArea(EdStageWork.AreaLimit[block ? 1 : 0])) RemoveChara(*chara);
    }
}

// --- Presence, appearance and the timers ---

void cGameScene::UpdatePresence() {
    MarkPresentHero();
    const ViewPlace view = CurrentViewPlace();
    MarkPresentCharas(view);
    // Every group flag is raised before any character asks for its group.
    ClearRunning();
    const std::vector<cCharaActor*>& charas = Stage.CharaList.InOrder();
    for (std::size_t i = 0; i < charas.size(); ++i)
        if (MarkRunning(*charas[i], view)) GatherRunning(*charas[i]);
    MarkPresentItemsAndShots();
}

void cGameScene::MarkPresentHero() {
    if (!Stage.Player.Empty()) {
        Stage.Player[0].m_bPresent = 1;
        Stage.Player[0].m_bOnScreen = 1;
    }
}

void cGameScene::KeepCharaBooks(bool countsLife) {
    if (m_bPresenceAsksOthers) {
        KeepCharaBooksInTwoWalks(countsLife);
        return;
    }
    ClearRunning();
    m_vecLifeIds.clear();
    ClearGroupFlags();
    // Nothing in the walk scrolls.
    const ViewPlace view = CurrentViewPlace();
    // Nor does a character come or go: the list's array stays as it is.
    const std::vector<cCharaActor*>& list = Stage.CharaList.InOrder();
    cCharaActor* const* const charas = list.data();
    const std::size_t count = list.size();
    // Room for every character to run: each that runs is written in place, without a
    // test of the room left, and the rest is cut off after the walk.
    m_vecRunning.resize(count);
    RunningChara* const first = m_vecRunning.data();
    RunningChara* next = first;
    const PackedView packed(view);
    for (std::size_t i = 0; i < count; ++i) {
        cCharaActor& chara = *charas[i];
        if (__builtin_expect(!HasPlainPresence(chara), 0)) {
            MarkPresentChara(chara, view);
            if (KeepTickBooks(chara, countsLife, view)) *next++ = {chara.Id(), &chara};
            continue;
        }
        // The place is read once for the view's questions and the saved box. (Saved first: no
        // step of the walk reads the saved box, nor moves the character.)
        const PackedView::Place place = PackedView::PlaceOf(chara);
        PackedView::Save(place, chara.m_rcSaved);
        const PlainPresenceAsk ask{packed, place};
        chara.DecideInView(true, ask);
        if (chara.DecideRunning(ask)) *next++ = {chara.Id(), &chara};
        KeepTickCounters(chara, countsLife);
    }
    m_vecRunning.resize(static_cast<std::size_t>(next - first));
    // Nothing the walk asks changes the list; should it have, a pass looks each up by its id.
    if (Stage.CharaList.Stamp() != m_nRunningStamp) m_bRunningStampKnown = false;
}

void cGameScene::NotePresenceOf(const cEdChara& record) {
    if (PresenceAsksOthers(record)) m_bPresenceAsksOthers = true;
}

void cGameScene::KeepCharaBooksInTwoWalks(bool countsLife) {
    ClearRunning();
    m_vecLifeIds.clear();
    const ViewPlace view = CurrentViewPlace();
    MarkPresentCharas(view);
    const std::vector<cCharaActor*>& charas = Stage.CharaList.InOrder();
    for (std::size_t i = 0; i < charas.size(); ++i)
        if (KeepTickBooks(*charas[i], countsLife, view)) GatherRunning(*charas[i]);
}

void cGameScene::MarkPresentCharas(const ViewPlace& view) {
    ClearGroupFlags();
    const std::vector<cCharaActor*>& charas = Stage.CharaList.InOrder();
    for (std::size_t i = 0; i < charas.size(); ++i) MarkPresentChara(*charas[i], view);
}

void cGameScene::ClearGroupFlags() {
    for (std::size_t i = 0; i < m_vecGroupFlag.Size(); ++i) m_vecGroupFlag[static_cast<int>(i)] = 0;
}

// Inlined into the walks: they run for every character in every tick.
[[gnu::always_inline]] inline void cGameScene::MarkPresentChara(cCharaActor& chara,
                                                                const ViewPlace& view) {
    // Most characters have no appearance conditions, and need not ask.
    const bool present = chara.m_Chara.vecCondition.empty() || TestCharaAppearance(chara);
    chara.DecideInView(present, PresenceAsk{view, m_vecGroupFlag});
}

void cGameScene::ClearRunning() {
    m_vecRunning.clear();
    ++m_nRunningGathering;
    m_nRunningStamp = Stage.CharaList.Stamp();
    m_bRunningStampKnown = true;
}

[[gnu::always_inline]] inline bool cGameScene::MarkRunning(cCharaActor& chara,
                                                           const ViewPlace& view) {
    return chara.DecideRunning(PresenceAsk{view, m_vecGroupFlag});
}

void cGameScene::GatherRunning(cCharaActor& chara) {
    if (Stage.CharaList.Stamp() != m_nRunningStamp) m_bRunningStampKnown = false;
    m_vecRunning.push_back({chara.Id(), &chara});
}

// Inlined into the walks: they run for every character in every tick.
[[gnu::always_inline]] inline bool cGameScene::KeepTickBooks(cCharaActor& chara, bool countsLife,
                                                             const ViewPlace& view) {
    const bool runs = MarkRunning(chara, view);
    KeepTickCounters(chara, countsLife);
    chara.SavePosition();
    return runs;
}

[[gnu::always_inline]] inline void cGameScene::KeepTickCounters(cCharaActor& chara,
                                                                bool countsLife) {
    // The unlimited life first: most characters have one, and so ask nothing more.
    if (chara.m_nLifeFrames != kNoLifeLimit && countsLife && !chara.m_bDying)
        m_vecLifeIds.push_back(chara.Id());
    chara.TickImmunity();
    chara.ClearContacts();
}

void cGameScene::MarkPresentItemsAndShots() {
    for (cItemObject& item : Stage.ItemList) {
        item.m_bPresent = TestItemAppearance(item);
        item.m_bOnScreen = item.m_bPresent ? item.IsOnScreen() : 0;
    }
    // A note still pending is overwritten: this one covers every shot it covered.
    const std::vector<ObjectId>& ids = m_listProjectile.IdsInOrder();
    m_ShotPresence = ids.empty() ? PendingShotPresence{}
                                 : PendingShotPresence{true, GeomAxisX().m_dPos,
                                                       GeomAxisY().m_dPos, ids.back()};
    if (m_bGeneralShotPresence) SettleShotPresence();
}

void cGameScene::SettlePendingShotPresence() {
    const PendingShotPresence note = m_ShotPresence;
    const std::vector<cProjectile*>& shots = m_listProjectile.InOrder();
    const std::size_t covered = TakeShotPresenceNote();
    if (covered == 0) return;
    // The place and the two flags are all this walk reads.
    const std::size_t from = MemberOffset(*shots[0], shots[0]->m_dX);
    const std::size_t to = MemberOffset(*shots[0], shots[0]->m_bOnScreen) + sizeof(std::int32_t);
    for (std::size_t i = 0; i < covered; ++i) {
        PrefetchAhead(shots, i, from, to);
        MarkShotPresence(*shots[i], note.sx, note.sy);
    }
}

int cGameScene::TestCharaAppearance(cCharaActor& chara) {
    const cEdChara& record = chara.m_Chara;
    if (record.vecCondition.empty()) return 1;
    if (record.bCondLatch && chara.m_bAppearLatch) return 1;
    if (!ConditionListHolds(record.vecCondition, record.nCondMode, &chara)) return 0;
    chara.m_bAppearLatch = 1;
    return 1;
}

int cGameScene::TestItemAppearance(cItemObject& item) {
    const cEdItem& record = item.m_Item;
    if (record.vecCondition.empty()) return 1;
    if (record.bCondLatch && item.m_bAppearLatch) return 1;
    if (!ConditionListHolds(record.vecCondition, record.nCondMode, FirstHero())) return 0;
    item.m_bAppearLatch = 1;
    return 1;
}

int cGameScene::UpdateTimeLimit(int delta) {
    if (m_bNoTimeLimit) return 0;
    // One stage second per 60 frames, whatever the frame rate.
    if (!FrameSkipCounter(1, 60)) return 0;
    const std::int64_t time = std::int64_t{m_nTime} + delta;
    if (time > 999) {
        m_nTime = 999;
        return 0;
    }
    if (time <= 0) {
        m_nTime = 0;
        return 1;
    }
    m_nTime = static_cast<std::int32_t>(time);
    return 0;
}

void cGameScene::UpdatePlayTime() {
    constexpr std::int64_t kMaxPlayTime = 599999;
    if (m_nPlayTime >= kMaxPlayTime) return;
    ++m_nPlayFrames;
    const std::int64_t time = std::int64_t{m_nPlayFrames} * 100 / 60;
    m_nPlayTime = static_cast<std::int32_t>(time < kMaxPlayTime ? time : kMaxPlayTime);
}

// --- Deaths, items and removal ---

StepResult cGameScene::KillActor(cActorBase& actor) {
    if (actor.m_nOperator == 0) return kStepHeroLost;
    if (!actor.m_bDying) {
        const StepResult r = actor.ActorDeath();
        if (r != kStepGoOn) return r;
    }
    return kStepGoOn;
}

StepResult cGameScene::HandleCharaDeath(cCharaActor& chara) {
    const StepResult r = KillActor(chara);
    if (r == kStepStageCleared) {
        EndStage(*this);
        m_nState = GAMESTATE_RESULT;
    } else if (r == kStepHeroLost) {
        LoseHero();
    }
    return r;
}

int cGameScene::LoseHero() {
    PlaySystemSe(SystemSe::HeroLost);
    if (Stage.Player.Empty() || Stage.Player[0].ActorDeath() != kStepStageCleared) return 0;
    EndStage(*this);
    m_nState = GAMESTATE_RESULT;
    return 1;
}

int cGameScene::SweepDeadActors() {
    if (Stage.Player[0].m_nHp <= 0) {
        LoseHero();
        return 1;
    }
    std::vector<ObjectId> ids;
    Stage.CharaList.CollectIds(ids);
    for (ObjectId id : ids) {
        cCharaActor* chara = Stage.CharaList.Find(id);
        if (!chara) continue;
        if (chara->m_bVanish) {
            RemoveChara(*chara);
            continue;
        }
        // One already dying was defeated in an earlier sweep and plays its death now; defeated
        // again it would count, score, run its death flows and sound a second time for one
        // death.
        if (chara->m_nHp > 0 || chara->m_bDying) continue;
        const int r = HandleCharaDeath(*chara);
        chara = Stage.CharaList.Find(id);
        if (!ShowsCharaDeath()) {
            if (chara) RemoveChara(*chara);
            if (r != 0) return 1;
        } else {
            if (r == kStepStageCleared) {
                if (chara) RemoveChara(*chara);
                return 1;
            }
            PlaySystemSe(SystemSe::CharaDefeated);
            if (r != 0) return 1;
        }
    }
    return 0;
}

StepResult cGameScene::GiveItem(cItemObject* item, cHeroActor& hero) {
    if (!item || item->m_nGraphicNo == 0 || item->m_Item.nTakeMode == 2 || !item->m_bPresent)
        return kStepGoOn;
    const cEdItem& record = item->m_Item;
    if (record.bTakeEffect)
        hero.ShowItemMessage(record.nGraphicSource, record.nGraphic, record.nPatternBase);
    PlayDataSe(record.nTakeSound);
    // The commands run on a copy: one of them may take the item itself out of the stage.
    // What the list's arranges changed lasts for the item, when it is still there (an item
    // that stays runs its changed list at the next contact).
    const ObjectId id = item->Id();
    CheckedVector<cEdCommand> commands = record.vecItemCommand;
    const StepResult result = hero.RunItemCommands(commands);
    if (cItemObject* still = Stage.ItemList.Find(id))
        still->m_Item.vecItemCommand = std::move(commands);
    return result;
}

void cGameScene::RemoveChara(cCharaActor& chara) {
    // No context may name a character that is gone.
    if (m_pCurActor == &chara) {
        m_pCurActor = nullptr;
        m_pCurFlow = nullptr;
        m_pCurCmd = nullptr;
    }
    LeaveGroupList(chara);
    // The projectiles homing on it fly on without a target.
    chara.ReleaseHomingShots();
    // Destroying it unhooks the actors it targets and that target it.
    Stage.CharaList.Remove(chara.Id());
}

void cGameScene::JoinGroupList(cActorBase& actor, bool front) {
    const int list = GroupListIndex(actor.m_nGroup);
    CheckedList<cActorBase*>& actors = m_vecGroupList[list];
    if (front) {
        actors.push_front(&actor);
        actor.m_itGroupList = actors.begin();
    } else {
        actors.push_back(&actor);
        actor.m_itGroupList = std::prev(actors.end());
    }
    actor.m_nGroupList = list;
}

void cGameScene::LeaveGroupList(cActorBase& actor) {
    const int list = actor.m_nGroupList;
    if (list >= 0 && list < static_cast<int>(m_vecGroupList.Size())) {
        m_vecGroupList[list].erase(actor.m_itGroupList);
        actor.m_nGroupList = -1;
        return;
    }
    // Not joined through JoinGroupList: its group may have changed since it was put in a
    // list, so every list is looked in.
    for (int g = 0; g < static_cast<int>(m_vecGroupList.Size()); ++g)
        m_vecGroupList[g].EraseValue(&actor);
}
