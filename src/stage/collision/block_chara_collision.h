// Block characters as moving solid blocks: how the hero and the ordinary characters are
// pushed out of them, stand on them and are carried along, bump their heads on them and are
// crushed between them (or between one and the block map).
//
// A block character takes part (is active) while it is in the character list with its
// block-character flag set, not dying, present, and not the actor itself (by serial). Every
// pass here walks only those of the list's block characters (BlockCharas, stage_objects.h) whose
// boxes may meet the box it tests, in list order (block_chara_index.h), so an actor's turn costs
// what the block characters near it number, not all the characters. The
// play frame runs, for every actor each tick: RideBlockChara before the horizontal step while
// the actor rides, CollideBlockCharas after its block collision, then the block rechecks.
//
// A ride names its platform by serial, never by a pointer kept across ticks: a platform
// removed meanwhile is simply found by no one, and the actor leaves the ride.
#pragma once

#include <cstdint>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"
#include "stage/actors/stage_objects.h"
#include "stage/collision/block_collision.h"

class BlockCharaLeashes;
class cCharaActor;

// The actor against the active block characters of `charas`: contact flags, pushes, landing
// and riding, the triggers, the nudge out of map blocks and keeping the ride. kCollideDeath
// (2) when the actor is crushed or, flying with block mode 2, touches a block character;
// otherwise 0. A flyer that passes through blocks is left alone.
int CollideBlockCharas(cActorBase& actor, ObjectList<cCharaActor>& charas);
// CollideBlockCharas the general way: every call that is not a flyer passing through blocks
// gathers, applies, raises, tests and nudges, without asking first whether the block
// characters leave the actor alone, nor answering a walker by its held answer. What the
// shortcuts of CollideBlockCharas and CollideBlockCharasThenRecheck must equal.
int CollideBlockCharasInFull(cActorBase& actor, ObjectList<cCharaActor>& charas);

// The rest of a walker's call once the answer it holds said that its box meets no block
// character: `near`, the block characters it holds (of `leashes`), found for the box `start` at
// the leashes' comparison `syncs`. The general way, each part answered by that answer while the
// box and the block characters are as they were then; the call's triggers come first, and
// should a flow of theirs move the walker or a block character, the parts after them ask anew.
int CollideHeldClear(cActorBase& actor, ObjectList<cCharaActor>& charas, BlockCharaLeashes& leashes,
                     const std::vector<cCharaActor*>& near, std::uint64_t syncs,
                     const DoubleRect& start);

// Whether any of the four contact flags of the block collision is up.
inline bool HasContact(const cActorBase& actor) {
    return actor.m_bContactLeft || actor.m_bContactRight || actor.m_bContactUp ||
           actor.m_bContactDown;
}

// Most calls of most stages: no contact flag, no ride, no block character, and so nothing
// for CollideBlockCharas to gather, raise, test or nudge, whatever the actor's flight: the
// call changes nothing and answers kCollideOk. (A rider is asked about first: it never takes
// this way.)
inline bool BlockCharasLeaveAlone(const cActorBase& actor, const ObjectList<cCharaActor>& charas) {
    return actor.m_bRiding == 0 && !HasContact(actor) && NoBlockCharas(charas);
}

// CollideBlockCharas, then RecheckBlocks, as a character's turn runs them; the first's
// result. `clear`: the box is one the rechecks find meeting no block (CharaMotion::Clear).
// When the block characters leave such a box alone, the rechecks too change nothing, and
// neither call is made. Inline, so that the turn of a character far from every block and
// block character makes no call here at all, and any other takes the two calls it always did.
inline int CollideBlockCharasThenRecheck(cActorBase& actor, ObjectList<cCharaActor>& charas,
                                         bool clear) {
    if (clear && BlockCharasLeaveAlone(actor, charas)) return kCollideOk;
    const int result = CollideBlockCharas(actor, charas);
    RecheckBlocks(actor);
    return result;
}

// Carries a riding walker along with its platform: the platform's horizontal move since it
// was last seen joins the actor's velocity; a flying or falling platform's vertical move
// becomes the actor's vertical velocity. Raises the platform's ride triggers.
void RideBlockChara(cActorBase& actor, ObjectList<cCharaActor>& charas);

// One-axis resolution of a flyer whose pusher moves away from it. horizontalCandidate set:
// the pusher was beside it, so the top and bottom edges are probed instead; clear: the left
// and right edges.
void RecheckAxisBlockCharas(cActorBase& actor, ObjectList<cCharaActor>& charas,
                            bool horizontalCandidate);

// Whether the ridden block character (by serial) is active and overlaps the strip from the
// box's bottom edge to 5 dots below it.
bool IsOnRiddenBlockChara(const cActorBase& actor, const ObjectList<cCharaActor>& charas);

// The first active block character overlapping that strip, or null.
const cCharaActor* FindBlockCharaUnderFeet(const cActorBase& actor,
                                           const ObjectList<cCharaActor>& charas);

// Whether each of the box's four corner points (the lower two one dot up), taken from the
// actor's box or from `box`, lies inside some active block character.
bool AreCornersInBlockCharas(const cActorBase& actor, const ObjectList<cCharaActor>& charas,
                             const DoubleRect& box);

// As OverlapsBlockChara for the given box, skipping also the block character whose serial is
// `excludedSerial`.
bool OverlapsOtherBlockChara(const cActorBase& actor, const ObjectList<cCharaActor>& charas,
                             const DoubleRect& box, std::int32_t excludedSerial);

// Calls of walkers answered by their held answer alone (nothing met, nothing raised, only the
// ride kept), since the start: what the tests read to know that that way ran.
std::uint64_t QuietWalkerTurns();
