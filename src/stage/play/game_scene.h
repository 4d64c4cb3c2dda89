// The game-play scene (scene 4): the scene in which a stage is played. Its states run the
// stage start caption, the play frames, the pause menu, the result screen, the continue menu
// and the game-over screen; it owns everything of the running stage that is not an actor.
//
// The work that is not built yet (the stage's images, hits, items, projectiles, replays,
// rankings, fonts, the menu cursor) carries a placeholder marker with its tag where it is
// called, and is replaced where it is built; scripts/placeholders lists the markers.
#pragma once

#include <array>

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/checked_list.h"
#include "base/checked_vector.h"
#include "flow/step_result.h"
#include "gfx/surfaces/surface.h"
#include "scene/scene.h"
#include "stage/actors/game_object.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/wait_control.h"
#include "stage/presentation/effect_instance.h"
#include "stage/presentation/effect_instances.h"
#include "stage/presentation/message_window.h"
#include "stage/presentation/picture_object.h"
#include "stage/presentation/screen_color.h"
#include "stage/projectiles/projectile.h"
#include "stage/projectiles/shot_bounds.h"
#include "stage/projectiles/shot_draw_order.h"
#include "stage/projectiles/shot_presence.h"

class GameProgress;
class cActorBase;
class cBlock;
class cCharaActor;
class cCommandInstance;
class cEdBlock;
class cEdChara;
class cEdItem;
class cEdShot;
class cHeroActor;
class cItemObject;
class FlowInstance;

// Virtual keys read directly during play.
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F3 = 0x72;

// Actor and projectile groups, each with its list in the scene.
inline constexpr int kActorGroupCount = 8;

// The group list of an actor's group. A group outside 0..7 (a damaged file) shares list 0, so
// that adding an actor to its list and taking it out agree.
inline int GroupListIndex(int group) {
    return group >= 0 && group < kActorGroupCount ? group : 0;
}

// Game-scene states.
enum GameState : int {
    GAMESTATE_FADEIN = 0,
    GAMESTATE_STAGESTART = 1,
    GAMESTATE_PLAY = 2,
    GAMESTATE_PAUSE = 3,
    GAMESTATE_RESULT = 4,
    GAMESTATE_CONTINUE = 5,
    GAMESTATE_GAMEOVER = 6,
    GAMESTATE_LEAVE = 7,
};

// How cGameScene::Draw paints the play screen. Flags combine with |.
enum DrawFlags : std::uint32_t {
    kDrawKeepStage = 1,  // without it the pause state hides the stage
    kDrawFrozen = 2,     // animations and timers stand still (pause, waits)
    kDrawSound = 4,      // the time warning may sound (the play frame, where its counter moves)
    kDrawHelpText = 8,   // the line of help text
    kDrawStandard = kDrawKeepStage | kDrawHelpText,
};

constexpr DrawFlags operator|(DrawFlags a, DrawFlags b) {
    return static_cast<DrawFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// A start caption stays this many frames; play starts in the frame after.
inline constexpr int kCaptionFrames = 80;
// The result screen can be left from this counter value on.
inline constexpr int kResultMinFrames = 200;

// Where the menus and the ranking table of the scene stand: x, y and two words that stay 0.
struct ScenePoint {
    std::int32_t x;
    std::int32_t y;
    std::int32_t nReserved1;
    std::int32_t nReserved2;
};
extern ScenePoint PauseMenuPos;
extern ScenePoint ContinueMenuPos;
extern ScenePoint RankingTablePos;
// Where they stand at program start.
inline constexpr ScenePoint kPauseMenuStart{320, 272, 0, 0};
inline constexpr ScenePoint kContinueMenuStart{320, 272, 0, 0};
inline constexpr ScenePoint kRankingTableStart{184, 64, 0, 0};

class cGameScene : public cSceneStates<cGameScene, 8> {
public:
    cGameScene();
    ~cGameScene() override;

    void Run() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;

    void StageStart();
    void PlayFrame();
    void PauseMenu();
    void ResultScreen();
    void ContinueMenu();
    void WaitButton();

    // 1 when the pause key is down: system sound 4, and the state and step are kept to
    // return to. The caller goes to the pause menu.
    int CheckPauseKey();
    // 1 when play may go on, 0 when no life is left. A direct play and unlimited lives
    // never use one up.
    int UseLife(GameProgress& progress);
    // The new-play reset when the scene is entered from another scene.
    void ResetPlay();
    // The play screen, in its fixed order of layers, drawn as the flags say. The default is
    // that of the states that neither pause nor play.
    void Draw(DrawFlags flags = kDrawStandard);

    // --- Stage set-up (stage_setup.cpp). ---
    // Builds the running stage from the loaded one for a new attempt. restart: the working
    // copy's settings are brought back to the loaded stage (every attempt but the first
    // entry from another scene); fresh: the scene is entered or a replay restarts (only the
    // music request depends on it).
    void SetStage(int restart, int fresh);
    // Whether the last SetStage ended early on a failed allocation (the program closes).
    bool SetStageFailed() const { return m_bSetStageFailed != 0; }

    // --- The play frame (play_frame.cpp). ---
    // Which objects take part in this tick: the hero always; characters and items by their
    // appearance conditions; characters also by the view and their activation group.
    void UpdatePresence();
    // The parts of the presence pass: the hero's; the characters' presence and view with the
    // group flags they raise; whether one character runs (once every flag is raised); the
    // items' and projectiles' presence.
    void MarkPresentHero();
    void MarkPresentCharas(const ViewPlace& view);
    void ClearGroupFlags();
    void MarkPresentChara(cCharaActor& chara, const ViewPlace& view);
    // Whether the character runs in this tick (its m_bRunning, once every flag is raised);
    // GatherRunning adds one that runs to the running characters.
    bool MarkRunning(cCharaActor& chara, const ViewPlace& view);
    void GatherRunning(cCharaActor& chara);
    // One character's part of the tick's presence pass after its presence: whether it runs
    // (returned; the caller gathers it), its life counter's gathering (when lives count) and
    // its bookkeeping of the tick.
    bool KeepTickBooks(cCharaActor& chara, bool countsLife, const ViewPlace& view);
    // The bookkeeping's counters and flags, the saved box aside: the life counter's gathering,
    // the immunity countdowns and the contact flags.
    void KeepTickCounters(cCharaActor& chara, bool countsLife);
    // The characters' part of a tick's presence pass with their life counters' gathering and
    // their bookkeeping (KeepTickBooks): one walk that takes each character's presence and
    // then its books, unless some character's presence may read what the books of another
    // write (then the general order, every presence first, in two walks). The two agree
    // whenever one walk is taken.
    void KeepCharaBooks(bool countsLife);
    void KeepCharaBooksInTwoWalks(bool countsLife);
    // A character of this record is made for the stage: whether its presence test may read
    // what the bookkeeping of another writes (PresenceAsksOthers) is noted for the stage.
    void NotePresenceOf(const cEdChara& record);
    // What was noted for the stage so far (tests set it to compare the two walks).
    bool& PresenceAsksOthersNoted() { return m_bPresenceAsksOthers; }
    // Empties the running characters before a presence pass gathers them anew.
    void ClearRunning();
    // The characters that run in this tick, in list order, as the presence pass found them:
    // only they can take a turn in the character passes, which so skip the many that stand
    // idle off screen without looking at each.
    struct RunningChara {
        // Left unset: the presence pass makes room for a whole crowd each tick and writes
        // every entry it keeps, so the room need not be zeroed first.
        RunningChara() {}
        RunningChara(ObjectId anId, cCharaActor* aChara) : id(anId), chara(aChara) {}
        ObjectId id;
        cCharaActor* chara;
        bool operator==(const RunningChara&) const = default;
    };
    // What the last presence pass gathered: the running characters, those whose life counts
    // down, and whether each running one is still where it was gathered (tests compare the
    // walks by these).
    const std::vector<RunningChara>& RunningCharas() const { return m_vecRunning; }
    const std::vector<ObjectId>& LifeIds() const { return m_vecLifeIds; }
    bool RunningStampKnown() const { return m_bRunningStampKnown; }
    // Marks the items; notes the shots' marks, which the projectiles' pass writes
    // (shot_presence.h), unless the general path is asked for.
    void MarkPresentItemsAndShots();
    // Writes the shots' marks the last presence pass noted, if they are still to be written:
    // everything that reads a shot's flags before the projectiles' pass asks for it first.
    void SettleShotPresence() {
        if (m_ShotPresence.pending) SettlePendingShotPresence();
    }
    // Tests: the presence pass writes the shots' marks itself, in a walk of its own.
    void UseGeneralShotPresence(bool on) { m_bGeneralShotPresence = on; }
    // Tests: every Z pass of the draw walks every shot to pick out its own.
    void UseGeneralShotDraw(bool on) { m_bGeneralShotDraw = on; }
    // Whether the object's appearance conditions hold (with the latch of conditions that
    // stay true once true). A character is the subject of its own conditions; an item's
    // subject is the first hero.
    int TestCharaAppearance(cCharaActor& chara);
    int TestItemAppearance(cItemObject& item);
    // The time limit: on every 60th call the time moves by delta seconds; 1 when it ran out
    // in this call.
    int UpdateTimeLimit(int delta);
    // The frames and the play time in hundredths of a 60-frame second.
    void UpdatePlayTime();
    // A character's death: go on, the stage ended (state 4), or the hero was lost.
    StepResult HandleCharaDeath(cCharaActor& chara);
    // Gives the item to the hero: go on, the stage cleared, or the hero's HP gone.
    StepResult GiveItem(cItemObject* item, cHeroActor& hero);
    // Takes the character out of the stage: every actor and projectile that points at it
    // lets go, it leaves its target's list and its group list, and it is destroyed.
    void RemoveChara(cCharaActor& chara);
    // The actor joins the list of its group, at the front or the back, and keeps its place
    // there; LeaveGroupList takes it out by that place (an actor put into a list by other means
    // is looked for in every list).
    void JoinGroupList(cActorBase& actor, bool front);
    void LeaveGroupList(cActorBase& actor);
    // The common death step: the hero lost at once for the player's actor; otherwise the
    // actor dies (unless it already is dying) and the stage may end with it.
    StepResult KillActor(cActorBase& actor);
    // The dead that code left behind: the hero (1 when lost), then each character.
    int SweepDeadActors();
    // The hits of a tick: shots against actors (in the ticks that test them), body contact
    // between groups, shots against shots. 0 play goes on; 1 a death ended the stage; 2 the
    // hero died.
    int ResolveHits();
    // The hero takes the items it touches: 0, or an item's result (1 the stage cleared, 2
    // the hero's HP is gone), which ends the walk.
    int PickUpItems(cHeroActor& hero);
    // The hero is lost: 1 when a death flow ended the stage (state 4).
    int LoseHero();

    // --- The hero on the blocks it stands on (hero_block_steps.cpp). ---
    // A new touch of a solid block starts its effect (a jump pad, no jumping, a speed
    // change, a conveyor); a running speed or conveyor effect acts in each of the b ticks of
    // a frame. Nothing while the hero flies. Always 0.
    int ApplyBlockTouch(cHeroActor& hero);
    // A solid block that holds an item gives it on landing and again every second while the
    // hero stays; leaving the ground or stepping onto another block ends the wait. 0, or the
    // non-zero result of GiveItem (1 the stage cleared, 2 the hero's HP is gone).
    int TakeBlockItem(cHeroActor& hero);

    // --- Projectiles (projectile_pass.cpp). ---
    // A projectile just made in m_listProjectile joins the shot list of its group (list 0,
    // reported, for a group outside the lists).
    void AddProjectile(cProjectile& shot);
    // Takes a projectile out of its shot list and destroys it; false when no projectile has
    // that id. Safe during a walk that goes by ids.
    bool RemoveProjectile(ObjectId id);
    // The projectiles' tick: update, gravity, motion, the area test in tick 1, the block
    // test; the projectiles that end are removed.
    void RunProjectiles();
    // The projectiles on screen of the Z pass (-1: all).
    void DrawProjectiles(int pass, int frozen);
    // Every projectile goes, with the stage's actors about to go too.
    void ReleaseAllProjectiles();

    // --- Drawing (play_draw.cpp). ---
    // The hero: dying, its death animation, and at its end the hero-down decision; living,
    // the hero and its gauges.
    void DrawHero(int frozen);
    // A character; 1 when it was dying and its death animation has ended.
    int DrawChara(cCharaActor& chara, int frozen);
    // DrawChara with the view's place asked once for the whole walk.
    int DrawChara(cCharaActor& chara, int frozen, const ViewPlace& view);
    // The end of the hero's death animation: a retry, the continue menu or game over.
    void HeroDown();

    // The items of a Z pass (all of them in the single pass) in one sprite batch.
    void DrawItems(int pass, bool layered, int frozen);
    // The line of help text at the bottom: for a direct play, or when the editor started
    // the player.
    void DrawHelpText(DDSURFACEDATA* target);
    // The screen colour's tint over everything drawn; frozen keeps it where it is.
    void DrawScreenColor(int frozen);

    // --- Pictures and the screen effect (pictures.cpp, screen_effect_draw.cpp). ---
    // The pictures of a layer; one whose time is over goes with its surface.
    void DrawPictures(DDSURFACEDATA* target, int layer, int frozen);
    // Adds a picture whose surface is loaded from `file`; false (and nothing added) when
    // the image cannot be loaded.
    bool AddPicture(const PictureObject& picture, const char* file);
    // Puts a blank picture before `before` with its own surface loaded from `file` (placed
    // by ddMemory as DDCreateSurfaceFromFile takes it) at the same position of the surface
    // lists, and gives the new picture's place in `picture`. The surface, or null (and
    // nothing added) when the image cannot be loaded.
    DDSURFACEDATA* InsertPicture(CheckedList<PictureObject>::iterator before, const char* file,
                                 int ddMemory, CheckedList<PictureObject>::iterator* picture);
    // Removes the picture at `it` with exactly its own surface; the next picture.
    CheckedList<PictureObject>::iterator ErasePicture(CheckedList<PictureObject>::iterator it);
    // Every picture and its surface.
    void ClearPictures();
    // Each lost picture surface loaded again; false when one cannot be.
    bool RestorePictures();
    // The running screen effect transforms the finished frame; frozen shows it without
    // advancing. At its end the slot empties and drawing goes back to the back buffer.
    void RunScreenEffect(int frozen);

    // --- Message windows (message_windows.cpp). ---
    // Every window updates and draws; one that reports its end goes.
    void DrawMessages(DDSURFACEDATA* target, int frozen);
    // A window built and opened at the end of the list; null when its surface could not
    // be made (then nothing was added).
    MessageWindow* AddMessage(const MessageSettings& settings);
    // Removes the window at `it` with its own surface; the next window.
    CheckedList<MessageWindow>::iterator EraseMessage(CheckedList<MessageWindow>::iterator it);
    // Removes exactly this window (with its surface) when it is still on the list.
    bool RemoveMessage(const MessageWindow* window);
    // Every window and every window surface.
    void ClearMessages();
    // Each lost window surface restored; the windows draw their texts again.
    bool RestoreMessages();

    // --- The stage's layers (stage_layers.cpp). ---
    // The auto positions of the backgrounds that scroll by themselves move by their speeds.
    void ScrollBackgrounds();
    // The shown backgrounds of a layer in list order; layer 0 starts with the darkness
    // colour when none of them shows.
    void DrawBackgrounds(DDSURFACEDATA* target, int layer);
    // The blocks of a draw layer in view.
    void DrawBlocks(DDSURFACEDATA* target, int layer);

    // --- The status bar and the time limit (status_bar.cpp). ---
    void DrawStatusBar(DDSURFACEDATA* target);
    // With sound, the warning sound at each second of the warning range.
    void DrawTimeLimit(DDSURFACEDATA* target, int sound);

    // --- The stage's images (stage_resources.cpp). ---
    // The own bitmaps (four surfaces per record from 1), sword images (four per record) and
    // effect images (two per record from 1); a file that cannot be loaded leaves its
    // surface empty and a line in the error log.
    void LoadCharaBitmaps();
    void LoadSwordImages();
    void LoadEffectImages();
    void ReleaseStageImages();
    // The shot sheet and its mirror laid out in 32 x 32 cells (standard surfaces 63, 64).
    void BuildShotCellSheets();
    // Each lost surface of the stage's images loaded again; false when one cannot be.
    bool RestoreStageImages();

    // --- Placement and run-time spawning (placement.cpp). ---
    // Every copy of a placed character record on stage block (column, row); copies outside
    // the stage are not made and take no serial. kInstallFailed when a copy's flows could
    // not be installed (a failed allocation) or the live objects' budget has no room for
    // it, else 0.
    int PlaceChara(ObjectList<cCharaActor>& list, int column, int row, std::int32_t& serial,
                   const cEdChara& record, const cItemObject* item);
    // An item placement on stage block (column, row), when inside the stage. kUnrollFailed
    // when its commands could not be written out or the budget has no room for it, else 0.
    int PlaceItem(ObjectList<cItemObject>& list, int column, int row, std::int32_t& serial,
                  const cEdItem& record);
    // Summons at map dots (x, y). A failed allocation, or no room left in the live objects'
    // budget, runs the memory-error path (the box and the close) and gives false: nothing
    // more is to be summoned.
    bool SpawnChara(ObjectList<cCharaActor>& list, double x, double y, int group, int facing,
                    const cEdShot& params, const cEdChara& record, std::int32_t& serial);
    bool SpawnItem(ObjectList<cItemObject>& list, double x, double y, const cEdShot& params,
                   const cEdItem& record, std::int32_t& serial);
    void SpawnBlock(double x, double y, const cEdShot& params, const cEdBlock& record);
    // 1 when the block just put into the cell must be taken back: it covers a hero or a
    // character and the summon refuses that. Crush deaths of the covered actors are
    // suspended either way.
    int CheckBlockOverlap(int index, int column, int row, const cEdShot& params);

    // --- The command context: whose flow and command run now (null: none). Flows reach it
    // through the stage's services (actor_services.h). ---
    cActorBase* CurrentActor() const { return m_pCurActor; }
    FlowInstance* CurrentFlow() const { return m_pCurFlow; }
    cCommandInstance* CurrentCommand() const { return m_pCurCmd; }
    void SetCommandContext(cActorBase* actor, FlowInstance* flow, cCommandInstance* cmd) {
        m_pCurActor = actor;
        m_pCurFlow = flow;
        m_pCurCmd = cmd;
    }
    void SetCurrentFlow(FlowInstance* flow) { m_pCurFlow = flow; }
    void SetCurrentCommand(cCommandInstance* cmd) { m_pCurCmd = cmd; }

    // --- The code kill: a command ended another actor, and the play frame sweeps the dead
    // after the running pass. ---
    int CodeKill() const { return m_bCodeKill; }
    void NoteCodeKill() { m_bCodeKill = 1; }
    void ClearCodeKill() { m_bCodeKill = 0; }

    // --- An item's command list: whether its next message continues the one before. ---
    int ItemMessageChained() const { return m_nItemMessageArg; }
    void ChainItemMessages() { m_nItemMessageArg = 1; }
    void StartItemMessages() { m_nItemMessageArg = 0; }

    // --- The cells a toggling block summon has toggled in this firing. ---
    const CheckedVector<std::int32_t>& SummonedBlocks() const { return m_vecSummonedBlock; }
    void ForgetSummonedBlocks() {
        m_vecSummonedBlock.Clear();
        m_setSummonedBlock.clear();
    }

    // --- How the stage ends: the result a command or a death decided in this frame (1 the
    // stage ended, 2 the hero was lost), and where a clear leads (the next stage number, and
    // the file base of a stage named by path). ---
    std::int32_t StageResult() const { return m_nStageResult; }
    void SetStageResult(std::int32_t result) { m_nStageResult = result; }
    std::int32_t NextStage() const { return m_nNextStage; }
    const std::string& NextStageBase() const { return m_strNextStageBase; }
    void SetNextStage(std::int32_t stage) { m_nNextStage = stage; }
    void SetNextStageBase(const std::string& base) { m_strNextStageBase = base; }

    // --- The stage variables (255 of them) and the stage's time: the seconds left (flows
    // change them in place through the services), whether the stage has no limit, and the
    // frames and hundredths of a second played. ---
    CheckedVector<std::int32_t>& StageVars() { return m_vecStageVar; }
    const CheckedVector<std::int32_t>& StageVars() const { return m_vecStageVar; }
    std::int32_t TimeLeft() const { return m_nTime; }
    void SetTimeLeft(std::int32_t seconds) { m_nTime = seconds; }
    std::int32_t& TimeLeftSlot() { return m_nTime; }
    std::int32_t NoTimeLimit() const { return m_bNoTimeLimit; }
    void SetNoTimeLimit(std::int32_t none) { m_bNoTimeLimit = none; }
    std::int32_t PlayFrames() const { return m_nPlayFrames; }
    void SetPlayFrames(std::int32_t frames) { m_nPlayFrames = frames; }
    std::int32_t PlayTime() const { return m_nPlayTime; }
    void SetPlayTime(std::int32_t hundredths) { m_nPlayTime = hundredths; }

    // --- The two scroll axes: where the view stands and how it follows. ---
    ScrollAxis& ScrollX() { return m_ScrollX; }
    const ScrollAxis& ScrollX() const { return m_ScrollX; }
    ScrollAxis& ScrollY() { return m_ScrollY; }
    const ScrollAxis& ScrollY() const { return m_ScrollY; }

    // --- The projectiles on the stage, and the lists by group: one per actor group 0..7 and
    // one per projectile group. ---
    ObjectList<cProjectile>& Projectiles() { return m_listProjectile; }
    const ObjectList<cProjectile>& Projectiles() const { return m_listProjectile; }
    CheckedVector<CheckedList<cActorBase*>>& GroupLists() { return m_vecGroupList; }
    const CheckedVector<CheckedList<cActorBase*>>& GroupLists() const { return m_vecGroupList; }
    CheckedVector<CheckedList<cProjectile*>>& ShotGroupLists() { return m_vecShotGroupList; }
    // The shots of shot list `list` that break on the shots of other lists.
    std::size_t& BreakingShots(int list) { return m_aBreakingShots[static_cast<std::size_t>(list)]; }
    // The most rows (actors of the first group of a pair) for which the contact pass asks
    // each partner's box itself instead of building a grid of them. Either way meets the same
    // pairs in the same order; tests compare the two.
    std::size_t& DirectContactRows() { return m_nDirectContactRows; }
    const CheckedVector<CheckedList<cProjectile*>>& ShotGroupLists() const {
        return m_vecShotGroupList;
    }

    // --- The stage's image surfaces (own bitmaps, sword images, effect images) and the
    // definitions that rebuild them. ---
    SurfaceVector& OwnBitmaps() { return m_vecOwnBitmap; }
    const SurfaceDefVector& OwnBitmapDefs() const { return m_vecOwnBitmapDef; }
    SurfaceVector& SwordImages() { return m_vecSwordImage; }
    SurfaceVector& EffectImages() { return m_vecEffectImage; }

    // --- The message windows, the animation effects and the pictures on the stage; a text
    // window and a picture own a surface and its definition on the lists that go with them. ---
    CheckedList<MessageWindow>& Messages() { return m_listMessage; }
    const CheckedList<MessageWindow>& Messages() const { return m_listMessage; }
    SurfaceList& MessageSurfaces() { return m_listMsgSurface; }
    const SurfaceList& MessageSurfaces() const { return m_listMsgSurface; }
    SurfaceDefList& MessageDefs() { return m_listMsgDef; }
    const SurfaceDefList& MessageDefs() const { return m_listMsgDef; }
    CheckedList<EffectInstance>& Effects() { return m_listEffect; }
    const CheckedList<EffectInstance>& Effects() const { return m_listEffect; }
    CheckedList<PictureObject>& Pictures() { return m_listPicture; }
    const CheckedList<PictureObject>& Pictures() const { return m_listPicture; }
    SurfaceList& PictureSurfaces() { return m_listPicSurface; }
    const SurfaceList& PictureSurfaces() const { return m_listPicSurface; }
    SurfaceDefList& PictureDefs() { return m_listPicDef; }
    const SurfaceDefList& PictureDefs() const { return m_listPicDef; }

    // --- The one screen effect and the screen colour's tint. ---
    ScreenEffectInstance& ScreenEffect() { return m_ScreenEffect; }
    const ScreenEffectInstance& ScreenEffect() const { return m_ScreenEffect; }
    ScreenColor& ScreenTint() { return m_ScreenColor; }
    const ScreenColor& ScreenTint() const { return m_ScreenColor; }

    // --- What the pause thread's wait ends on, and the window's request to close: the
    // window thread writes it while the pause thread runs. ---
    WaitControl& PauseWait() { return m_WaitControl; }
    const WaitControl& PauseWait() const { return m_WaitControl; }
    std::int32_t CloseRequest() const { return m_bCloseRequest; }
    void SetCloseRequest(std::int32_t request) { m_bCloseRequest = request; }

    // --- The counters of play: the tick within the frame (1..b) and all ticks, the table of
    // the ticks that test shot hits, the frames of the stage and of its start caption. ---
    std::int32_t Tick() const { return m_nTick; }
    void SetTick(std::int32_t tick) { m_nTick = tick; }
    std::int32_t TickTotal() const { return m_nTickTotal; }
    void SetTickTotal(std::int32_t ticks) { m_nTickTotal = ticks; }
    CheckedVector<std::int32_t>& HitTicks() { return m_vecHitTicks; }
    const CheckedVector<std::int32_t>& HitTicks() const { return m_vecHitTicks; }
    std::int32_t Frame() const { return m_nFrame; }
    void SetFrame(std::int32_t frame) { m_nFrame = frame; }
    std::int32_t CaptionFrames() const { return m_nCaptionFrames; }
    void SetCaptionFrames(std::int32_t frames) { m_nCaptionFrames = frames; }
    // The next serials of characters, items and projectiles: the placement and summon
    // functions hand one out and count on in the counter they are given.
    std::int32_t& CharaSerial() { return m_nCharaSerial; }
    std::int32_t& ItemSerial() { return m_nItemSerial; }
    std::int32_t& ShotSerial() { return m_nShotSerial; }
    // Whether characters, block characters and items outside the stage's areas go.
    std::int32_t RemoveOutsideChara() const { return m_bRemoveOutsideChara; }
    std::int32_t RemoveOutsideBlockChara() const { return m_bRemoveOutsideBlockChara; }
    std::int32_t RemoveOutsideItem() const { return m_bRemoveOutsideItem; }

    // --- The state and step the pause menu returns to. ---
    std::int32_t SavedState() const { return m_nSavedState; }
    void SetSavedState(std::int32_t state) { m_nSavedState = state; }
    std::int32_t SavedStep() const { return m_nSavedStep; }
    void SetSavedStep(std::int32_t step) { m_nSavedStep = step; }

    // --- The attempt: its players, its random seed, whether held buttons count as not yet
    // pressed, the 60 group flags and the status bar's mode. ---
    std::int32_t Players() const { return m_nPlayers; }
    std::uint32_t Seed() const { return m_nSeed; }
    std::int32_t HoldButtons() const { return m_bHoldButtons; }
    void SetHoldButtons(std::int32_t hold) { m_bHoldButtons = hold; }
    CheckedVector<std::uint8_t>& GroupFlags() { return m_vecGroupFlag; }
    const CheckedVector<std::uint8_t>& GroupFlags() const { return m_vecGroupFlag; }
    std::int32_t HudMode() const { return m_nHudMode; }

    // --- The stage's ranking: the place in each table (-1: none) and the value entered,
    // whether any place was reached, whether the entry is done, and the name entered. ---
    CheckedVector<std::int32_t>& Ranks() { return m_vecRank; }
    const CheckedVector<std::int32_t>& Ranks() const { return m_vecRank; }
    CheckedVector<std::int32_t>& RankValues() { return m_vecRankValue; }
    const CheckedVector<std::int32_t>& RankValues() const { return m_vecRankValue; }
    std::int32_t RankAchieved() const { return m_bRankAchieved; }
    void SetRankAchieved(std::int32_t achieved) { m_bRankAchieved = achieved; }
    std::int32_t RankingDone() const { return m_bRankingDone; }
    void SetRankingDone(std::int32_t done) { m_bRankingDone = done; }
    std::string& RankName() { return m_strRankName; }
    const std::string& RankName() const { return m_strRankName; }

private:
    // Members in order; every one starts with a value.
    std::int32_t m_nSavedState = 0;
    std::int32_t m_nSavedStep = 0;
    ScrollAxis m_ScrollX;
    ScrollAxis m_ScrollY;
    ObjectList<cProjectile> m_listProjectile;
    // The hit boxes' bounds of each shot list after the projectiles' pass of the tick.
    ShotBounds m_ShotBounds;
    // The shots' marks of the tick's presence pass, while the projectiles' pass has not yet
    // written them.
    PendingShotPresence m_ShotPresence;
    bool m_bGeneralShotPresence = false;
    // The walk of SettleShotPresence, while a note is pending.
    void SettlePendingShotPresence();
    // How many times shots' presence marks were written: a gathering of the shots on screen
    // for the Z passes holds while it stays.
    std::uint64_t m_nShotMarks = 0;
    // Takes the pending note to write its marks: no longer pending, the marks counted as
    // written; how many shots of the list (list order) it covers.
    std::size_t TakeShotPresenceNote() {
        m_ShotPresence.pending = false;
        ++m_nShotMarks;
        return ShotsCovered(m_listProjectile.IdsInOrder(), m_ShotPresence);
    }
    ShotDrawOrder m_ShotDrawOrder;
    bool m_bGeneralShotDraw = false;
    // One list per actor group 0..7, and one per projectile group.
    CheckedVector<CheckedList<cActorBase*>> m_vecGroupList;
    CheckedVector<CheckedList<cProjectile*>> m_vecShotGroupList;
    // How many shots of each shot list break on the shots of other lists: kept as shots join
    // and leave their lists (a shot's record is set before it joins and never changes), so
    // the shot-against-shot pass knows without a walk over the lists which pairs can act.
    std::array<std::size_t, kActorGroupCount> m_aBreakingShots{};
    // A grid's build costs more than a few walks over the partners' boxes.
    std::size_t m_nDirectContactRows = 4;
    // The stage's image surfaces, each with the definitions that rebuild it when lost:
    // four per own bitmap (from record 1), four per sword type, two per effect (from
    // record 1).
    SurfaceVector m_vecOwnBitmap;
    SurfaceDefVector m_vecOwnBitmapDef;
    SurfaceVector m_vecSwordImage;
    SurfaceDefVector m_vecSwordImageDef;
    SurfaceVector m_vecEffectImage;
    SurfaceDefVector m_vecEffectImageDef;
    // The message windows in the order they were opened. A text window keeps its own
    // surface and definition on the two lists after it; only text windows have one, so
    // positions on the lists do not match.
    CheckedList<MessageWindow> m_listMessage;
    SurfaceList m_listMsgSurface;
    SurfaceDefList m_listMsgDef;
    // The animation effects on the stage, in the order they were made.
    CheckedList<EffectInstance> m_listEffect;
    // The pictures on the stage, in the order they were shown; each owns its surface and the
    // definition that rebuilds it, at the same position of the two lists after it.
    CheckedList<PictureObject> m_listPicture;
    SurfaceList m_listPicSurface;
    SurfaceDefList m_listPicDef;
    // The one screen effect (number 0: none).
    ScreenEffectInstance m_ScreenEffect;
    ScreenColor m_ScreenColor;
    // What the pause thread's wait ends on.
    WaitControl m_WaitControl;
    // Written by the window thread while the pause thread runs.
    std::atomic<std::int32_t> m_bCloseRequest{0};
    std::int32_t m_nPlayers = 0;
    std::int32_t m_nTick = 0;
    std::int32_t m_nTickTotal = 0;
    CheckedVector<std::int32_t> m_vecHitTicks;
    std::int32_t m_nTime = 0;
    std::int32_t m_bNoTimeLimit = 0;
    std::int32_t m_nPlayFrames = 0;
    std::int32_t m_nPlayTime = 0;
    std::int32_t m_nCaptionFrames = 0;
    std::int32_t m_nCaptionFrames2 = 0;
    std::uint32_t m_nSeed = 0;
    std::int32_t m_bHoldButtons = 0;
    CheckedVector<std::int32_t> m_vecStageVar;
    CheckedVector<std::uint8_t> m_vecGroupFlag;
    // The running characters (RunningChara).
    std::vector<RunningChara> m_vecRunning;
    // The character list's stamp while they were gathered (unknown when it changed
    // meanwhile): while the list keeps that stamp, each is where it was gathered and no pass
    // looks it up by id.
    std::uint64_t m_nRunningStamp = 0;
    bool m_bRunningStampKnown = false;
    // Whether some character made for this stage may, in its presence test, read what the
    // bookkeeping of another writes (PresenceAsksOthers). Until one is, the tick marks each
    // character's presence and keeps its books in one walk.
    bool m_bPresenceAsksOthers = false;
    // The characters whose life counts down in this tick; kept to spare an allocation a tick.
    std::vector<ObjectId> m_vecLifeIds;
    // Counts the gatherings of the running characters: a character pass learns by it that a
    // flow's new set-up gathered them anew while it walked them.
    std::uint64_t m_nRunningGathering = 0;
    std::int32_t m_nCharaSerial = 0;
    std::int32_t m_nItemSerial = 0;
    std::int32_t m_nShotSerial = 0;
    std::int32_t m_bRemoveOutsideChara = 0;
    std::int32_t m_bRemoveOutsideBlockChara = 0;
    std::int32_t m_bRemoveOutsideItem = 0;
    std::int32_t m_nFrame = 0;
    std::int32_t m_bRankAchieved = 0;
    CheckedVector<std::int32_t> m_vecRank;
    CheckedVector<std::int32_t> m_vecRankValue;
    std::string m_strRankName;
    std::int32_t m_bRankingDone = 0;
    std::int32_t m_nHudMode = 0;
    // Set when SetStage ended early on a failed allocation.
    std::int32_t m_bSetStageFailed = 0;

    cActorBase* m_pCurActor = nullptr;
    FlowInstance* m_pCurFlow = nullptr;
    cCommandInstance* m_pCurCmd = nullptr;
    std::int32_t m_bCodeKill = 0;
    std::int32_t m_nStageResult = 0;
    std::int32_t m_nNextStage = 0;
    std::string m_strNextStageBase;
    std::int32_t m_nItemMessageArg = 0;
    CheckedVector<std::int32_t> m_vecSummonedBlock;
    // The same cells, so that a toggling volley asks whether a cell was toggled already
    // without a walk of the cells it toggled before.
    std::unordered_set<std::int32_t> m_setSummonedBlock;

    // The steps of SetStage (stage_setup.cpp), in the order it takes them.
    void EmptyRunTimeLists();
    void SetUpScrollAxes();
    // The hero from the placed hero record heroIndex of the working stage.
    void PlaceHeroes(int heroIndex);
    void CentreViewOnHero();
    void PlaceCharasAndItems();
    void FillGroupLists();
    void ResetScreenStates();
    void ResetCountersAndTime();
    void RunBeforeStartFlows();

    // The three passes of ResolveHits (hit_pass.cpp), in its order, each 0 or the result
    // that ends it; and the item a shot gives on a hit (false when it gives none, else
    // *result is the item's result).
    int HitShotsOnActors();
    bool GiveShotItem(const cEdShot& shot, int* result);
    int HitBodiesBetweenGroups();
    void BreakClashingShots();

    // One tick of the play frame; false when the frame ends in it.
    bool RunTick();
    // The hero's turn in a tick; the block characters' (1) or the others' (0) turn.
    bool RunHeroTick();
    bool RunCharaPass(int blockCharas);
    // The walk of one kind's pass over the running characters (OfBlocks: a bool constant;
    // AtTop: another, whether this scene is the one that plays, lpGame).
    template <class OfBlocks, class AtTop>
    bool WalkRunning(OfBlocks, AtTop);
    // Characters and items outside the stage's areas go, for the areas that apply.
    void RemoveOutsideAreas();
    // Its characters' part, while a setting for them applies.
    void RemoveOutsideCharas();
    // A stage-level result: 1 the stage ends (state 4), 2 the hero is lost; true when the
    // frame ends with it.
    bool EndsFrame(int result);
    // The hero died in its turn: the reason goes to the error log. Always false.
    bool HeroDies(const char* why);
    // The rows of the pause menu: 3 with retry, else 2.
    int PauseMenuRows() const;
    // Moves the menu cursor over the `rows` rows of the menu at `at` with the vertical keys,
    // with the cursor sound.
    void MoveMenuCursor(const ScenePoint& at, int rows);
    void LeaveTo(int nextScene);
};

// The hit-frequency table of a stage of b ticks per frame that tests shot hits n times per
// frame (n = 0: every tick): b entries, 1 in the ticks that test them.
void BuildHitTicks(CheckedVector<std::int32_t>& ticks, std::int32_t b, std::int32_t n);

// F1 and F2 (held) save the current and the previous attempt as a replay through the main
// window, this thread waiting; 1 when one was handled. Over an empty log only the refusal
// sound plays, at most once per 60 calls. Nothing in a play-back or with replays off.
int CheckReplayHotKeys();
// The refusal sound's cool-down back to 0 (program start).
void ResetReplayHotKeys();

// The game scene while it exists; null otherwise (set by NewGameScene, cleared first thing
// when the scene is destroyed).
extern cGameScene* lpGame;
// The hero's sight mask, made again after its sight changed.
void BuildSightMask(cGameScene& scene);
// The scene manager's maker of scene 4 (MakeGameScene): a new game scene, also in lpGame.
cScene* NewGameScene();

// The help texts of the system settings: a direct play, a play the editor started.
inline constexpr int kHelpTextEditor = 25;
inline constexpr int kHelpTextDirectPlay = 26;

// Standard surfaces the game scene loads when it is entered from another scene: 2-47,
// 49-51 and 55-70.
inline constexpr int kGameSurfaceCount = 65;
extern const int kGameSurfaces[kGameSurfaceCount];
// The eight background layers, reloaded for every stage.
inline constexpr int kBackgroundSurfaceFirst = 55;
inline constexpr int kBackgroundCount = 8;
