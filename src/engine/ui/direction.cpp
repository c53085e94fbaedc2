/*
 * Converts between points, fractions and sub-rectangles along a direction. Fractions are measured
 * from the left or top edge first, with y growing downwards, and mirrored for the reversed
 * directions.
 */
#include "engine/ui/direction.h"

#include <algorithm>

namespace zd {

namespace {
bool horizontal(UiDirection d) {
    return d == UiDirection::LeftToRight || d == UiDirection::RightToLeft;
}
bool reversed(UiDirection d) {
    return d == UiDirection::RightToLeft || d == UiDirection::BottomToTop;
}
}  // namespace

float extent_along(const ScreenRect& r, UiDirection d) {
    return horizontal(d) ? r.w : r.h;
}

float fraction_along(vec2 p, const ScreenRect& r, UiDirection d) {
    float len = extent_along(r, d);
    // An empty rectangle gives 0 in either sense and avoids dividing by zero.
    if (len <= 0) return 0;
    float t = horizontal(d) ? (p.x - r.x) / len : (p.y - r.y) / len;
    t = std::clamp(t, 0.0f, 1.0f);
    return reversed(d) ? 1 - t : t;
}

ScreenRect span_along(const ScreenRect& r, UiDirection d, float t0, float t1) {
    t0 = std::clamp(t0, 0.0f, 1.0f);
    t1 = std::clamp(t1, t0, 1.0f);
    if (reversed(d)) {
        // Mirroring swaps the ends: 0 to 0.25 from the right becomes 0.75 to 1 from the left.
        float a = 1 - t1;
        t1 = 1 - t0;
        t0 = a;
    }
    if (horizontal(d)) return {r.x + r.w * t0, r.y, r.w * (t1 - t0), r.h};
    return {r.x, r.y + r.h * t0, r.w, r.h * (t1 - t0)};
}

}  // namespace zd
