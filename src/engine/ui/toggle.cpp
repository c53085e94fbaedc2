/*
 * Flips and stores the switch's state, telling bindings and then listeners.
 */
#include "engine/ui/toggle.h"

#include "engine/core/registry.h"

namespace zd {

void Toggle::set_on(bool on) {
    if (on == isOn_) return;
    // Stored before notifying, so a listener that reads is_on sees the new state.
    isOn_ = on;
    invoke_bindings(onValueChanged, isOn_);
    value_changed.emit(isOn_);
}

void Toggle::describe(ClassBuilder<Toggle>& c) {
    c.inherit("Selectable")
        .field("isOn", &Toggle::isOn_)
        .field("onValueChanged", &Toggle::onValueChanged)
        .field("checkColor", &Toggle::checkColor);
}

}  // namespace zd
