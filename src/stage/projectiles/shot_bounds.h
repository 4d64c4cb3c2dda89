// The bounds of the hit boxes of each shot list, as the projectiles' pass of a tick leaves
// them. Nothing but that pass and the making of a shot moves a projectile's hit box, and a
// made shot changes the projectile list's stamp: while the stamp is the one noted at the end of
// the pass, no hit box of a list lies outside its bounds. The hit pass then passes over a list
// whose bounds meet none of the actors it tests, instead of asking every shot in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"
#include "stage/collision/box_extremes.h"

class ShotBounds {
public:
    // Empty bounds for `lists` shot lists; they hold nothing until Finish.
    void Start(std::size_t lists);
    // A shot of that list (none when it is not in one) with its hit box as it is now. Every
    // shot's tick ends here.
    void Add(int list, const HitBoxSet& box) {
        if (list < 0 || static_cast<std::size_t>(list) >= m_bounds.size()) return;
        m_bounds[static_cast<std::size_t>(list)].Add(box);
    }
    // The pass is over; the bounds hold while the projectile list keeps this stamp.
    void Finish(std::uint64_t stamp);
    // Whether some shot of the list may meet the box (closed intervals, as the hit pass tests
    // them): always when the bounds do not hold for the stamp given.
    bool MayMeet(std::uint64_t stamp, int list, const HitBoxSet& box) const;

private:
    std::vector<BoxExtremes> m_bounds;
    std::uint64_t m_stamp = 0;
    bool m_holds = false;
};
