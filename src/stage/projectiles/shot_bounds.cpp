#include "stage/projectiles/shot_bounds.h"

#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

void ShotBounds::Start(std::size_t lists) {
    m_holds = false;
    // Empty: left past right, so that nothing meets it.
    m_bounds.assign(lists, DoubleRect{kInf, kInf, -kInf, -kInf});
}

void ShotBounds::Add(int list, const HitBoxSet& box) {
    if (list < 0 || static_cast<std::size_t>(list) >= m_bounds.size()) return;
    DoubleRect& r = m_bounds[static_cast<std::size_t>(list)];
    // A coordinate that is not a number is left out: the test of that box against any other
    // fails on it whatever the others are, so the box needs no room in the bounds.
    if (box.dLeft < r.left) r.left = box.dLeft;
    if (box.dTop < r.top) r.top = box.dTop;
    if (box.dRight > r.right) r.right = box.dRight;
    if (box.dBottom > r.bottom) r.bottom = box.dBottom;
}

void ShotBounds::Finish(std::uint64_t stamp) {
    m_stamp = stamp;
    m_holds = true;
}

bool ShotBounds::MayMeet(std::uint64_t stamp, int list, const HitBoxSet& box) const {
    if (!m_holds || stamp != m_stamp || list < 0 ||
        static_cast<std::size_t>(list) >= m_bounds.size())
        return true;
    // A shot box s meets the box when box.left <= s.right, box.right >= s.left and so on; some
    // shot of the list can do so only when the extremes of the list can.
    const DoubleRect& r = m_bounds[static_cast<std::size_t>(list)];
    return box.dLeft <= r.right && box.dRight >= r.left && box.dTop <= r.bottom &&
           box.dBottom >= r.top;
}
