/*
 * Bridges from actor and flow code to the running game scene held in lpGame. Nearly every function
 * first tests lpGame and, when no scene runs, does nothing or returns a neutral value: null, zero
 * or false, with two exceptions. LaunchProjectile reports success and StageClosing reports
 * closing. ActorGroupList, TakePicturePlace and InsertStagePicture dereference lpGame without a
 * test, so they may only be called while a stage runs. The rest read or change the scene's
 * variables, timer, scroll axes, groups, projectiles, pictures, message windows, effects and
 * result.
 */
#include "stage/play/actor_services.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/message_box.h"
#include "base/window_requests.h"
#include "data/flows/command_record.h"
#include "flow/conditions.h"
#include "flow/flow_instance.h"
#include "flow/item_commands.h"
#include "flow/key_conditions.h"
#include "stage/actors/actor.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/live_object_budget.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/game_scene.h"
#include "stage/play/wait_threads.h"
#include "stage/presentation/message_window.h"
#include "stage/projectiles/formation.h"
#include "stage/projectiles/projectile.h"

// Walks the guard chain from the innermost guard outward. It clears actor, flow and command in
// each guard that points at this actor, so no guard keeps a pointer to it; guards of other actors
// stay as they are.
void DropActorFromCommandContexts(const cActorBase* actor) {
    for (CommandContextGuard* g = CommandContextGuard::s_pInnermost; g; g = g->m_pOuterGuard) {
        if (g->m_pActor != actor) continue;
        g->m_pActor = nullptr;
        g->m_pFlow = nullptr;
        g->m_pCmd = nullptr;
    }
}

// Turns the boolean test into 1 or 0 for callers that take an int.
int ConditionListHolds(const CheckedVector<cEdCondition>& conditions, int mode,
                       cActorBase* subject) {
    return TestConditionList(conditions, mode, subject) ? 1 : 0;
}

int KeyConditionHolds(cActorBase& actor, cInput* input, const cEdKeyCondition* cond) {
    return TestKeyCondition(actor, input, cond) ? 1 : 0;
}

int RunItemCommand(cHeroActor& hero, cEdCommand& cmd) {
    return RunItemCommandOnHero(hero, cmd);
}

void RunFlowChange(cHeroActor& hero, cEdCommand& cmd) {
    CmdFlowChange(hero, cmd, 1);
}

// Only the first hero runs its queued flow changes; for any other actor the call does nothing.
void RunQueuedFlowChanges(cActorBase& actor) {
    cHeroActor* hero = FirstHero();
    if (hero == &actor) hero->RunQueuedFlowChanges();
}

// The notice rises from the hero, found by its serial, and carries the message kind as icon kind,
// with a and b as icon number and sub-number.
void OpenItemMessage(cHeroActor& hero, int message, std::int16_t a, std::int16_t b) {
    if (!lpGame) return;
    MessageSettings s = RisingNotice(MESSAGE_ICON, hero.m_nSerial);
    s.nIconKind = message;
    s.nIconNumber = a;
    s.nIconSub = b;
    lpGame->AddMessage(s);
}

void PlayCommandSound(const cActorBase&, const cCommandInstance& cmd) {
    if (cmd.m_pCmd) PlayDataSe(cmd.m_pCmd->nSound);
}

bool StageRunning() {
    return lpGame != nullptr;
}

void NoteCodeKill() {
    if (lpGame) lpGame->NoteCodeKill();
}

// The index is not checked here: callers keep it below StageVariableCount().
std::int32_t* StageVariable(int index) {
    return lpGame ? &lpGame->StageVars()[index] : nullptr;
}

int StageVariableCount() {
    return lpGame ? static_cast<int>(lpGame->StageVars().size()) : 0;
}

// A pointer into the scene's own slot, so a write through it changes the stage timer directly.
std::int32_t* StageTimeLeft() {
    return lpGame ? &lpGame->TimeLeftSlot() : nullptr;
}

bool StageHasNoTimeLimit() {
    return lpGame && lpGame->NoTimeLimit();
}

namespace {

ScrollAxis& AxisOf(cGameScene& scene, ScrollAxisId axis) {
    return axis == kScrollAxisX ? scene.ScrollX() : scene.ScrollY();
}

}  // namespace

double ViewPosition(ScrollAxisId axis) {
    return lpGame ? AxisOf(*lpGame, axis).m_dPos : 0.0;
}

std::int32_t StageMargin(ScrollAxisId axis) {
    return lpGame ? AxisOf(*lpGame, axis).m_nMargin : 0;
}

void SetAutoScroll(ScrollAxisId axis, std::int32_t on, std::int32_t speed) {
    if (lpGame) AxisOf(*lpGame, axis).SetAutoSpeed(on, speed);
}

void RebuildSightMask() {
    if (lpGame) BuildSightMask(*lpGame);
}

int ActorGroupCount() {
    return lpGame ? static_cast<int>(lpGame->GroupLists().Size()) : 0;
}

int ShotGroupCount() {
    return lpGame ? static_cast<int>(lpGame->ShotGroupLists().Size()) : 0;
}

// lpGame is not tested: call only while ActorGroupCount() is above zero, with group below it.
CheckedList<cActorBase*>& ActorGroupList(int group) {
    return lpGame->GroupLists()[group];
}

void DestroyGroupShots(int group, int everywhere) {
    if (!lpGame) return;
    cGameScene& scene = *lpGame;
    // The presence and on-screen flags are settled first, because the filter below reads them.
    scene.SettleShotPresence();
    // The ids first: removing a shot takes it out of the list being walked.
    std::vector<ObjectId> ids;
    // With everywhere nonzero each present shot of the group goes; with zero only those on screen.
    // Null entries and absent shots are skipped.
    for (const cProjectile* shot : scene.ShotGroupLists()[group])
        if (shot && shot->m_bPresent && (everywhere || shot->m_bOnScreen))
            ids.push_back(shot->Id());
    for (ObjectId id : ids) scene.RemoveProjectile(id);
}

ObjectList<cProjectile>* StageProjectiles() {
    return lpGame ? &lpGame->Projectiles() : nullptr;
}

// Returns false when the live-object budget is full or memory runs out, the latter after
// MemoryErrorAndClose. With no scene it returns true, as there is nothing to launch into.
bool LaunchProjectile(ObjectList<cProjectile>& list, cActorBase& actor, int type,
                      const cEdShot& shot, const SpawnInfo& spawn) {
    if (!lpGame) return true;
    cGameScene& scene = *lpGame;
    if (!RoomForLiveObject(LiveKind::Projectile)) return false;
    try {
        cProjectile& made = list.Add(shot);
        try {
            made.Init(scene.ShotSerial(), actor, type, spawn);
            scene.AddProjectile(made);
        } catch (const std::bad_alloc&) {
            scene.RemoveProjectile(made.Id());
            throw;
        }
        // The serial advances only after a successful launch, so a failed one uses none.
        ++scene.ShotSerial();
    } catch (const std::bad_alloc&) {
        MemoryErrorAndClose();
        return false;
    }
    return true;
}

void LaunchSword(cActorBase& actor, const cEdShot& shot, const SpawnInfo& spawn) {
    if (lpGame) LaunchProjectile(lpGame->Projectiles(), actor, kCmdSword, shot, spawn);
}

void ForgetSummonedBlocks() {
    if (lpGame) lpGame->ForgetSummonedBlocks();
}

void SetStageResult(StepResult result) {
    if (lpGame) lpGame->SetStageResult(result);
}

void SetNextStage(std::int32_t stage, const std::string& base) {
    if (!lpGame) return;
    lpGame->SetNextStage(stage);
    lpGame->SetNextStageBase(base);
}

// A missing scene counts as closing.
bool StageClosing() {
    return !lpGame || lpGame->CloseRequest();
}

void StartScreenEffect(int number, int mode, int repeat) {
    if (lpGame) lpGame->ScreenEffect().Start(number, mode, repeat);
}

void StartScreenColor(const std::int32_t* params, int count) {
    if (lpGame) lpGame->ScreenTint().Start(params, count);
}

void ClearStageEffects() {
    if (lpGame) lpGame->Effects().clear();
}

void AddStageEffect(const EffectInstance& effect) {
    if (lpGame) lpGame->Effects().push_back(effect);
}

void ClearStagePictures() {
    if (lpGame) lpGame->ClearPictures();
}

// Gives the place for a new picture. With byId zero, that place is the end of the list. Otherwise
// the first picture managed by that id is erased and the iterator ErasePicture returns is used, so
// the new picture takes the old one's place in the list. If no picture matches, the end is used.
CheckedList<PictureObject>::iterator TakePicturePlace(std::int32_t byId, std::int32_t id) {
    CheckedList<PictureObject>& pictures = lpGame->Pictures();
    if (!byId) return pictures.end();
    const auto found = std::find_if(pictures.begin(), pictures.end(), [id](const PictureObject& p) {
        return p.bManagedById && p.nId == id;
    });
    return found != pictures.end() ? lpGame->ErasePicture(found) : pictures.end();
}

DDSURFACEDATA* InsertStagePicture(CheckedList<PictureObject>::iterator before, const char* file,
                                  int ddMemory, CheckedList<PictureObject>::iterator* picture) {
    return lpGame->InsertPicture(before, file, ddMemory, picture);
}

// Matches by address, not by id; a pointer not in the list erases nothing.
void EraseStagePicture(const PictureObject* picture) {
    if (!lpGame) return;
    // Nothing is added to the list during a wait, so the address cannot have been taken by
    // another picture.
    CheckedList<PictureObject>& pictures = lpGame->Pictures();
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (&*it != picture) continue;
        lpGame->ErasePicture(it);
        return;
    }
}

// Only windows managed by id are matched; the first with that id is returned.
MessageWindow* FindMessageById(std::int32_t id) {
    if (!lpGame) return nullptr;
    for (MessageWindow& window : lpGame->Messages())
        if (window.bManagedById && window.nId == id) return &window;
    return nullptr;
}

MessageWindow* AddStageMessage(const MessageSettings& settings) {
    return lpGame ? lpGame->AddMessage(settings) : nullptr;
}

bool ReopenMessage(MessageWindow& window, const MessageSettings& settings) {
    return lpGame && window.Open(*lpGame, settings);
}

void RemoveStageMessage(const MessageWindow* window) {
    if (lpGame) lpGame->RemoveMessage(window);
}

int ItemMessageChained() {
    return lpGame ? lpGame->ItemMessageChained() : 0;
}

void ChainItemMessages() {
    if (lpGame) lpGame->ChainItemMessages();
}

// The pause wait is set before the pause thread runs, and post is passed through to it.
void WaitInPauseThread(std::int32_t kind, std::int32_t waitButton, std::int32_t frames,
                       std::int32_t chained, int post) {
    if (!lpGame) return;
    lpGame->PauseWait().Set(kind, waitButton, frames, chained);
    RunPauseThread(*lpGame, post);
}
