/*
 * Converts between a scrollbar's value, the handle's place on the bar and the pointer's position.
 * handle_rect and pointer_drag are inverses of each other, and both clamp size to 0..1 first.
 * Changes go through set_value, which notifies only if the clamped, snapped value differs.
 */
#include "engine/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace zd {

float Scrollbar::clamp_value(float v) const {
    // std::clamp would let NaN through, and NaN never equals value_, so set_value would notify
    // every time.
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, 0.0f, 1.0f);
    // Five steps make four intervals: 0.6 becomes 2.4, rounds to 2 and gives 0.5.
    if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    return v;
}

void Scrollbar::set_value(float v) {
    v = clamp_value(v);
    if (v == value_) return;
    value_ = v;
    invoke_bindings(onValueChanged, value_);
    value_changed.emit(value_);
}

ScreenRect Scrollbar::handle_rect(const ScreenRect& bar) const {
    float s = std::clamp(size, 0.0f, 1.0f);
    float start = (1 - s) * value_;
    return span_along(bar, direction, start, start + s);
}

void Scrollbar::pointer_drag(vec2 at, const ScreenRect& rect) {
    // The handle's centre follows the pointer; the free run is the bar minus the handle.
    float s = std::clamp(size, 0.0f, 1.0f);
    // A handle filling the bar has no free run, and the division below would be by zero.
    if (s >= 1) return;
    float t = fraction_along(at, rect, direction);
    set_value((t - s * 0.5f) / (1 - s));
}

void Scrollbar::describe(ClassBuilder<Scrollbar>& c) {
    std::vector<std::string> dirs(std::begin(kUiDirectionNames), std::end(kUiDirectionNames));
    c.inherit("Selectable")
        .field("value", &Scrollbar::value_)
        .field("size", &Scrollbar::size)
        .field("numberOfSteps", &Scrollbar::numberOfSteps)
        .enum_field("direction", &Scrollbar::direction, dirs)
        .field("onValueChanged", &Scrollbar::onValueChanged)
        .field("handleColor", &Scrollbar::handleColor);
}

}  // namespace zd
