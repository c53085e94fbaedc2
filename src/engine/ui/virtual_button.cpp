/*
 * Passes an on-screen control's presses and releases on to the world's Input as one named button.
 */
#include "engine/ui/virtual_button.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace zd {

void VirtualButton::describe(ClassBuilder<VirtualButton>& c) {
    c.inherit("Selectable").field("button", &VirtualButton::button);
}

void VirtualButton::pointer_down(vec2, const ScreenRect&) {
    held_ = true;
    if (auto* in = world().service<Input>()) in->set_button(button, true);
}

void VirtualButton::release() {
    // A pointer that lifts after on_disabled finds held_ false, so one press clears the button
    // once.
    if (!held_) return;
    held_ = false;
    if (auto* in = world().service<Input>()) in->set_button(button, false);
}

}  // namespace zd
