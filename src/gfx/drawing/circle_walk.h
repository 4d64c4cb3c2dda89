// The points of the midpoint circle (decision 3 - 2r) that fall on a width x height surface,
// found without walking the whole outline: a radius from a stage may be far larger than the
// screen, and a walk of every step of it would cost the frame.
//
// The walk steps x = 0, 1, ... while y >= x; each step gives the eight points
// (cx +- x, cy +- y) and (cx +- y, cy +- x). Its y at any step has a closed form: its decision
// keeps the midpoint (x, y - 1/2) inside the circle and the next one out, so y(x) is the
// largest y with (2y - 1)^2 < 4r^2 - 4x^2 - 1 (the tests compare it with the whole walk).
// The walk is therefore resumed at the first step whose point can lie on the surface, and
// left at the last, one arc at a time; every point on the surface is given as often as the
// whole walk gives it (the arcs meet in shared points).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace circle_walk {

using Wide = __int128;

// floor(sqrt(v)) for v >= 0.
inline std::int64_t ISqrt(Wide v) {
    if (v <= 0) return 0;
    auto s = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(v)));
    while (Wide{s} * s > v) --s;
    while (Wide{s + 1} * (s + 1) <= v) ++s;
    return s;
}

// The walk's y at step x (0 <= x <= r).
inline std::int64_t YAt(std::int64_t r, std::int64_t x) {
    if (x == 0) return r;
    const std::int64_t s = ISqrt(4 * Wide{r} * r - 4 * Wide{x} * x - 2);
    return (s + 1) / 2;
}

}  // namespace circle_walk

// Calls plot(x, y) for every point of the circle that lies on [0, width) x [0, height).
template <typename Plot>
void WalkCircleOnSurface(int cx, int cy, int r, int width, int height, Plot plot) {
    using circle_walk::Wide;
    if (r < 1 || width <= 0 || height <= 0) return;
    const std::int64_t R = r, X = cx, Y = cy, W = width, H = height;
    // Every point lies within the circle's box.
    if (X + R < 0 || X - R >= W || Y + R < 0 || Y - R >= H) return;
    // Every point lies farther than r - 1 from the centre (x^2 + y^2 >= r^2 - r - 1/2): a
    // surface whose farthest pixel is nearer than that is inside the circle and gets none.
    if (R >= 3) {
        const std::int64_t fx = std::max(std::abs(X), std::abs(W - 1 - X));
        const std::int64_t fy = std::max(std::abs(Y), std::abs(H - 1 - Y));
        if (Wide{fx} * fx + Wide{fy} * fy <= Wide{R - 1} * (R - 1)) return;
    }
    // The eight arcs in the order the walk gives their points: the step x runs along the
    // surface's x axis for the first four and along its y axis for the others.
    struct Arc {
        int sx, sy;
        bool swap;
    };
    static constexpr Arc kArcs[8] = {{1, 1, false}, {-1, 1, false}, {1, -1, false}, {-1, -1, false},
                                     {1, 1, true},  {-1, 1, true},  {1, -1, true},  {-1, -1, true}};
    for (const Arc& a : kArcs) {
        // The steps whose point is on the surface along the axis the step moves on:
        // c + x in [0, limit), or c - x in [0, limit).
        const std::int64_t c = a.swap ? Y : X;
        const std::int64_t limit = a.swap ? H : W;
        const bool forward = (a.swap ? a.sy : a.sx) > 0;
        std::int64_t from = forward ? -c : c - limit + 1;
        std::int64_t to = forward ? limit - 1 - c : c;
        from = std::max<std::int64_t>(from, 0);
        to = std::min<std::int64_t>(to, R);
        if (from > to) continue;
        std::int64_t x = from;
        std::int64_t y = circle_walk::YAt(R, x);
        // The decision for the step after x: 2(x+1)^2 + y^2 + (y-1)^2 - 2r^2.
        Wide d = 2 * Wide{x + 1} * (x + 1) + Wide{y} * y + Wide{y - 1} * (y - 1) - 2 * Wide{R} * R;
        while (y >= x && x <= to) {
            const std::int64_t u = a.swap ? y : x, v = a.swap ? x : y;
            const std::int64_t px = X + a.sx * u, py = Y + a.sy * v;
            if (px >= 0 && px < W && py >= 0 && py < H)
                plot(static_cast<int>(px), static_cast<int>(py));
            if (d < 0) {
                d += 4 * x + 6;
            } else {
                d += 4 * (x - y) + 10;
                --y;
            }
            ++x;
        }
    }
}
