/*
 * Fills a slider step by step and, once it reads full, opens ModeSelection and closes itself and
 * Menu.
 */
#include "game/flow/Main_Loading.h"

#include "engine/core/object.h"

namespace zd::game {

void Main_Loading::describe(ClassBuilder<Main_Loading>& c) {
    c.field("loadingSlider", &Main_Loading::loadingSlider)
        .field("ModeSelection", &Main_Loading::ModeSelection)
        .field("Menu", &Main_Loading::Menu)
        .field("current", &Main_Loading::current);
}

void Main_Loading::on_physics_step() {
    Slider* bar = loadingSlider.get();
    if (!bar) return;
    // From 0, steps of 0.3 take about 334 steps to reach 100; the switch comes a step later.
    if (bar->value() < kFull) {
        current += kStep;
        bar->set_value(current);
        return;
    }
    ModeSelection.set_active(true);
    object().set_active(false);
    Menu.set_active(false);
}

}  // namespace zd::game
