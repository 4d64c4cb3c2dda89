/*
 * Records each shot list's hit-box bounds during the projectiles' pass; MayMeet answers yes unless
 * finished bounds match the given stamp.
 */
#include "stage/projectiles/shot_bounds.h"

void ShotBounds::Start(std::size_t lists) {
    m_holds = false;
    m_bounds.assign(lists, BoxExtremes{});
}

void ShotBounds::Finish(std::uint64_t stamp) {
    m_stamp = stamp;
    m_holds = true;
}

bool ShotBounds::MayMeet(std::uint64_t stamp, int list, const HitBoxSet& box) const {
    // Any doubt answers yes, so a list is never skipped wrongly.
    if (!m_holds || stamp != m_stamp || list < 0 ||
        static_cast<std::size_t>(list) >= m_bounds.size())
        return true;
    return m_bounds[static_cast<std::size_t>(list)].MayMeet(box);
}
