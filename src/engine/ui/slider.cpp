/*
 * Keeps a value inside a range and maps it to and from a 0..1 fraction of the control. A drag
 * becomes a fraction, then a value, and ends in set_value, which notifies only on a change. The
 * range may run backwards, with minValue above maxValue.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace zd {

float Slider::clamp_value(float v) const {
    // std::clamp needs its bounds in order, so a reversed range is sorted first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::set_value(float v) {
    v = clamp_value(v);
    if (v == value_) return;
    value_ = v;
    invoke_bindings(onValueChanged, value_);
    value_changed.emit(value_);
}

float Slider::normalized_value() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0;
    // Signs cancel in a reversed range: from 10 to 0, value 7.5 gives -2.5 / -10 = 0.25. The clamp
    // covers a range changed after the value was set.
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::set_normalized_value(float t) {
    set_value(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::pointer_drag(vec2 at, const ScreenRect& rect) {
    set_normalized_value(fraction_along(at, rect, direction));
}

void Slider::describe(ClassBuilder<Slider>& c) {
    std::vector<std::string> dirs(std::begin(kUiDirectionNames), std::end(kUiDirectionNames));
    c.inherit("Selectable")
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::value_)
        .enum_field("direction", &Slider::direction, dirs)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("fillColor", &Slider::fillColor)
        .field("handleColor", &Slider::handleColor);
}

}  // namespace zd
