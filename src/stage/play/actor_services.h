// What characters, items and flows call across the flow and stage code: the command context
// of the game scene, conditions, the arranges of flows and items, item commands, messages,
// drawing and the sound of a command. Those with a placeholder marker have the smallest
// honest behaviour until the work named by their tag replaces them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/checked_list.h"
#include "base/checked_vector.h"
#include "data/flows/command_record.h"
#include "data/flows/flow_records.h"
#include "data/palette/chara_record.h"
#include "flow/step_result.h"
#include "stage/actors/game_object.h"
#include "stage/play/game_scene.h"
#include "stage/presentation/effect_instance.h"
#include "stage/presentation/picture_object.h"

class cActorBase;
class cCommandInstance;
class cEdShot;
class cHeroActor;
class cInput;
class cProjectile;
class FlowInstance;
class MessageWindow;
struct DDSURFACEDATA;
struct MessageSettings;
struct SpawnInfo;

// The command context of the game scene: the actor, flow and command whose commands run now
// (null: none). Nothing is kept while no game scene exists. Inline, as are the guard's steps:
// every actor sets it several times a tick.
inline void SetCommandContext(cActorBase* actor, FlowInstance* flow, cCommandInstance* cmd) {
    if (lpGame) lpGame->SetCommandContext(actor, flow, cmd);
}

// The flow whose commands run now; null between passes or without a game scene.
inline FlowInstance* CurrentFlow() {
    return lpGame ? lpGame->CurrentFlow() : nullptr;
}
// The flow, or the command, whose turn it is now (nothing without a game scene).
inline void SetCurrentFlow(FlowInstance* flow) {
    if (lpGame) lpGame->SetCurrentFlow(flow);
}
inline void SetCurrentCommand(cCommandInstance* cmd) {
    if (lpGame) lpGame->SetCurrentCommand(cmd);
}

// Keeps the command context aside while a pass runs and puts it back when the pass ends, by
// whichever way: a pass may run inside another one (the death flows of an actor that a
// command killed, a flow started at once), and the outer pass must find its own context
// again. At the top level the context kept is the empty one.
class CommandContextGuard {
public:
    CommandContextGuard() {
        m_pOuterGuard = s_pInnermost;
        s_pInnermost = this;
        if (!lpGame) return;
        m_pActor = lpGame->CurrentActor();
        m_pFlow = lpGame->CurrentFlow();
        m_pCmd = lpGame->CurrentCommand();
        m_bCodeKill = lpGame->CodeKill();
    }
    ~CommandContextGuard() {
        s_pInnermost = m_pOuterGuard;
        SetCommandContext(m_pActor, m_pFlow, m_pCmd);
        // Only inside another pass: at the top level each pass starts its own notice afresh.
        if (lpGame && m_pActor && m_bCodeKill) lpGame->NoteCodeKill();
    }
    CommandContextGuard(const CommandContextGuard&) = delete;
    CommandContextGuard& operator=(const CommandContextGuard&) = delete;

    cCommandInstance* OuterCommand() const { return m_pCmd; }

private:
    friend void DropActorFromCommandContexts(const cActorBase* actor);
    // The innermost live guard (game thread only).
    static inline CommandContextGuard* s_pInnermost = nullptr;
    // The guard this one was made inside of: the live guards form a stack.
    CommandContextGuard* m_pOuterGuard = nullptr;
    cActorBase* m_pActor = nullptr;
    FlowInstance* m_pFlow = nullptr;
    cCommandInstance* m_pCmd = nullptr;
    // A code kill the outer pass had noticed survives the inner pass, which starts afresh.
    std::int32_t m_bCodeKill = 0;
};

// The command context of a flow pass that most often needs none: the context is set and kept
// aside (CommandContextGuard) only when a flow first needs it (Enter). A pass that never
// entered leaves the context as it found it, but for the pass's own code-kill notice, which
// starts afresh at the top level: a notice left from before is gone then.
class LazyCommandContext {
public:
    LazyCommandContext() = default;
    ~LazyCommandContext() {
        if (!m_guard && lpGame && !lpGame->CurrentActor()) lpGame->ClearCodeKill();
    }
    LazyCommandContext(const LazyCommandContext&) = delete;
    LazyCommandContext& operator=(const LazyCommandContext&) = delete;

    // The pass's own context from now on: the actor, no flow, no command, no code kill.
    void Enter(cActorBase* actor) {
        if (m_guard) return;
        m_guard.emplace();
        SetCommandContext(actor, nullptr, nullptr);
        if (lpGame) lpGame->ClearCodeKill();
    }

private:
    std::optional<CommandContextGuard> m_guard;
};

// An actor that goes while passes are kept aside: every kept context that names it is
// emptied, so that no pass gets a context back that points at a freed actor or its flows.
void DropActorFromCommandContexts(const cActorBase* actor);

// The arranges waiting in the flow (null: none) change the command that starts, in the
// order they were made (flow/arrange.cpp).
void ApplyFlowArranges(cEdCommand& cmd, cActorBase& actor, FlowInstance* flow);

// Whether a condition list holds (mode 0 all, 1 one or more, any other mode never) with
// `subject` as the actor the conditions ask about (null: no hero yet); TestConditionList.
int ConditionListHolds(const CheckedVector<cEdCondition>& conditions, int mode,
                       cActorBase* subject);

// Whether the key condition holds for the input in the present frame (TestKeyCondition,
// flow/key_conditions.h): 1 or 0; 0 without an input or a condition.
int KeyConditionHolds(cActorBase& actor, cInput* input, const cEdKeyCondition* cond);

// One item command on the hero: 0 go on, 1 the stage was cleared, 2 (from an item get in
// the list) the hero's HP is gone (flow/item_commands.h).
int RunItemCommand(cHeroActor& hero, cEdCommand& cmd);

// The hero's pending arranges change the item command, in order (flow/arrange.cpp).
void ApplyItemArranges(cHeroActor& hero, cEdCommand& cmd);

// A flow change an item queued on the hero, run now (CmdFlowChange, deferred).
void RunFlowChange(cHeroActor& hero, cEdCommand& cmd);

// The flow changes items queued on the first hero while its flows ran, once the outermost
// flow pass of it has ended; nothing for another actor or while a pass of it runs.
void RunQueuedFlowChanges(cActorBase& actor);

// An item's notice over the hero: icon `message` of the item's graphic (a, b) rising for
// 30 frames.
void OpenItemMessage(cHeroActor& hero, int message, std::int16_t a, std::int16_t b);

// The sound effect of a command (its record's sound number; 0 plays nothing).
void PlayCommandSound(const cActorBase& actor, const cCommandInstance& cmd);

// --- The running stage. ---
// Whether a game scene exists: without one the services below do nothing and give nothing.
bool StageRunning();

// --- The code kill. ---
// A command brought another actor to its end (0 HP, vanished): the play frame looks for the
// dead after the running pass.
void NoteCodeKill();

// --- Stage variables and the time limit. ---
// The stage variable `index`, through the checked access (a bad index is reported); null
// without a game scene.
std::int32_t* StageVariable(int index);
// How many stage variables there are; 0 without a game scene.
int StageVariableCount();
// The seconds left of the time limit; null without a game scene.
std::int32_t* StageTimeLeft();
// Whether the running stage has no time limit (false without a game scene).
bool StageHasNoTimeLimit();

// --- The scroll axes. ---
enum ScrollAxisId : int {
    kScrollAxisX = 0,
    kScrollAxisY = 1,
};
// Where the view stands on the axis in map dots, and the stage's margin on it in blocks; 0
// without a game scene.
double ViewPosition(ScrollAxisId axis);
std::int32_t StageMargin(ScrollAxisId axis);
// The automatic scroll of the axis off (on = 0) or on at `speed` (nothing without a game
// scene).
void SetAutoScroll(ScrollAxisId axis, std::int32_t on, std::int32_t speed);

// --- The hero's sight. ---
// The sight mask made again after a player's actor's sight changed.
void RebuildSightMask();

// --- The group lists. ---
// How many actor groups and shot groups have a list; 0 without a game scene.
int ActorGroupCount();
int ShotGroupCount();
// The list of actor group `group`, through the checked access: a group of no list (a damaged
// file) is reported there. A game scene must exist.
CheckedList<cActorBase*>& ActorGroupList(int group);
// Destroys the present projectiles of shot group `group` (only those on screen unless
// `everywhere`): each leaves its group list and the projectile list, through the scene's one
// way of removing a projectile. Nothing without a game scene.
void DestroyGroupShots(int group, int everywhere);

// --- Projectiles and summons. ---
// The projectile list of the running stage; null without a game scene.
ObjectList<cProjectile>* StageProjectiles();
// A projectile of command type `type` (shot or sword) fired by `actor`, made in `list` with
// the next shot serial and put on its shot group list. A failed allocation, or no room left
// in the live objects' budget, runs the memory-error path and gives false. Nothing (true)
// without a game scene.
bool LaunchProjectile(ObjectList<cProjectile>& list, cActorBase& actor, int type,
                      const cEdShot& shot, const SpawnInfo& spawn);
// A sword of `actor` in the running stage's projectiles (LaunchProjectile).
void LaunchSword(cActorBase& actor, const cEdShot& shot, const SpawnInfo& spawn);
// A toggling block summon forgets the cells it toggled, so that each toggles once per firing.
void ForgetSummonedBlocks();

// --- How the stage ends. ---
// The result a command decided for this frame (nothing without a game scene).
void SetStageResult(StepResult result);
// Where a clear leads: the next stage number and the file base of a stage named by path.
void SetNextStage(std::int32_t stage, const std::string& base);

// --- Presentation. ---
// True while the stage cannot show anything: no game scene, or the window is closing.
bool StageClosing();
// The screen effect and the screen colour start (nothing without a game scene).
void StartScreenEffect(int number, int mode, int repeat);
void StartScreenColor(const std::int32_t* params, int count);
// The animation effects: all of them go, or one more at the end.
void ClearStageEffects();
void AddStageEffect(const EffectInstance& effect);

// --- Pictures. ---
void ClearStagePictures();
// Where a new picture goes: by ID (byId), in the place of the first picture managed by `id`,
// which is taken away; otherwise, or when there is none, at the end of the list.
CheckedList<PictureObject>::iterator TakePicturePlace(std::int32_t byId, std::int32_t id);
// A picture put before `before` with its surface loaded from `file` (see
// cGameScene::InsertPicture); its surface, or null when the image cannot be loaded.
DDSURFACEDATA* InsertStagePicture(CheckedList<PictureObject>::iterator before, const char* file,
                                  int ddMemory, CheckedList<PictureObject>::iterator* picture);
// Takes away exactly this picture, unless its time ended it meanwhile.
void EraseStagePicture(const PictureObject* picture);

// --- Message windows. ---
// The first window managed by `id`, or null.
MessageWindow* FindMessageById(std::int32_t id);
// A window opened at the end of the list; null when it could not be made.
MessageWindow* AddStageMessage(const MessageSettings& settings);
// The window opened again with new settings; false when its surface could not be made.
bool ReopenMessage(MessageWindow& window, const MessageSettings& settings);
// Takes away exactly this window when it is still on the list.
void RemoveStageMessage(const MessageWindow* window);
// Whether a message of an item's command list continues the one before it, and from now on
// it does (an item's list starts afresh on the hero).
int ItemMessageChained();
void ChainItemMessages();

// --- Waits. ---
// The game waits in the pause thread: for the progress key (waitButton) or for `frames`
// frames, as WaitControl::Set takes them; `post` as RunPauseThread takes it.
void WaitInPauseThread(std::int32_t kind, std::int32_t waitButton, std::int32_t frames,
                       std::int32_t chained, int post);
