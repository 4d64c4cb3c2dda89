// The shots' presence flags of a tick, written late.
//
// At the start of every tick each shot is marked present, and on screen when it lies in the
// view as the view stands then. A volley keeps hundreds of thousands of shots alive, and a
// walk over all of them costs the memory it reads; the projectiles' pass of the same tick
// walks them all again a little later. So the presence pass only notes what the marks depend
// on (the view's place, and the last shot it covers), and the marks are written in the
// projectiles' walk, which reads the same members anyway: one walk instead of two.
//
// This gives the same flags because nothing between the two moves a shot (a shot moves only in
// its own tick, and a shot made in between comes after the last one covered, so it keeps the
// flags it was made with), and nothing reads them: whatever would (the draw, the hit pass, a
// command that ends the shots on screen, the next presence pass) settles the note first, by the
// general walk over the shots it covers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/store_changed.h"
#include "stage/actors/game_object.h"
#include "stage/projectiles/projectile.h"

struct PendingShotPresence {
    // Whether the marks of the last presence pass are still to be written.
    bool pending = false;
    // The view's place at that pass.
    double sx = 0;
    double sy = 0;
    // The last shot of the list then: the shots after it were made since, and keep their flags.
    ObjectId lastId = kNoObject;
};

// How many shots of the list's ids (list order) a note covers: those up to its last one.
inline std::size_t ShotsCovered(const std::vector<ObjectId>& ids, const PendingShotPresence& note) {
    return static_cast<std::size_t>(std::upper_bound(ids.begin(), ids.end(), note.lastId) -
                                    ids.begin());
}

// The marks of one shot: present, and on screen when it lies in the view at (sx, sy). A flag is
// written only when it changes, so that a shot whose flags stay as they were is not written
// back.
[[gnu::always_inline]] inline void MarkShotPresence(cProjectile& shot, double sx, double sy) {
    StoreChanged(shot.m_bPresent, 1);
    StoreChanged(shot.m_bOnScreen, shot.InViewX(sx) && shot.InViewY(sy) ? 1 : 0);
}
