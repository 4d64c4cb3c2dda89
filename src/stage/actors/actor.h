// Actors: the run-time objects that carry a character record, with statuses, flows, HP and
// SP, a target, hit boxes, damage and death. cActorBase is the common part of the hero and
// of the placed or summoned characters; cCharaActor is such a character.
//
// Actors point at each other while both live (target, the actors that target one, the
// projectiles homing on one); removing an actor unhooks those. The actors and projectiles
// that hit an actor are remembered by object id, as they may be gone by the time the list is
// read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/checked_list.h"
#include "base/checked_vector.h"
#include "base/store_changed.h"
#include "data/palette/chara_record.h"
#include "data/project/stage_record.h"
#include "flow/flow_instance.h"
#include "flow/step_result.h"
#include "platform/os/trunc.h"
#include "stage/actors/game_object.h"
#include "stage/actors/hit_by_list.h"
#include "stage/actors/item_object.h"
#include "stage/presentation/effect_instances.h"
#include "stage/presentation/graphic_source.h"

class LazyCommandContext;
class cBlock;
class cCharaActor;
class cProjectile;
struct DDSURFACEDATA;
struct GraphicSource;

// One gauge's change animation.
struct GaugeAnim {
    std::int32_t nFrames = 0;  // 120 when started, 0 = hidden
    double dShown = 0;         // change in dots still shown
    double dStep = 0;          // removed per displayed frame
    std::int32_t nLength = 0;  // gauge length in dots after the change (0..50)
};

// A hit box: its place in map dots, and its offset and size relative to the object's
// position at the current scale and at scale 1. On a 16-byte boundary: the walks over a
// group's boxes read left and top, right and bottom, two at a time.
struct alignas(16) HitBoxSet {
    double dLeft = 0;
    double dTop = 0;
    double dRight = 0;
    double dBottom = 0;
    std::int32_t nOffsetX = 0;
    std::int32_t nOffsetY = 0;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::int32_t nBaseOffsetX = 0;
    std::int32_t nBaseOffsetY = 0;
    std::int32_t nBaseWidth = 0;
    std::int32_t nBaseHeight = 0;

    // A w × h box centred on the 32-dot sprite that lies at (spriteX, spriteY) from the
    // object's position; the current and the scale-1 values alike.
    void SetCentred(std::int32_t spriteX, std::int32_t spriteY, std::int32_t w, std::int32_t h);
    // Offsets and sizes become scale × their scale-1 values.
    void Scale(int scale);
    // Left and right (top and bottom) from the object's position: trunc(x) + offset,
    // + width − 1. Every move of every shot ends here.
    void FollowX(double x) {
        dLeft = static_cast<double>(plat::TruncToInt(x)) + nOffsetX;
        dRight = dLeft + nWidth - 1;
    }
    void FollowY(double y) {
        dTop = static_cast<double>(plat::TruncToInt(y)) + nOffsetY;
        dBottom = dTop + nHeight - 1;
    }
    // FollowY from the position's dot (trunc(y)), storing only the edges that change
    // (store_changed.h): the box moves by whole dots, and a shot that falls less than a dot in
    // a tick then leaves the line of its box clean.
    void FollowDotYIfChanged(std::int32_t y) {
        const double top = static_cast<double>(y) + nOffsetY;
        StoreChanged(dTop, top);
        StoreChanged(dBottom, top + nHeight - 1);
    }
};

// Flows inserted into an actor's list while its flow pass runs, placed at the pass's end:
// already unrolled and charged, at a position (−1: after the last).
struct PendingFlowChange {
    CheckedVector<cEdFlow> vecFlow;
    std::int32_t nPosition = -1;
};

// Entries of the character variables after Reset.
inline constexpr int kCharaVarCount = 9;
// Entries of each flow-group vector (index 1..26 = a..z).
inline constexpr int kFlowGroupSlots = 27;

// What an actor keeps from one question of the collision passes to the next, so that a later
// question is answered without asking again. None of it is game state: each answer carries
// what it was found for, and one that no longer matches is asked anew, so a copied actor may
// take them along. (Other passes keep answers of their own
// beside what they answer: the flow triggers' masks and the drawn picture's source stamp.)
struct ActorKeptAnswers {
    // The cells of the last box whose four corners the block collision found on cells that
    // neither stop nor kill this actor (block_collision.cpp, open_box.h). Valid while the map's
    // hit version and the actor's group are those it was found for: a box in the same cells
    // then meets nothing again. The box itself is kept too (the bits of its four edges, and its
    // size at scale 1): most tests of a tick see the box the test before them left, which is
    // then answered without even the cells.
    struct OpenCells {
        std::uint64_t nHitVersion = 0;  // no map's version: matches nothing
        std::uint64_t nColumns = 0;     // the left edge's column << 32 | the right edge's
        std::uint64_t nRows = 0;        // the top edge's row << 32 | the bottom edge's
        std::int32_t nGroup = 0;
        std::uint64_t nBox[4] = {};  // left, top, right, bottom as bits
        std::uint64_t nBaseBox = 0;  // width at scale 1 | height << 32
    };
    // The block characters the index last gathered for this actor (block_chara_index.h): their
    // places in the grid of build `nBuild`, for a box around the one asked about. Valid while
    // that grid serves (no later build): a question within the box takes them again, in the
    // ticks after too.
    struct NearBlockCharas {
        std::uint64_t nBuild = 0;  // no build: matches nothing
        DoubleRect box;
        std::vector<std::uint32_t> places;
    };
    // The answers this actor holds about the block characters (block_chara_leashes.h): those
    // near it, complete for boxes within `region` while the epoch is the leashes' and no cell of
    // `cells` has a stamp later than `nStamp` (no block character's leash has reached them);
    // and the one of serial `nLiftSerial` (null: none), valid for the epoch `nLiftEpoch`
    // (no block character came, went or changed its serial since).
    struct HeldBlockCharas {
        std::uint64_t nEpoch = 0;  // no epoch: matches nothing
        std::uint64_t nStamp = 0;
        std::uint64_t nSync = 0;  // the comparison of the leashes it was last found good at
        DoubleRect region;
        std::int32_t cells[4] = {0, 0, -1, -1};  // first column, first row, last column, last row
        std::vector<cCharaActor*> near;
        std::uint64_t nLiftEpoch = 0;
        std::int32_t nLiftSerial = 0;
        cCharaActor* pLift = nullptr;
    };

    OpenCells openCells;
    NearBlockCharas nearBlockCharas;
    HeldBlockCharas heldBlockCharas;
};

class cActorBase : public cGameObject {
public:
    cActorBase();
    // Unhooks the actor from the actors it targets and that target it, so that no pointer
    // to it outlives it.
    ~cActorBase() override;
    // Every projectile homing on the actor loses its target, and the list is emptied.
    void ReleaseHomingShots();
    // An actor is copied only with Assign, which keeps the destination's relations to other
    // objects.
    cActorBase(const cActorBase&) = delete;

    // --- Overrides of the root. ---
    // Moves y so that the feet stay in place after a giant-size change, then OnMovedY.
    void AdjustForScale(int newScale, int oldScale) override;
    void SetPos(int x, int y) override;
    void MoveTo(int x, int y, cCommandInstance* cmd) override;
    // x is a view coordinate; the sprite's horizontal centre on screen is brought to it.
    void SetCenterX(int x) override;
    void MoveToX(int x, cCommandInstance* cmd) override;
    void SetCenterY(int y) override;
    void MoveToY(int y, cCommandInstance* cmd) override;

    // --- Operations the actor classes add. ---
    // Copies the whole actor except its relations to other objects (target, the actors
    // that target it, the projectiles homing on it); the copied flow instances point at the
    // copy's own definitions.
    virtual void Assign(const cActorBase& source);
    virtual cItemObject* GetCarriedItem();
    virtual int OnMovedX();
    virtual int OnMovedY();
    virtual int StepX();
    virtual int StepY();
    virtual int RunFlows(int dying);
    // 1 when the jump starts, 0 when it is refused.
    virtual int Jump(cCommandInstance* cmd);

    // --- Block contact resets (block_collision.cpp). ---
    // The actor stands on a block: vertical motion stopped, contact below, the jump and
    // air state cleared (the hit-ceiling flag only for the computer's actors), the bottom
    // put on the last dot above the block; the landing flows start.
    void Land();
    // The actor's head met a block: it counts as in the air and stopped upward, the top put
    // on the next block boundary below; the ceiling flows start.
    void HitCeiling();

    // --- Vitals (actor_vitals.cpp). ---
    // The four contact flags are cleared at the start of every tick. (Here, as SavePosition
    // and TickImmunity, because the tick's bookkeeping runs them for every character.)
    void ClearContacts() {
        m_bContactLeft = 0;
        m_bContactRight = 0;
        m_bContactUp = 0;
        m_bContactDown = 0;
    }
    // Off the block character it rode; vertical motion stops unless knocked; with flag the
    // leaving is remembered.
    void LeaveRide(int flag);
    // The box as it was at the start of the tick, to go back to when crushed.
    void SavePosition() { m_rcSaved = BoxOf(*this); }
    void RestorePosition();
    // A knock-back velocity moves toward 0 by 1 / b per tick and stops exactly at 0. Inline:
    // every character asks each tick, and nearly none is knocked back.
    void DecayKnockbackX() {
        if (m_dKnockVX != 0) DecayTowardZero(m_dKnockVX);
    }
    void DecayKnockbackY() {
        if (m_dKnockVY != 0) DecayTowardZero(m_dKnockVY);
    }
    // Both, x first, as a tick ends. The two velocities are asked at once: nearly no actor is
    // knocked back, and one that is not decays nothing.
    // The decay itself lies out of line, so that the walk's test reads both as bits alone.
    void DecayKnockback() {
        if (HasKnockback()) DecayBothKnockbacks();
    }
    // Either velocity other than 0 (one that is not a number counts, as for the decay).
    bool HasKnockback() const {
        const std::uint64_t x = std::bit_cast<std::uint64_t>(m_dKnockVX);
        const std::uint64_t y = std::bit_cast<std::uint64_t>(m_dKnockVY);
        // Without the sign bit, +0 and -0 alone are 0.
        return ((x | y) << 1) != 0;
    }
    // Either move velocity other than 0, asked as HasKnockback asks.
    bool HasMoveVelocity() const {
        const std::uint64_t x = std::bit_cast<std::uint64_t>(m_dMoveVX);
        const std::uint64_t y = std::bit_cast<std::uint64_t>(m_dMoveVY);
        return ((x | y) << 1) != 0;
    }
    // HP changes by delta (in 64 bits, then held to 0..max HP; a max below 1 counts as 0).
    // Unless forced, a loss or a zero change does nothing while the actor is invincible
    // (無敵). A gain is limited to what is missing. 1 when HP is 0 afterwards (no gauge);
    // otherwise, with showGauge, the HP gauge shows the change.
    int ChangeHp(std::int64_t delta, int force, int showGauge);
    // SP likewise, without an invincibility test; 1 when max SP is below 1.
    int ChangeSp(std::int64_t delta, int showGauge);
    // The gauges' change animation: 120 frames, the new length in 50 dots and the changed
    // part, which shrinks by a sixtieth per frame. Nothing for a change of 0.
    void StartHpGauge(std::int64_t delta);
    void StartSpGauge(std::int64_t delta);
    // Invincible ticks after a hit: the stage's general immunity (hero's or characters') × b.
    void StartInvincibility();
    // After a hit by `attacker`: invincible again, and immune to that attacker for the
    // stage's per-attacker time (hero's or characters') × b.
    void AddHitImmunity(const cActorBase& attacker);
    // Invincible now, or still immune to that attacker.
    int IsImmuneTo(const cActorBase& attacker) const;
    // victim.IsImmuneTo(*this), asked through what this actor learnt of its victims: a walk
    // that goes over this actor's partners keeps that at hand, not each partner's own list.
    int VictimIsImmune(const cActorBase& victim) const;
    // A body hit by `attacker`: its power less this actor's defence as damage (a power of 0
    // or less is taken as it is: a negative one heals), its hit effect at the contact, the
    // knock-back along its motion, then the damage and impact flows. 1 when HP reached 0.
    int TakeDamage(cActorBase& attacker);
    // The same for a shot or a sword, with the actor's shot box.
    int TakeShotDamage(cProjectile& shot);
    // The impact i (half blocks, ±20) less the resistance pushes the actor along (vx, vy):
    // the knock-back velocities are set, the motion against them stops, and the actor
    // counts as knocked even when the resistance absorbed it all.
    void Knockback(int impact, double vx, double vy);
    // The knock-back velocities that carry the actor 16·|d| dots on each axis, d the share
    // of the impact the axis takes of |vx| + |vy|. Nothing for an impact of 0.
    void KnockbackVelocity(int impact, double vx, double vy);
    // The knock-back of a body hit: along the attacker's motion, its vertical part only
    // when a walker falls fast onto the actor.
    void KnockbackFromActor(const cActorBase& attacker);
    // The knock-back of a shot (along its velocity) or of a sword (along its facing).
    void KnockbackFromShot(const cProjectile& shot);
    // The immunity counters of one tick: general invincibility and each recent attacker's.
    void TickImmunity() {
        // Nearly every actor is not invincible: it reads the counter and writes nothing.
        if (m_nInvincibleFrames != 0)
            m_nInvincibleFrames = m_nInvincibleFrames > 0 ? m_nInvincibleFrames - 1 : 0;
        // An attacker whose immunity ran out may hit again, so its entry goes.
        m_listHitBy.Tick();
    }
    int IsInvincibleNow() const { return m_nInvincibleFrames > 0 ? 1 : 0; }
    // The actor dies: its death flows run at once, the score is given, a carried item goes
    // to the hero; unless that ended the stage, the actor lets go of every target and
    // projectile and starts dying. kStepStageCleared when the stage ends now.
    StepResult ActorDeath();
    // Lets go of the target and of every actor that targets this one, on both sides, so
    // that no pointer to this actor is left in another (the destructor and a death share it).
    void ReleaseTargets();
    // Targets `target` (null: none), leaving the list of the actor it targeted before and
    // joining the new one's; both sides of the relation change together.
    void TargetActor(cActorBase* target);
    // Numbers the places of those in m_vecTargetedBy anew, after it was filtered.
    void RenumberTargetedBy();

    // One tick of the vertical knock-back: a flyer is pushed by it, a walker on the ground
    // lets a downward push die, and a walker in the air takes it in place of the part it
    // added in the last tick. Nothing without one.
    void ApplyKnockbackY() {
        if (m_dKnockVY != 0) TakeKnockbackY();
    }

    // Re-points every flow instance at definition i of m_Chara and at its key conditions and
    // commands. Instances beyond the definitions (never made so) keep null links.
    void RelinkFlows();
    // Takes note of the triggers the flows' definitions name, after the flows or their links
    // changed: a trigger none of them names returns at once, without reading every flow.
    void NoteFlowTriggers();
    // Takes note of whether a flow has cues, after the flows or their cues changed (the
    // installation, RelinkFlows): a pass whose flows have none does not look for a due one.
    void NoteFlowCues();

    // The start of a flow pass's tick, for heroes and characters alike: what the flows may set
    // afresh in it is reset, the hold countdown runs, and the flows' cues are brought up to date.
    void StartFlowTick();
    // StartFlowTick without the cues: what the flows may set afresh in a tick, and the hold
    // countdown.
    void ResetFlowTickFlags() {
        m_bGravityOff = 0;
        m_bDecelX = 1;
        m_bDecelY = 1;
        m_bMovedByCommand = 0;
        if (m_nHoldFrames > 0) --m_nHoldFrames;
    }
    // The flow instances' part of a flow pass: each running flow, unless paused or halted,
    // runs one tick (with `dying` set only the death flows). 1 when the pass must end at
    // once: the actor's HP is gone outside a death flow, or (with stopOnVanish) it vanished.
    // With `quiet`, a flow whose tick is a quiet one (FlowInstance::QuietCommand) takes it
    // without the command context, which `quiet` enters when a flow first needs it; without,
    // the caller has set the context.
    int RunFlowInstances(int dying, int stopOnVanish, LazyCommandContext* quiet = nullptr);
    // The end of a flow pass: the flows that asked to be deleted go, and the flow groups
    // freed in this pass may start again. Most passes of most actors leave nothing to do.
    void FinishFlowPass() {
        if (m_bFlowDeleted || !m_listPendingFlowChange.empty() || m_bGroupFreed)
            FinishFlowChanges();
    }

    // --- Flow runtime (flow/flow_runtime.cpp; the trigger pass in flow/trigger_pass.cpp). ---
    // Once per displayed frame, before its ticks: no flow counts as tested or started in
    // this frame, and no group as started in it.
    void ResetFlowFrameFlags() { ResetFlowFrameFlags(FrameGuardIsEarly()); }
    // The same with the system's guard given: a walk over a crowd asks it once. Inline, and
    // the flows walked only when there are some: most characters of a crowd have none, and
    // then only the groups and the free triggers are reset.
    void ResetFlowFrameFlags(bool earlyGuard) {
        const std::uint32_t idle = m_vecFlow.empty() ? 0U : ResetFlowInstanceFlags();
        ClearGroupsStarted();
        m_nFreeTriggers = earlyGuard ? m_nNamedTriggers : m_nNamedTriggers & idle;
    }
    // Whether the system's guard is the early one (a trigger pass takes the frame's test of
    // every flow of its trigger).
    static bool FrameGuardIsEarly();
    // The first step of a flow pass: the lead-in animations due at the tick count of each
    // running flow start, unless the flow is paused or halted.
    void UpdateFlowCues();
    // Flow `index` goes: stopped, its animation entries removed, its instance and its
    // definition erased, the rest re-pointed. A bad index is reported and changes nothing.
    // While a flow pass of the actor runs, the flow is stopped and asked to be deleted
    // instead; the pass's end erases it.
    void RemoveFlow(int index);
    // Removes every flow whose ID is `id` (1..26 = A..Z) as RemoveFlow does; the index of
    // the first one removed, -1 when none had it. ID 0 removes every flow and every
    // animation entry, flows' or not; the result is then 0.
    int RemoveFlowsById(int id);
    // Whether a flow pass of the actor is under way (changes of its flow list wait).
    bool InFlowPass() const { return m_nFlowPassDepth > 0; }
    // The animation entries started by the flow with this key: removed; paused (an entry
    // that would run out before its next frame is removed instead); resumed.
    void RemoveFlowAnimes(int key);
    void PauseFlowAnimes(int key);
    void ResumeFlowAnimes(int key);
    // The event `trigger` happened to the actor: each idle flow of that kind whose
    // conditions and key conditions hold starts, within the limits of the per-frame guard
    // and of its group.
    // Inline: most triggers name none of the actor's flows (a landing alone raises three
    // every tick), and such a call does nothing.
    void TriggerFlows(FlowTrigger trigger) {
        if (MayTrigger(trigger)) TriggerNamedFlows(trigger);
    }
    // Whether TriggerFlows of the trigger may do anything at all: when not, it changes
    // nothing, and a walk need not look again at what it holds.
    bool MayTrigger(FlowTrigger trigger) const { return (m_nFreeTriggers >> trigger) & 1U; }
    // A flow of the trigger may be free to start again: it stopped, or it was resumed.
    void NoteFreedFlow(std::int32_t trigger) { m_nFreeTriggers |= TriggerBit(trigger); }

    // --- Drawing (actor_draw.cpp). ---
    // The pattern to draw this frame: unless paused the base animation and the running
    // animation entries advance first; a running entry wins over the base animation.
    int GetDrawPattern(int paused);
    // GetDrawPattern for every state, the animation entries' choice included.
    int DrawPatternOfEntries(int paused);
    // The frame of an actor that is not drawn (off screen, transparent): its animations and
    // its character effect run on as GetDrawPattern and AdvanceEffect run them.
    void AnimateUndrawn(int paused);
    // One frame of a dying actor; 1 when it may be removed (a character whose death effect
    // ended or never ran; the hero a second after it began dying when no effect runs).
    int DrawDying(DDSURFACEDATA* surface, int paused);
    // The column offset of the actor's frames: the base column plus the animation set's
    // offsets for flying, a block character and invincibility. An invincible actor is
    // blended (src) in Direct3D when the system asks for it and the record names a colour.
    int GetPatternBase(GraphicSource& src) const;
    // GetPatternBase's two halves: the column offset, and the blend it sets (none: blend 0
    // and no colours).
    int PatternBase() const;
    void SetActorBlend(GraphicSource& src) const;
    // The source of the actor's picture for the pattern, its blend included, looked up
    // afresh.
    void ResolveActorSource(GraphicSource& src, int pattern) const;
    // The same source as the actor keeps it (m_SourceStamp) while its inputs stay: handed
    // out in place, valid until the next call.
    GraphicSource& KeptActorSource(int pattern);
    // The actor at its sprite rectangle through its character effect, then its mark; a
    // transparent actor only advances its animations and effect.
    void DrawActor(DDSURFACEDATA* surface, int paused);
    // DrawActor with the view's place asked once for a walk over many actors.
    void DrawActor(DDSURFACEDATA* surface, int paused, const ViewPlace& view);
    // The mark over the sprite, when the record shows one.
    void DrawMark(DDSURFACEDATA* surface) const;
    // The running character effect advances without drawing; 1 when it ended.
    int AdvanceEffect(int paused);
    // A gauge above the sprite while its change animation runs: frame, bar and change,
    // 2 dots high each; unless paused the animation counts down.
    void DrawGauge(DDSURFACEDATA* surface, GaugeAnim& gauge, int isSp, int paused);
    // Inline: a gauge shows only for a while after a change, and every drawn actor asks.
    void DrawHpGauge(DDSURFACEDATA* surface, int paused) {
        if (m_HpGauge.nFrames > 0) DrawGauge(surface, m_HpGauge, 0, paused);
    }
    void DrawSpGauge(DDSURFACEDATA* surface, int paused) {
        if (m_SpGauge.nFrames > 0) DrawGauge(surface, m_SpGauge, 1, paused);
    }

    // --- Geometry (actor_geometry.cpp). ---
    // The giant size of the record copy, held to 1 to 10. Inline: every block test asks it.
    int GiantSize() const { return GiantScale(m_Chara.nGiant); }
    // vy += g unless flying, riding, gravity off this tick or knocked upward. Inline: every
    // actor falls every tick.
    void ApplyGravity() {
        if (m_bFlying || m_bRiding || m_bGravityOff || m_dKnockVY < 0) return;
        m_dVY += EdStageWork.speed.dStepGravity;
    }
    // The play frame's form: only flying is tested.
    void ApplyGravityUnlessFlying();
    int IsStanding() const;
    void SetHitBoxFromSize(int bottomAligned, int w, int h);
    void SetBlockX(int column);
    void SetBlockY(int row);
    void SetBlockPos(int column, int row);
    // The goal point of a relative move: the sprite centre plus the instance's offsets,
    // written only on the axes the move record lets move.
    void RelativeGoal(const cCommandInstance& cmd, int& goalX, int& goalY) const;

    // --- Fields after the root part. ---
    // Those that a tick reads of every actor come first and together, so that the walks over a
    // crowd touch few cache lines; the record comes last, beside what a character adds.
    std::int32_t m_bDying = 0;
    std::int32_t m_bVanish = 0;
    std::int32_t m_nHp = 0;
    // The tick's bookkeeping counts these down for every actor.
    std::int32_t m_nInvincibleFrames = 0;
    std::int32_t m_bContactLeft = 0;
    std::int32_t m_bContactRight = 0;
    std::int32_t m_bContactUp = 0;
    std::int32_t m_bContactDown = 0;
    std::int32_t m_bLeftRide = 0;
    std::int32_t m_bRiding = 0;
    std::int32_t m_nRideSerial = 0;
    DoubleRect m_rcRide;
    std::int32_t m_bMovedByCommand = 0;
    std::int32_t m_bKnocked = 0;
    std::int32_t m_bGravityOff = 0;
    std::int32_t m_nWallSide = -1;  // -1 none, 0 left, 1 right
    // Set when the block collision pushed the actor out of a wall on the side it faces (it
    // walked into the wall); a ground-turn move turns it round and clears it.
    std::int32_t m_bWallTurn = 0;
    std::int32_t m_bFalling = 0;
    std::int32_t m_bAirborne = 0;
    std::int32_t m_bJumping = 0;
    std::int32_t m_bHitCeiling = 0;
    std::int32_t m_nJumpCount = 0;
    // Every movement command clears these, every tick.
    std::int32_t m_bFixedScreenX = 0;
    std::int32_t m_bFixedScreenY = 0;
    double m_dKnockVX = 0;
    double m_dKnockVY = 0;
    double m_dKnockVYApplied = 0;
    DoubleRect m_rcSaved;
    cActorBase* m_pTarget = nullptr;
    std::int32_t m_nHoldFrames = 0;
    // Bit t: a flow's definition may name trigger t (NoteFlowTriggers). Flows that went away
    // may leave their bits: a bit too many only costs a pass over the flows that starts none.
    std::uint32_t m_nNamedTriggers = 0;
    // Bit t: a flow of trigger t may be free to start (TriggerNamedFlows would look at it). A
    // trigger pass that finds none of them free clears the bit until a flow of the trigger
    // stops or is resumed, or the frame's flags are cleared (which set it only for a trigger
    // with an idle flow, but under the early guard); it names a subset of m_nNamedTriggers.
    std::uint32_t m_nFreeTriggers = 0;
    // Set when a flow may have cues (NoteFlowCues). Flows that went away may leave it set,
    // which only costs a walk that finds no cue due.
    std::int32_t m_bFlowCues = 0;
    // Above 0 while a flow pass of the actor (or a stage-start flow's run at once) is under
    // way. Flows added or removed meanwhile wait for the pass's end: the running instance,
    // and the one a saved command context names, must not move.
    std::int32_t m_nFlowPassDepth = 0;
    std::int32_t m_bGroupFreed = 0;
    std::int32_t m_bFlowDeleted = 0;
    CheckedVector<FlowInstance> m_vecFlow;
    CheckedList<PendingFlowChange> m_listPendingFlowChange;
    CheckedVector<std::uint8_t> m_vecGroupBusy;
    CheckedVector<std::uint8_t> m_vecGroupFreed;
    CheckedVector<std::uint8_t> m_vecGroupStarted;
    HitByList m_listHitBy;
    HitBoxSet m_BodyBox;
    HitBoxSet m_ShotBox;
    // What the collision passes keep between questions (ActorKeptAnswers, above): never game
    // state, and changed by asking, so kept even of a const actor.
    mutable ActorKeptAnswers m_Kept;
    cBlock* m_pStandBlock = nullptr;
    cBlock* m_pLastBlock = nullptr;
    // Its place in its target's m_vecTargetedBy (-1: none), so that it leaves that list at
    // once however many target the same actor. The list's order is nobody's concern: the one
    // who reads it lets every actor in it go.
    std::int32_t m_nTargetSlot = -1;
    CheckedVector<cActorBase*> m_vecTargetedBy;
    CheckedVector<cProjectile*> m_vecHomingShots;
    std::int32_t m_nNextFlowKey = 0;
    // The installed commands on the stage's account.
    CommandCharge m_CommandCharge;
    double m_dHomeX = 0;
    double m_dHomeY = 0;
    std::int32_t m_nFixedScreenX = 0;
    std::int32_t m_nFixedScreenY = 0;
    std::int32_t m_nDeathFrames = 0;
    GaugeAnim m_HpGauge;
    std::int32_t m_nSp = 0;
    GaugeAnim m_SpGauge;
    CheckedVector<std::int32_t> m_vecVar;
    CheckedList<AnimeEntry> m_listAnime;
    CharaEffectInstance m_CharaEffect;
    // The source of the picture drawn last, kept for the next frame (actor_draw.cpp).
    GraphicSourceStamp m_SourceStamp;
    std::int32_t m_nSight = 0;
    // The scene's group list it joined (-1: none) and its place there, so that it leaves the
    // list it joined at once however long the list is, even when its group has changed since.
    // Its own: Assign keeps them.
    std::int32_t m_nGroupList = -1;
    CheckedList<cActorBase*>::iterator m_itGroupList{};
    cEdChara m_Chara;

protected:
    // The member-wise copy behind Assign.
    cActorBase& operator=(const cActorBase&) = default;

private:
    // FinishFlowPass's work, once a pass has left some.
    void FinishFlowChanges();
    // ResetFlowFrameFlags' part of the flows: none counts as tested or started in this frame.
    // The triggers with a flow that is idle.
    std::uint32_t ResetFlowInstanceFlags();
    // No group counts as started in this frame. An installed actor's groups have their fixed
    // count, cleared by a few fixed stores; one never installed has none.
    void ClearGroupsStarted() {
        if (m_vecGroupStarted.size() == kFlowGroupSlots) {
            std::memset(m_vecGroupStarted.data(), 0, kFlowGroupSlots);
            return;
        }
        for (std::uint8_t& started : m_vecGroupStarted) started = 0;
    }
    // TriggerFlows for a trigger some flow names.
    void TriggerNamedFlows(FlowTrigger trigger);
    // The bit of a trigger in the masks above; none for a trigger out of range (a damaged
    // file, or no definition), which is never raised.
    static std::uint32_t TriggerBit(std::int32_t trigger) {
        return trigger >= 0 && trigger < 32 ? 1U << trigger : 0U;
    }
    // TriggerFlows once one of the trigger's flows may start.
    void StartTriggeredFlows(FlowTrigger trigger);
    // ApplyKnockbackY's work while the vertical knock-back is not 0.
    void TakeKnockbackY();
    // One tick of decay of a knock-back velocity that is not 0.
    static void DecayTowardZero(double& velocity);
    // DecayKnockback once a velocity is known to be other than 0.
    void DecayBothKnockbacks();
};

// Marks a flow pass of the actor for as long as it lives (passes may nest).
class FlowPassScope {
public:
    explicit FlowPassScope(cActorBase& actor) : m_actor(actor) { ++m_actor.m_nFlowPassDepth; }
    ~FlowPassScope() { --m_actor.m_nFlowPassDepth; }
    FlowPassScope(const FlowPassScope&) = delete;
    FlowPassScope& operator=(const FlowPassScope&) = delete;

private:
    cActorBase& m_actor;
};

// A placed or summoned character. Characters live in place in their list: others point at
// them while they live.
class cCharaActor : public cActorBase {
public:
    cCharaActor() = default;
    // Copied only with Assign, like every actor.
    cCharaActor& operator=(const cCharaActor&) = delete;
    ~cCharaActor() override = default;

    // Sets the character up from its record: a giant size of 0 in the record becomes 1
    // there, the actor is reset with the record, boxes and hit boxes come from the running
    // stage's sizes, the giant size is applied, the carried item (or none) is taken, the view
    // axes follow the activation setting and the base animation starts with the walking (1)
    // or flying (0) sequence; then the record copy's flows are installed. 0 when set up;
    // kInstallFailed when a flow's loops cannot be written out (a failed allocation: the
    // stage set-up ends its set-up, a spawn while the stage runs calls MemoryErrorAndClose);
    // the character then has no flow instances.
    int Init(int serial, cEdChara& record, const cItemObject* carried, double homeX, double homeY,
             int cloneValue);
    // The root's set-up stays reachable for the callers that shape an object by hand.
    using cGameObject::Init;
    // Puts the character on stage block (column, row) as the scale-1 box, then grown to
    // its giant size, kept inside the block map.
    void PlaceOnBlock(int column, int row);
    // --- The presence decision of a tick (one character), written once for every walk. ---
    // `Ask` answers the questions of the view and the groups as the walk that calls it does
    // (PresenceAsk below, one character at a time; the one walk of plain presence, a crowd at
    // once): OnScreen (IsOnScreen), InView (IsInView, asked only with an axis ignored),
    // SetScreenRect (UpdateScreenRect) and, when kGroups, GroupFlags (the activation groups).
    // The first half: present when `present` (the appearance conditions hold), then on screen,
    // and in view when on screen or, with an axis ignored, within the view on the other; a
    // character in view raises its activation group's flag. One not present is neither on
    // screen nor present, and keeps its view flag. 1 in view.
    template <class Ask>
    [[gnu::always_inline]] int DecideInView(bool present, const Ask& ask) {
        if (!present) {
            m_bPresent = 0;
            m_bOnScreen = 0;
            return 0;
        }
        m_bPresent = 1;
        const int onScreen = ask.OnScreen(*this);
        m_bOnScreen = onScreen;
        return DecideInViewOnScreen(onScreen, ask);
    }
    // The view flag of a present character whose screen test gave `onScreen`.
    template <class Ask>
    [[gnu::always_inline]] int DecideInViewOnScreen(int onScreen, const Ask& ask) {
        const bool ignores = m_bIgnoreViewX || m_bIgnoreViewY;
        if (!(ignores ? ask.InView(*this, m_bIgnoreViewX, m_bIgnoreViewY) : onScreen)) {
            m_bInView = 0;
            return 0;
        }
        m_bInView = 1;
        if constexpr (Ask::kGroups)
            if (m_Chara.bActiveGroup) RaiseActivationGroup(ask.GroupFlags());
        return 1;
    }
    // The second half, once every character's first half has raised its group: a present
    // character runs when in view, its activation group raised, or (a walker) jumping or
    // falling after having been activated once; m_bRunning says whether. One that runs is
    // activated (activation mode 1 then ignores both axes of the view from now on) and takes
    // its screen rectangle of this tick. Whether it runs.
    template <class Ask>
    [[gnu::always_inline]] bool DecideRunning(const Ask& ask) {
        const bool runs = m_bPresent && DecideActivated(ask);
        m_bRunning = runs ? 1 : 0;
        return runs;
    }
    // DecideRunning's test and activation without the presence and the running flag: 1 when
    // the character runs.
    template <class Ask>
    [[gnu::always_inline]] int DecideActivated(const Ask& ask) {
        bool runs = m_bInView != 0;
        if constexpr (Ask::kGroups)
            runs = runs || (m_Chara.bActiveGroup && ActivationGroupRaised(ask.GroupFlags()));
        if (!runs && !RunsOutOfView()) return 0;
        m_bActivated = 1;
        if (m_Chara.nActiveMode == 1) {
            m_bIgnoreViewX = 1;
            m_bIgnoreViewY = 1;
        }
        ask.SetScreenRect(*this);
        return 1;
    }
    // The two halves one character at a time with the view's place and the group flags given
    // (tests and the set-up ask so): DecideInViewOnScreen and DecideActivated.
    int UpdateInView(CheckedVector<std::uint8_t>& groupFlags, int onScreen);
    int ActivateCheck(CheckedVector<std::uint8_t>& groupFlags);
    // A walker in the air goes on moving until it lands, also out of view.
    bool RunsOutOfView() const {
        // Activated first: a crowd that was never in view often stands in the air.
        return !m_bFlying && (m_bJumping || (m_bActivated && m_bFalling));
    }

    // Both hit boxes × scale; a block character's boxes become the box itself at offset 0.
    void ScaleHitBoxes(int scale) override;
    // Both hit boxes follow the position. Final and inline: the characters' steps update them
    // in place.
    void UpdateHitBoxX() final {
        m_BodyBox.FollowX(m_dX);
        m_ShotBox.FollowX(m_dX);
    }
    void UpdateHitBoxY() final {
        m_BodyBox.FollowY(m_dY);
        m_ShotBox.FollowY(m_dY);
    }
    cItemObject* GetCarriedItem() override { return &m_CarriedItem; }
    // Assign, then the character's own fields; the carried item is copied by value and
    // keeps this character's item id.
    void AssignChara(const cCharaActor& source);
    // The icon of the carried item over the character, 32 frames of every 96 (actor_draw.cpp).
    // Inline: most characters carry nothing.
    void DrawCarriedItemIcon(DDSURFACEDATA* surface) {
        if (m_CarriedItem.m_bCarried != 0) DrawCarriedItemIconOf(surface);
    }
    // DrawCarriedItemIcon once the item is carried.
    void DrawCarriedItemIconOf(DDSURFACEDATA* surface);
    // The character stays inside the block map: the clamps alone, which StepX and StepY
    // rely on.
    int OnMovedX() final;
    int OnMovedY() final;
    // One tick of horizontal motion: 4 when the character reached a side of the block map
    // (it is removed), else the move's code.
    int StepX() override;
    // One tick of vertical motion: 8 when a flyer reached the top or bottom of the map (it
    // is removed), 7 when a walker fell out of the stage (it dies), else the move's code.
    int StepY() override;
    // The flow pass of this tick; with dying set only the death flows run. 1 when the
    // character must be removed.
    // A walk over a crowd calls RunCharaFlows (chara_flow_pass.h) instead, which is the same
    // with the pass of a character without flows in the walk's own loop.
    int RunFlows(int dying) override;
    // RunFlows of a character with flows.
    int RunOwnFlows(int dying);
    // RunFlows with every tick taken by the general pass, quiet or not: what RunFlows must
    // equal.
    int RunFlowsInFull(int dying);
    // The velocity the flows start from in a tick: none, or a scroll-synchronised
    // character's share of the automatic scroll.
    void StartFlowVelocity() {
        if (m_bScrollSync) {
            StartScrollSyncVelocity();
            return;
        }
        m_dVX = 0;
        if (m_bFlying) m_dVY = 0;
    }
    // The end of a pass that ran to its end: the flow changes it left, then, when no
    // command moved the character, its base animation. Every step of a base animation is
    // locked, so the change is forced; it is nearly always the sequence the character has
    // already.
    void FinishCharaFlowPass() {
        FinishFlowPass();
        if (m_bMovedByCommand) return;
        SettleBaseAnimation();
    }
    // The base animation's part of that end, for a pass in which no command moved the
    // character: unless a move velocity is left, the sequence of its way of moving.
    void SettleBaseAnimation() {
        if (HasMoveVelocity()) return;
        const int seq = m_bFlying ? 2 : 0;
        if (m_AnimPattern.m_nSeq != seq) m_AnimPattern.ChangeSeq(seq, 1);
    }
    // Refused (0) while falling, after hitting a ceiling, knocked back or off the ground;
    // otherwise the command's sound, the launch speed of the command into vy, airborne and
    // jumping, and 1.
    int Jump(cCommandInstance* cmd) override;

    // The presence pass reads and writes these for every character in every tick: they stay
    // side by side, ahead of the large carried item.
    std::int32_t m_bInView = 0;
    std::int32_t m_bRunning = 0;
    std::int32_t m_bIgnoreViewX = 0;
    std::int32_t m_bIgnoreViewY = 0;
    std::int32_t m_bActivated = 0;
    // Set once the appearance conditions held; with the record's latch option the
    // character then stays present.
    std::int32_t m_bAppearLatch = 0;
    cItemObject m_CarriedItem;  // graphic number 0: none
    std::int32_t m_nItemBlink = 0;

private:
    // StartFlowVelocity's scroll-synchronised part: the old versions' compatibility setting
    // starts from none all the same.
    void StartScrollSyncVelocity();
    // The flag of the record's activation group (none for a damaged group number).
    void RaiseActivationGroup(CheckedVector<std::uint8_t>& groupFlags) const;
    bool ActivationGroupRaised(const CheckedVector<std::uint8_t>& groupFlags) const;
};

// The presence decision's questions asked one character at a time, of the view's place and the
// flags of the activation groups.
struct PresenceAsk {
    static constexpr bool kGroups = true;
    const ViewPlace& view;
    CheckedVector<std::uint8_t>& groupFlags;

    int OnScreen(const cCharaActor& chara) const { return chara.IsOnScreen(view); }
    int InView(const cCharaActor& chara, int ignoreX, int ignoreY) const {
        return chara.IsInView(ignoreX, ignoreY, view);
    }
    void SetScreenRect(cCharaActor& chara) const { chara.UpdateScreenRect(view); }
    CheckedVector<std::uint8_t>& GroupFlags() const { return groupFlags; }
};

// Whether a character of this record may, in its presence test, read what the bookkeeping of
// the tick writes of another character: a flag of its activation group (raised by characters
// after it in the walk) or the screen box of its target (which the target's activation check
// refreshes).
bool PresenceAsksOthers(const cEdChara& record);
