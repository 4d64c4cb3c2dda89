#include "stage/collision/block_chara_collision.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "base/log.h"
#include "data/project/stage_record.h"
#include "stage/actors/actor.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_chara_index.h"
#include "stage/collision/block_collision.h"
#include "stage/collision/block_map.h"
#include "stage/collision/broad_phase.h"
#include "stage/play/stage_state.h"

namespace {

// The strip under the feet in which a platform still carries the actor.
constexpr double kFeetReach = 5;
// The nudge out of map blocks after a push: at most this many steps of this size per side.
constexpr int kNudgeSteps = 15;
constexpr double kNudgeStep = 0.1;
// A walker pushed sideways ends this far from the pusher's edge, a flyer on the next dot.
constexpr double kWalkerSideGap = 0.5;

bool IsPlayerOperated(const cActorBase& actor) {
    return actor.m_nOperator == 0;
}

// The stage's ticks per frame as a double; 0 while no tick runs, so every threshold divided
// by it is 0 instead of a division by zero.
double PerTick(double value) {
    const double b = EdStageWork.speed.dSubSteps;
    return b > 0 ? value / b : 0.0;
}

// The block characters of the list (those with the flag set, in list order) whose boxes may
// meet a box (a superset of those that do; every pass makes its exact tests itself), as
// references: no pass here needs to look at any other character. The asking actor's held
// answer serves when it may (block_chara_leashes.h); otherwise the index answers.
// (A plain iterator rather than a view: clang 14 cannot compile the standard library's views.)
class Blocks {
public:
    Blocks(const ObjectList<cCharaActor>& charas, const cActorBase& asking,
           const DoubleRect& near) {
        // The held list, or the index's own list: no pass asks again while it walks its
        // candidates. Should one ever do so, it gathers into a list of its own and leaves the
        // outer pass's as it is.
        if (Depth()++ == 0) {
            if (BlockCharaLeashes* leashes = BlockCharaIndex::Held(charas, asking))
                if ((list_ = leashes->Near(near, asking))) return;
            BlockCharaIndex& index = BlockCharaIndex::Of(charas, asking);
            list_ = &Charas(index, index.Near(near, asking.m_Kept.nearBlockCharas));
        } else {
            BlockCharaIndex& index = BlockCharaIndex::Of(charas, asking);
            std::vector<std::uint32_t>& places = Buffers().places;
            index.NearUncached(near, places);
            list_ = &Charas(index, places);
        }
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks() { --Depth(); }

    struct Iterator {
        std::vector<cCharaActor*>::const_iterator at;
        cCharaActor& operator*() const { return **at; }
        Iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {list_->begin()}; }
    Iterator end() const { return {list_->end()}; }

private:
    // The passes under way, and the lists of each, kept from call to call.
    static std::size_t& Depth() {
        static std::size_t depth = 0;
        return depth;
    }
    struct Lists {
        std::vector<std::uint32_t> places;
        std::vector<cCharaActor*> charas;
    };
    static Lists& Buffers() {
        static std::deque<Lists> buffers;
        const std::size_t pass = Depth() - 1;
        while (buffers.size() <= pass) buffers.emplace_back();
        return buffers[pass];
    }
    // The index's places as the characters there.
    static const std::vector<cCharaActor*>& Charas(const BlockCharaIndex& index,
                                                   const std::vector<std::uint32_t>& places) {
        std::vector<cCharaActor*>& out = Buffers().charas;
        out.clear();
        for (const std::uint32_t place : places) out.push_back(&index.At(place));
        return out;
    }

    const std::vector<cCharaActor*>* list_ = nullptr;
};

bool IsActive(const cCharaActor& chara, const cActorBase& actor) {
    return chara.m_Chara.b32Mode != 0 && chara.m_bDying == 0 && chara.m_bPresent != 0 &&
           chara.m_nSerial != actor.m_nSerial;
}

bool Contains(const DoubleRect& box, double x, double y) {
    return box.left <= x && x <= box.right && box.top <= y && y <= box.bottom;
}

// The box around two boxes, each taken with its edges in order: whatever meets either meets it.
DoubleRect Hull(const DoubleRect& a, const DoubleRect& b) {
    return {
        std::min({a.left, a.right, b.left, b.right}), std::min({a.top, a.bottom, b.top, b.bottom}),
        std::max({a.left, a.right, b.left, b.right}), std::max({a.top, a.bottom, b.top, b.bottom})};
}

// How far two boxes overlap on each axis, measured from the side where B's near edge lies
// inside A; 0 on both axes when they do not overlap.
struct Overlap {
    double h = 0;
    double v = 0;
};
Overlap MeasureOverlap(const DoubleRect& a, const DoubleRect& b) {
    if (!Intersects(a, b)) return {};
    Overlap o;
    o.h = (a.right >= b.left && b.left > a.left) ? a.right - b.left + 1 : b.right - a.left + 1;
    o.v = (a.bottom >= b.top && b.top > a.top) ? a.bottom - b.top + 1 : b.bottom - a.top + 1;
    return o;
}

// The strip under the feet in which a platform carries the actor.
DoubleRect FeetStrip(const cActorBase& actor) {
    return {actor.m_dX, actor.m_dBottom, actor.m_dRight, actor.m_dBottom + kFeetReach};
}

// The edges of a box as degenerate rectangles, the corner dots left out.
DoubleRect LeftEdge(const DoubleRect& r) {
    return {r.left, r.top + 1, r.left, r.bottom - 1};
}
DoubleRect RightEdge(const DoubleRect& r) {
    return {r.right, r.top + 1, r.right, r.bottom - 1};
}
DoubleRect TopEdge(const DoubleRect& r) {
    return {r.left + 1, r.top, r.right - 1, r.top};
}
DoubleRect BottomEdge(const DoubleRect& r) {
    return {r.left + 1, r.bottom, r.right - 1, r.bottom};
}

// A push the block characters ask for on one side, with the block character that asks. A
// position may be any double (a giant actor near the map's top may need a negative one), so
// "none" is a state of its own.
struct Candidate {
    bool has = false;
    double pos = 0;
    double speed = 0;
    std::int32_t serial = 0;
    ObjectId id = kNoObject;

    void Offer(double p, bool larger, const cCharaActor& chara, double chargeSpeed) {
        if (has && (larger ? !(p > pos) : !(p < pos))) return;
        has = true;
        pos = p;
        speed = chargeSpeed;
        serial = chara.m_nSerial;
        id = chara.Id();
    }
};

struct Candidates {
    Candidate pushRight;  // a block character on the left: the new left
    Candidate pushLeft;   // one on the right
    Candidate pushDown;   // one above: the new top
    Candidate stand;      // one below: the new top on it
};

void SetLeft(cActorBase& actor, double left) {
    actor.m_dX = left;
    actor.m_dRight = left + actor.m_nBoxW - 1;
    actor.OnMovedX();
}

void SetTop(cActorBase& actor, double top) {
    actor.m_dY = top;
    actor.m_dBottom = top + actor.m_nBoxH - 1;
    actor.OnMovedY();
}

bool RidesSerial(const cActorBase& actor, std::int32_t serial) {
    return actor.m_bRiding != 0 && actor.m_nRideSerial == serial;
}

// The map test of a candidate place: the corner cells of the actor's present cell rectangle.
// The candidate's own cells are not looked at; stored games were tuned on this answer.
bool ProbeMapBlocked(const cActorBase& actor) {
    const std::int32_t cell =
        FindCornerBlock(actor.m_nCellLeft, actor.m_nCellTop, actor.m_nCellRight,
                        actor.m_nCellBottom, actor.m_nGroup);
    return Stage.BlockMap.HitType(cell, actor.m_nGroup) != kHitNone;
}

// The first block character of that serial in list order, or null: the one the actor holds
// while its answer serves, else the index's.
[[gnu::noinline]] cCharaActor* FindAndHoldBySerial(const ObjectList<cCharaActor>& charas,
                                                   const cActorBase& asking, std::int32_t serial,
                                                   BlockCharaLeashes* leashes) {
    cCharaActor* lift =
        BlockCharaIndex::Of(charas, asking).FindWithSerial(serial, [serial](const cCharaActor& x) {
            return x.m_Chara.b32Mode != 0 && x.m_nSerial == serial;
        });
    if (leashes) leashes->HoldLift(asking, serial, lift);
    return lift;
}
inline cCharaActor* FindBySerial(const ObjectList<cCharaActor>& charas, const cActorBase& asking,
                                 std::int32_t serial) {
    BlockCharaLeashes* leashes = BlockCharaIndex::Held(charas, asking);
    cCharaActor* lift = nullptr;
    if (leashes && leashes->HeldLift(asking, serial, lift)) return lift;
    return FindAndHoldBySerial(charas, asking, serial, leashes);
}

// The platform's flows that a rider raises: 16 for the hero's kind only, 17 for everyone.
void RaiseRiddenTriggers(cCharaActor& platform, const cActorBase& rider) {
    if (IsPlayerOperated(rider)) platform.TriggerFlows(kTriggerRiddenByHero);
    platform.TriggerFlows(kTriggerRiddenByChara);
}

// --- Flyers ---

void GatherFlying(cActorBase& actor, ObjectList<cCharaActor>& charas, Candidates& c,
                  bool& touched) {
    const DoubleRect box = BoxOf(actor);
    for (const cCharaActor& x : Blocks(charas, actor, box)) {
        if (!IsActive(x, actor)) continue;
        const DoubleRect xb = BoxOf(x);
        if (!Intersects(box, xb)) continue;
        touched = true;
        const Overlap o = MeasureOverlap(box, xb);
        if (o.h > o.v) {
            if (Intersects(TopEdge(box), xb)) {
                actor.m_bContactUp = 1;
                c.pushDown.Offer(xb.bottom + 1, true, x, x.m_dVY);
            }
            if (Intersects(BottomEdge(box), xb)) {
                actor.m_bContactDown = 1;
                c.stand.Offer(xb.top - actor.m_nBoxH, false, x, x.m_dVY);
            }
        } else {
            if (Intersects(LeftEdge(box), xb)) {
                actor.m_bContactLeft = 1;
                c.pushRight.Offer(xb.right + 1, true, x, x.m_dVX);
            }
            if (Intersects(RightEdge(box), xb)) {
                actor.m_bContactRight = 1;
                c.pushLeft.Offer(xb.left - actor.m_nBoxW, false, x, x.m_dVX);
            }
        }
    }
}

void ApplyFlying(cActorBase& actor, ObjectList<cCharaActor>& charas, const Candidates& c) {
    // A block character that moves away while the actor does not follow it would drag the
    // actor along: the other axis is resolved instead.
    if (c.pushRight.has) {
        actor.m_dMoveVX = 0;
        if (c.pushRight.speed < 0 && !(actor.m_dVX < 0)) {
            actor.m_bContactLeft = 0;
            RecheckAxisBlockCharas(actor, charas, true);
        } else {
            actor.m_bLeftRide = 1;
            SetLeft(actor, c.pushRight.pos);
        }
    }
    if (c.pushLeft.has) {
        actor.m_dMoveVX = 0;
        if (c.pushLeft.speed > 0 && !(actor.m_dVX > 0)) {
            actor.m_bContactRight = 0;
            RecheckAxisBlockCharas(actor, charas, true);
        } else {
            actor.m_bLeftRide = 1;
            SetLeft(actor, c.pushLeft.pos);
        }
    }
    if (c.pushDown.has) {
        actor.m_dMoveVY = 0;
        if (c.pushDown.speed < 0 && !(actor.m_dVY < 0)) {
            actor.m_bContactUp = 0;
            RecheckAxisBlockCharas(actor, charas, false);
        } else {
            SetTop(actor, c.pushDown.pos);
        }
    }
    if (c.stand.has) {
        actor.m_dMoveVY = 0;
        if (c.stand.speed > 0 && !(actor.m_dVY > 0)) {
            actor.m_bContactDown = 0;
            RecheckAxisBlockCharas(actor, charas, false);
        } else {
            SetTop(actor, c.stand.pos);
        }
    }
}

// --- Walkers ---

// Lands the actor on x, or keeps the higher platform it already found.
void OfferPlatform(cActorBase& actor, const cCharaActor& x, Candidates& c) {
    const double top = x.m_dY - actor.m_nBoxH;
    if (c.stand.has && !(top < c.stand.pos)) return;
    c.stand.Offer(top, false, x, x.m_dVY);
    actor.m_nRideSerial = x.m_nSerial;
    actor.m_rcRide = BoxOf(x);
}

void OfferPushRight(cActorBase& actor, const cCharaActor& x, Candidates& c) {
    actor.m_bContactLeft = 1;
    c.pushRight.Offer(x.m_dRight + 1 + kWalkerSideGap, true, x, x.m_dVX);
}

void OfferPushLeft(cActorBase& actor, const cCharaActor& x, Candidates& c) {
    actor.m_bContactRight = 1;
    c.pushLeft.Offer(x.m_dX - actor.m_nBoxW - kWalkerSideGap, false, x, x.m_dVX);
}

void GatherWalking(cActorBase& actor, ObjectList<cCharaActor>& charas, Candidates& c,
                   bool& touched) {
    const DoubleRect box = BoxOf(actor);
    const DoubleRect prev = actor.m_rcSaved;
    const std::int32_t h = actor.m_nBoxH;
    const DoubleRect upper{box.left, box.top, box.right, box.top + h / 2};
    const DoubleRect feet{box.left + 1, box.bottom - h / 3, box.right - 1, box.bottom};
    // Where the actor came from across, at its present height: a fall that passed a
    // platform's top within one step still meets the platform's previous box.
    const DoubleRect swept{prev.left, box.top, prev.right, box.bottom};
    const double fastFall = PerTick(2);
    const double ceilingMargin = PerTick(0.4);

    for (const cCharaActor& x : Blocks(charas, actor, box)) {
        if (!IsActive(x, actor)) continue;
        const DoubleRect xb = BoxOf(x);
        if (!Intersects(box, xb)) continue;
        touched = true;
        const DoubleRect& xprev = x.m_rcSaved;

        if (Intersects(upper, xb)) {
            const bool sweptMeets = Intersects(swept, xprev);
            if (actor.m_dVY > fastFall && sweptMeets && prev.top < xprev.top) {
                ErrorLog("D Hit");
                if (x.m_dVY < 0) actor.m_bContactDown = 1;
                OfferPlatform(actor, x, c);
                continue;
            }
            const Overlap o = MeasureOverlap(upper, xb);
            const bool headOn = o.h - o.v > ceilingMargin && box.bottom > xb.bottom;
            const bool fromBelow = sweptMeets && prev.top > xprev.top && !Intersects(prev, xb);
            if (headOn || fromBelow) {
                if (x.m_dVY > 0) actor.m_bContactUp = 1;
                c.pushDown.Offer(xb.bottom + 1, true, x, x.m_dVY);
                if (actor.m_bRiding != 0 && actor.m_dVY < 0) actor.m_bContactDown = 1;
                continue;
            }
            // A side: the edge the actor moves toward is asked first, and decides.
            const bool leftFirst = actor.m_dVX < 0;
            const bool leftTouches = Intersects(LeftEdge(upper), xb);
            const bool rightTouches = Intersects(RightEdge(upper), xb);
            if (leftFirst) {
                if (leftTouches)
                    OfferPushRight(actor, x, c);
                else if (rightTouches)
                    OfferPushLeft(actor, x, c);
            } else {
                if (rightTouches)
                    OfferPushLeft(actor, x, c);
                else if (leftTouches)
                    OfferPushRight(actor, x, c);
            }
            continue;
        }

        // Only the lower half meets it: a side, or something to stand on.
        const Overlap o = MeasureOverlap(box, xb);
        if (o.h < o.v) {
            if (Intersects(RightEdge(box), xb)) OfferPushLeft(actor, x, c);
            if (Intersects(LeftEdge(box), xb)) OfferPushRight(actor, x, c);
        } else if (Intersects(feet, xb)) {
            if (x.m_dVY < 0) actor.m_bContactDown = 1;
            OfferPlatform(actor, x, c);
        }
    }
}

// The first active block character whose box meets the actor's upper half pushes it down
// under itself; false when there is none.
bool PushDownUnderUpperHalf(cActorBase& actor, ObjectList<cCharaActor>& charas, bool markContact) {
    const DoubleRect box = BoxOf(actor);
    const DoubleRect upper{box.left, box.top, box.right, box.top + actor.m_nBoxH / 2};
    for (const cCharaActor& x : Blocks(charas, actor, upper)) {
        if (!IsActive(x, actor)) continue;
        if (MeasureOverlap(upper, BoxOf(x)).v <= 0) continue;
        if (markContact && x.m_dVY > 0) actor.m_bContactUp = 1;
        actor.m_dMoveVY = 0;
        actor.m_bJumping = 1;
        actor.m_bAirborne = 1;
        actor.m_bHitCeiling = 1;
        actor.m_dVY = x.m_dVY;
        SetTop(actor, x.m_dBottom + 1);
        return true;
    }
    return false;
}

void StandOnPlatform(cActorBase& actor, ObjectList<cCharaActor>& charas, const Candidate& stand) {
    actor.m_dMoveVY = 0;
    if (actor.m_bRiding == 0) {
        actor.m_bRiding = 1;
        if (cCharaActor* platform = charas.Find(stand.id)) RaiseRiddenTriggers(*platform, actor);
    }
    SetTop(actor, stand.pos);
    actor.m_dVY = 0;
    actor.m_nJumpCount = 0;
    actor.m_bJumping = 0;
    actor.m_bAirborne = 0;
    actor.m_bFalling = 0;
    actor.m_bKnocked = 0;
    if (IsPlayerOperated(actor))
        Stage.Player[0].m_bJumpForbidden = 0;
    else
        actor.m_bHitCeiling = 0;
}

// Applies the walker's candidates; true when it landed on a platform in this call.
bool ApplyWalking(cActorBase& actor, ObjectList<cCharaActor>& charas, Candidates& c,
                  double startLeft) {
    bool landed = false;
    const bool squeezed = c.pushRight.has && c.pushLeft.has;
    if (!c.pushDown.has || c.stand.has) {
        if (squeezed && !c.stand.has && !c.pushDown.has) {
            PushDownUnderUpperHalf(actor, charas, false);
            actor.m_bContactLeft = 0;
            actor.m_bContactRight = 0;
            c.pushRight.has = false;
            c.pushLeft.has = false;
        } else if (c.stand.has && !squeezed) {
            // On a descending platform the place is asked first: no landing into a block.
            if (c.stand.speed > 0 && ProbeMapBlocked(actor)) {
                actor.m_bRiding = 0;
            } else {
                StandOnPlatform(actor, charas, c.stand);
                landed = true;
            }
        }
    } else if (c.pushDown.has) {
        // Under a rising block character the place is asked first: no push into a block or
        // into another block character.
        const DoubleRect place{actor.m_dX, c.pushDown.pos, actor.m_dRight, actor.m_dBottom};
        const bool refused = c.pushDown.speed < 0 &&
                             (ProbeMapBlocked(actor) ||
                              OverlapsOtherBlockChara(actor, charas, place, c.pushDown.serial));
        if (!refused) {
            actor.m_bJumping = 1;
            actor.m_bAirborne = 1;
            actor.m_bHitCeiling = 1;
            actor.m_dMoveVY = 0;
            actor.m_dVY = c.pushDown.speed;
            SetTop(actor, c.pushDown.pos);
            RecheckBlocksY(actor);
        }
    }

    // The side pushes; a push by the carrying platform is no leaving of the ride.
    for (const Candidate* push : {&c.pushRight, &c.pushLeft}) {
        if (!push->has) continue;
        actor.m_dMoveVX = 0;
        if (!RidesSerial(actor, push->serial)) actor.m_bLeftRide = 1;
        SetLeft(actor, push->pos);
    }
    if (c.pushRight.has && c.pushLeft.has && !c.stand.has) {
        SetLeft(actor, startLeft);
        PushDownUnderUpperHalf(actor, charas, true);
        actor.m_bContactLeft = 0;
        actor.m_bContactRight = 0;
    }
    return landed;
}

// NudgeOutOfBlocks for an actor that touches something.
[[gnu::noinline]] void NudgeTouchingSides(cActorBase& actor) {
    struct Side {
        std::int32_t cActorBase::*flag;
        double dx;
        double dy;
    };
    const Side sides[] = {
        {&cActorBase::m_bContactLeft, -kNudgeStep, 0},
        {&cActorBase::m_bContactRight, kNudgeStep, 0},
        {&cActorBase::m_bContactUp, 0, -kNudgeStep},
        {&cActorBase::m_bContactDown, 0, kNudgeStep},
    };
    for (const Side& side : sides) {
        if (actor.*side.flag == 0) continue;
        for (int i = 0; i < kNudgeSteps && actor.TouchesSolidBlock(); ++i) {
            if (side.dx != 0)
                SetLeft(actor, actor.m_dX + side.dx);
            else
                SetTop(actor, actor.m_dY + side.dy);
        }
    }
}

// After a push the actor may stand in a map block: it moves back against the push, a tenth
// of a dot at a time, a limited number of times per side.
inline void NudgeOutOfBlocks(cActorBase& actor) {
    // Most actors touch nothing in a tick: no side is nudged, and no flag can change.
    if (HasContact(actor)) NudgeTouchingSides(actor);
}

// While an active block character of the ride's serial meets the strip under the feet, the
// first block character of that serial in list order (FindBySerial's); otherwise null.
cCharaActor* RiddenPlatformUnderFeet(const cActorBase& actor,
                                     const ObjectList<cCharaActor>& charas) {
    const std::int32_t serial = actor.m_nRideSerial;
    const DoubleRect strip = FeetStrip(actor);
    for (const cCharaActor& x : Blocks(charas, actor, strip))
        if (x.m_nSerial == serial && IsActive(x, actor) && Intersects(strip, BoxOf(x)))
            return FindBySerial(charas, actor, serial);
    return nullptr;
}

// The ride goes on while the platform (or another one) is under the feet.
// Takes the ride on with `platform`, or leaves it when there is none.
void RideOnWith(cActorBase& actor, const cCharaActor* platform) {
    if (!platform) {
        actor.LeaveRide(1);
        return;
    }
    actor.m_nJumpCount = 0;
    actor.m_bKnocked = 0;
    actor.m_nRideSerial = platform->m_nSerial;
    actor.m_rcRide = BoxOf(*platform);
}

void KeepRide(cActorBase& actor, ObjectList<cCharaActor>& charas) {
    if (actor.m_dKnockVY < 0) {
        actor.LeaveRide(1);
        return;
    }
    const cCharaActor* platform = RiddenPlatformUnderFeet(actor, charas);
    if (!platform) platform = FindBlockCharaUnderFeet(actor, charas);
    RideOnWith(actor, platform);
}

// What a pass over the block characters an actor holds finds on the strip under its feet, in
// list order: the first active one of the ride's serial, and the first active one of any.
struct StripFinds {
    const cCharaActor* ridden = nullptr;
    const cCharaActor* any = nullptr;
};

// One pass over the held candidates: false as soon as an active one meets the actor's box
// (when `askBox`), and the strip finds on the way (complete when the pass ends).
inline bool ScanHeld(const cActorBase& actor, const std::vector<cCharaActor*>& near, bool askBox,
                     StripFinds& finds) {
    const DoubleRect box = BoxOf(actor);
    const DoubleRect strip = FeetStrip(actor);
    const std::int32_t serial = actor.m_nRideSerial;
    for (const cCharaActor* x : near) {
        const DoubleRect xb = BoxOf(*x);
        // The box and the strip share their edges across: what misses one that way misses
        // both, and is passed over before anything else is read.
        if (!(box.left <= xb.right && box.right >= xb.left)) continue;
        const bool inBox = askBox && box.top <= xb.bottom && box.bottom >= xb.top;
        const bool onStrip = strip.top <= xb.bottom && strip.bottom >= xb.top;
        if (!(inBox || onStrip) || !IsActive(*x, actor)) continue;
        if (inBox) return false;
        if (!finds.any) finds.any = x;
        if (!finds.ridden && x->m_nSerial == serial) finds.ridden = x;
    }
    return true;
}

// KeepRide by what a pass over the block characters the actor holds for a region around the
// strip under its feet found there: the same questions over the same candidates.
inline void KeepRideFound(cActorBase& actor, const ObjectList<cCharaActor>& charas,
                          BlockCharaLeashes& leashes, const StripFinds& finds) {
    if (actor.m_dKnockVY < 0) {
        actor.LeaveRide(1);
        return;
    }
    if (!finds.ridden) {
        RideOnWith(actor, finds.any);
        return;
    }
    const std::int32_t serial = actor.m_nRideSerial;
    cCharaActor* lift = nullptr;
    if (!leashes.HeldLift(actor, serial, lift))
        lift = FindAndHoldBySerial(charas, actor, serial, &leashes);
    RideOnWith(actor, lift);
}

bool IsCrushedByContacts(const cActorBase& actor) {
    return (actor.m_bContactLeft && actor.m_bContactRight) ||
           (actor.m_bContactUp && actor.m_bContactDown);
}

// The triggers a walker raises after its candidates are applied: a hit when it touched a block
// character or rides one, and a ride while it rides.
void RaiseWalkerTriggers(cActorBase& actor, bool touched) {
    if (touched || actor.m_bRiding != 0) actor.TriggerFlows(kTriggerBlockCharaHit);
    if (actor.m_bRiding != 0) actor.TriggerFlows(kTriggerBlockCharaRide);
}

// The general way, for every actor but a flyer that passes through blocks: the candidates
// gathered and applied, the triggers raised, the crush tested (by the contact flags, or by
// every corner of the box, as it is or as it was, lying in a block character), the nudge out
// of map blocks, and the ride kept. Out of line, so that the calls answered without it do
// not prepare its frame.
[[gnu::noinline]] int CollideWithBlockCharas(cActorBase& actor, ObjectList<cCharaActor>& charas) {
    const DoubleRect start = BoxOf(actor);
    bool touched = false;
    bool landed = false;
    if (actor.m_bFlying != 0) {
        Candidates c;
        GatherFlying(actor, charas, c, touched);
        if (touched) actor.TriggerFlows(kTriggerBlockCharaHit);
        if (actor.m_nBlockMode == 2) {
            if (c.pushRight.has || c.pushLeft.has || c.pushDown.has || c.stand.has)
                return kCollideDeath;
        } else {
            ApplyFlying(actor, charas, c);
        }
    } else {
        Candidates c;
        GatherWalking(actor, charas, c, touched);
        landed = ApplyWalking(actor, charas, c, start.left);
        RaiseWalkerTriggers(actor, touched);
    }

    int result = kCollideOk;
    if (IsCrushedByContacts(actor) || AreCornersInBlockCharas(actor, charas, start))
        result = kCollideDeath;
    else
        NudgeOutOfBlocks(actor);
    if (actor.m_bRiding != 0 && !landed) KeepRide(actor, charas);
    return result;
}

// --- A walker's held answer ---
//
// Most calls of a walker near block characters find by the answer it holds (the block
// characters near it, block_chara_leashes.h) that its box meets none of them: nothing is
// gathered or applied, and no corner of the box is covered while it and they stay where they
// are. The step below is the general way for such a call, each of its parts answered by what
// the held answer already says; should a trigger's flow move the walker or a block character,
// the parts after it ask the general way again.

// Whether the box and the block characters are still as they were when the walker's held
// answer said that its box meets none (the triggers of the call may have run flows).
bool StillAsHeld(const cActorBase& actor, const ObjectList<cCharaActor>& charas,
                 const BlockCharaLeashes& leashes, std::uint64_t syncs, const DoubleRect& box) {
    return leashes.StillSynced(charas, syncs) && BoxOf(actor) == box;
}

// CollideHeldClear's work, for the box `start` and the comparison `syncs` the held answer was
// found at.
[[gnu::always_inline]] inline int HeldClearStep(cActorBase& actor, ObjectList<cCharaActor>& charas,
                                                BlockCharaLeashes& leashes,
                                                const std::vector<cCharaActor*>& near,
                                                std::uint64_t syncs, const DoubleRect& start) {
    RaiseWalkerTriggers(actor, false);
    const bool held = StillAsHeld(actor, charas, leashes, syncs, start);
    int result = kCollideOk;
    if (IsCrushedByContacts(actor) || (!held && AreCornersInBlockCharas(actor, charas, start)))
        result = kCollideDeath;
    else
        NudgeOutOfBlocks(actor);
    if (actor.m_bRiding != 0) {
        // Unless the nudge moved it, the strip under the feet lies in the region held. The
        // triggers may have run flows: the candidates are asked again.
        if (held && BoxOf(actor) == start) {
            StripFinds finds;
            ScanHeld(actor, near, false, finds);
            KeepRideFound(actor, charas, leashes, finds);
        } else {
            KeepRide(actor, charas);
        }
    }
    return result;
}

// CollideHeldClear of a walker whose held answer was found just now, for its box as it is.
// Out of line and taking what it was found for itself, so that the quiet call keeps nothing
// for it.
[[gnu::noinline]] int CollideHeldClearNow(cActorBase& actor, ObjectList<cCharaActor>& charas,
                                          BlockCharaLeashes& leashes,
                                          const std::vector<cCharaActor*>& near) {
    return HeldClearStep(actor, charas, leashes, near, leashes.Syncs(), BoxOf(actor));
}

}  // namespace

int CollideHeldClear(cActorBase& actor, ObjectList<cCharaActor>& charas, BlockCharaLeashes& leashes,
                     const std::vector<cCharaActor*>& near, std::uint64_t syncs,
                     const DoubleRect& start) {
    return HeldClearStep(actor, charas, leashes, near, syncs, start);
}

namespace {

// The block characters the walker holds for its box and the strip under its feet, when it
// holds an answer for them (false otherwise).
inline bool HeldNear(const cActorBase& actor, const ObjectList<cCharaActor>& charas,
                     BlockCharaLeashes*& leashes, const std::vector<cCharaActor*>*& near) {
    // Only a box with its edges in order holds its corners: those of another one may each lie
    // in a block character that misses the box.
    if (!(actor.m_dX <= actor.m_dRight && actor.m_dY <= actor.m_dBottom)) return false;
    leashes = BlockCharaIndex::Held(charas, actor);
    if (!leashes) return false;
    // Asked for the strip under the feet too, which the ride asks about at the end of the call:
    // with the edges in order, the box around both.
    near = leashes->NearInOrder(
        {actor.m_dX, actor.m_dY, actor.m_dRight, actor.m_dBottom + kFeetReach}, actor);
    return near != nullptr;
}

// Whether nothing runs between a walker's held answer and the keeping of its ride: no flow
// of a trigger the call raises can start, and no contact flag asks for a crush test or a
// nudge. Then the rest of the call is the keeping of the ride alone.
bool IsQuietWalker(const cActorBase& actor) {
    constexpr std::uint32_t kRaised =
        (1U << kTriggerBlockCharaHit) | (1U << kTriggerBlockCharaRide);
    return (actor.m_bRiding == 0 || (actor.m_nNamedTriggers & kRaised) == 0) && !HasContact(actor);
}

std::uint64_t g_quietWalkerTurns = 0;

// A walker's call: by its held answer when it has one that says its box meets no block
// character (and then, most often, the quiet call: only the ride is kept, by that same
// answer), otherwise the general way.
[[gnu::noinline]] int CollideWalker(cActorBase& actor, ObjectList<cCharaActor>& charas) {
    BlockCharaLeashes* leashes = nullptr;
    const std::vector<cCharaActor*>* near = nullptr;
    StripFinds feet;
    if (!HeldNear(actor, charas, leashes, near) || !ScanHeld(actor, *near, true, feet))
        return CollideWithBlockCharas(actor, charas);
    if (!IsQuietWalker(actor)) return CollideHeldClearNow(actor, charas, *leashes, *near);
    ++g_quietWalkerTurns;
    if (actor.m_bRiding != 0) KeepRideFound(actor, charas, *leashes, feet);
    return kCollideOk;
}

}  // namespace

int CollideBlockCharas(cActorBase& actor, ObjectList<cCharaActor>& charas) {
    if (BlockCharasLeaveAlone(actor, charas)) return kCollideOk;
    if (actor.m_bFlying != 0 && actor.m_nBlockMode == 0) return kCollideOk;
    // Without block characters (most stages) nothing is gathered, no corner is covered and no
    // trigger is raised: what is left is the crush between map blocks and the nudge out of
    // them. A rider takes the whole path, as its triggers may run flows.
    if (actor.m_bRiding == 0 && NoBlockCharas(charas)) {
        if (IsCrushedByContacts(actor)) return kCollideDeath;
        NudgeOutOfBlocks(actor);
        return kCollideOk;
    }
    if (actor.m_bFlying != 0) return CollideWithBlockCharas(actor, charas);
    return CollideWalker(actor, charas);
}

int CollideBlockCharasInFull(cActorBase& actor, ObjectList<cCharaActor>& charas) {
    if (actor.m_bFlying != 0 && actor.m_nBlockMode == 0) return kCollideOk;
    return CollideWithBlockCharas(actor, charas);
}

std::uint64_t QuietWalkerTurns() {
    return g_quietWalkerTurns;
}

namespace {

void Carry(cActorBase& actor, cCharaActor& platform) {
    actor.m_dVX += platform.m_dX - actor.m_rcRide.left;
    if (platform.m_bFlying != 0 || platform.m_bFalling != 0)
        actor.m_dVY = platform.m_dY - actor.m_rcRide.top;
    RaiseRiddenTriggers(platform, actor);
}

[[gnu::noinline]] void RideBlockCharaAsked(cActorBase& actor, ObjectList<cCharaActor>& charas) {
    if (cCharaActor* platform = FindBySerial(charas, actor, actor.m_nRideSerial))
        Carry(actor, *platform);
}

}  // namespace

void RideBlockChara(cActorBase& actor, ObjectList<cCharaActor>& charas) {
    if (actor.m_bFlying != 0) return;
    // Most often the leashes are compared for this tick already and the platform the rider
    // holds serves: FindBySerial's answer without its comparison.
    const BlockCharaLeashes* leashes = BlockCharaIndex::HeldIfCompared(charas, actor);
    cCharaActor* platform = nullptr;
    if (!leashes || !leashes->HeldLift(actor, actor.m_nRideSerial, platform))
        return RideBlockCharaAsked(actor, charas);
    if (platform) Carry(actor, *platform);
}

void RecheckAxisBlockCharas(cActorBase& actor, ObjectList<cCharaActor>& charas,
                            bool horizontalCandidate) {
    const DoubleRect box = BoxOf(actor);
    Candidates c;
    const DoubleRect probes = horizontalCandidate ? Hull(TopEdge(box), BottomEdge(box))
                                                  : Hull(LeftEdge(box), RightEdge(box));
    for (const cCharaActor& x : Blocks(charas, actor, probes)) {
        if (!IsActive(x, actor)) continue;
        const DoubleRect xb = BoxOf(x);
        if (horizontalCandidate) {
            if (Intersects(TopEdge(box), xb)) c.pushDown.Offer(xb.bottom + 1, true, x, x.m_dVY);
            if (Intersects(BottomEdge(box), xb))
                c.stand.Offer(xb.top - actor.m_nBoxH, false, x, x.m_dVY);
        } else {
            if (Intersects(LeftEdge(box), xb)) c.pushRight.Offer(xb.right + 1, true, x, x.m_dVX);
            if (Intersects(RightEdge(box), xb))
                c.pushLeft.Offer(xb.left - actor.m_nBoxW, false, x, x.m_dVX);
        }
    }
    if (c.pushDown.has) {
        actor.m_bContactUp = 1;
        SetTop(actor, c.pushDown.pos);
    }
    if (c.stand.has) {
        actor.m_bContactDown = 1;
        SetTop(actor, c.stand.pos);
    }
    for (const Candidate* push : {&c.pushRight, &c.pushLeft}) {
        if (!push->has) continue;
        (push == &c.pushRight ? actor.m_bContactLeft : actor.m_bContactRight) = 1;
        if (!RidesSerial(actor, push->serial)) actor.m_bLeftRide = 1;
        SetLeft(actor, push->pos);
    }
}

bool IsOnRiddenBlockChara(const cActorBase& actor, const ObjectList<cCharaActor>& charas) {
    return RiddenPlatformUnderFeet(actor, charas) != nullptr;
}

const cCharaActor* FindBlockCharaUnderFeet(const cActorBase& actor,
                                           const ObjectList<cCharaActor>& charas) {
    const DoubleRect strip = FeetStrip(actor);
    for (const cCharaActor& x : Blocks(charas, actor, strip))
        if (IsActive(x, actor) && Intersects(strip, BoxOf(x))) return &x;
    return nullptr;
}

bool AreCornersInBlockCharas(const cActorBase& actor, const ObjectList<cCharaActor>& charas,
                             const DoubleRect& box) {
    const DoubleRect own = BoxOf(actor);
    auto corners = [](const DoubleRect& r, int i, double& x, double& y) {
        x = (i & 1) ? r.right : r.left;
        y = (i & 2) ? r.bottom - 1 : r.top;
    };
    // Every corner lies in the box around both boxes: its block characters serve all four.
    const Blocks near(charas, actor, Hull(own, box));
    for (int i = 0; i < 4; ++i) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        corners(own, i, ax, ay);
        corners(box, i, bx, by);
        bool covered = false;
        for (const cCharaActor& x : near) {
            if (!IsActive(x, actor)) continue;
            const DoubleRect xb = BoxOf(x);
            if (Contains(xb, ax, ay) || Contains(xb, bx, by)) {
                covered = true;
                break;
            }
        }
        if (!covered) return false;
    }
    return true;
}

bool OverlapsOtherBlockChara(const cActorBase& actor, const ObjectList<cCharaActor>& charas,
                             const DoubleRect& box, std::int32_t excludedSerial) {
    for (const cCharaActor& x : Blocks(charas, actor, box)) {
        if (!IsActive(x, actor) || x.m_nSerial == excludedSerial) continue;
        if (Intersects(box, BoxOf(x))) return true;
    }
    return false;
}
