/*
 * Holds the index of the chosen option and whether the list is open. A click flips between
 * show_list and hide_list, and show_list also hands the control to the UiSystem service. set_value
 * clamps, stores, then tells the bindings before the signal's listeners.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace zd {

int Dropdown::clamp_value(int v) const {
    if (options.empty()) return 0;
    return std::clamp(v, 0, int(options.size()) - 1);
}

void Dropdown::set_value(int v) {
    v = clamp_value(v);
    if (v == value_) return;
    value_ = v;
    invoke_bindings(onValueChanged, value_);
    value_changed.emit(value_);
}

const std::string& Dropdown::caption() const {
    static const std::string none;
    // options is public and may shrink after a choice, so the stored index is checked again here.
    if (value_ < 0 || value_ >= int(options.size())) return none;
    return options[std::size_t(value_)];
}

void Dropdown::show_list() {
    if (!is_interactable() || options.empty()) return;
    expanded_ = true;
    if (UiSystem* ui = world().service<UiSystem>()) ui->set_open_dropdown(this);
}

void Dropdown::pointer_click() {
    if (expanded_)
        hide_list();
    else
        show_list();
}

std::vector<ScreenRect> Dropdown::item_rects(const ScreenRect& rect, float screen_h) const {
    std::vector<ScreenRect> out;
    float h = rect.h;
    float total = h * float(options.size());
    // Below also wins when above has no room. With y 500, h 40, five options and a 720 screen, 740
    // overshoots and 300 fits, so rows start at 300 and end at the control's top.
    bool below = rect.y + rect.h + total <= screen_h || rect.y - total < 0;
    float y = below ? rect.y + rect.h : rect.y - total;
    for (std::size_t i = 0; i < options.size(); ++i)
        out.push_back({rect.x, y + h * float(i), rect.w, h});
    return out;
}

void Dropdown::describe(ClassBuilder<Dropdown>& c) {
    c.inherit("Selectable")
        .field("options", &Dropdown::options)
        .field("value", &Dropdown::value_)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .field("fontSize", &Dropdown::fontSize)
        .field("textColor", &Dropdown::textColor)
        .field("listColor", &Dropdown::listColor);
}

}  // namespace zd
