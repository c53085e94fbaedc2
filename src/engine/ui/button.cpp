/*
 * Runs a button's bindings and then its signals for press, release and click. A click with a
 * press_once binding marks the button spent, and click() then only traces until on_enabled clears
 * the mark. Enabling and disabling also tell the UiSystem, if the world has one, that its live
 * buttons changed.
 */
#include "engine/ui/button.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/trace/trace.h"
#include "engine/ui/ui_system.h"

namespace zd {

void Button::on_attached() {
    if (auto* ui = world().service<UiSystem>()) ui->add_button(*this);
}

void Button::on_enabled() {
    spent_ = false;
    if (auto* ui = world().service<UiSystem>()) ui->button_live_changed();
}

void Button::on_disabled() {
    if (auto* ui = world().service<UiSystem>()) ui->button_live_changed();
}

void Button::click() {
    if (spent_) {
        Trace& t = world().trace();
        // Checked first so that the path is not built when nothing records events.
        if (t.enabled()) t.emit("spent", {{"path", object().path()}});
        return;
    }
    // Spent before the bindings run: one that hides and shows this button again leaves it fresh.
    for (const Binding& b : onClick) spent_ = spent_ || b.press_once();
    invoke_bindings(onClick);
    clicked.emit();
}

void Button::pointer_down(vec2, const ScreenRect&) {
    held_ = true;
    invoke_bindings(onDown);
    pressed_down.emit();
}

void Button::pointer_up() {
    held_ = false;
    invoke_bindings(onUp);
    released.emit();
}

void Button::describe(ClassBuilder<Button>& c) {
    c.inherit("Selectable")
        .field("onClick", &Button::onClick)
        .field("onDown", &Button::onDown)
        .field("onUp", &Button::onUp);
}

}  // namespace zd
