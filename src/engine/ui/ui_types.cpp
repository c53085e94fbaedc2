/*
 * Grows and clips screen rectangles, handing back new ones and leaving the source as it was.
 */
#include "engine/ui/ui_types.h"

#include <algorithm>

namespace zd {

ScreenRect ScreenRect::at_least(float min_w, float min_h) const {
    ScreenRect r = *this;
    if (r.w < min_w) {
        // Half the shortfall goes to each side: width 20 with min_w 48 moves x left by 14.
        r.x -= (min_w - r.w) * 0.5f;
        r.w = min_w;
    }
    if (r.h < min_h) {
        r.y -= (min_h - r.h) * 0.5f;
        r.h = min_h;
    }
    return r;
}

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rectangles that don't meet give zero size, not negative.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace zd
