/*
 * Plays one ride as a small state machine, one step for each frame. drive finds the ride's two
 * buttons afresh among the live ones, so a button counts only while a tap would reach it. Seeing
 * the speed-up button starts the ride; the button is then held, let go, and the get-off button is
 * pressed once it shows. What carries over between frames is the held button, its frame count, the
 * flags and the cooldown.
 */
#include "app/bot/train.h"

#include <string_view>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/visibility.h"

namespace zd::app::bot {

namespace {

bool binds(const std::vector<Binding>& list, std::string_view op) {
    for (const Binding& b : list)
        if (b.operation == op) return true;
    return false;
}

// A button a player can see and reach now, whose bindings hold op.
Button* seen_button(World& world, UiSystem& ui, UiLook& look, std::string_view op, bool on_down) {
    for (Button* b : ui.live_buttons()) {
        if (!b->is_interactable()) continue;
        if (!binds(on_down ? b->onDown : b->onClick, op)) continue;
        const std::vector<UiNode>& nodes = look.nodes();
        if (!ui_visibility(world, b->object(), &nodes)) continue;
        // Being visible isn't enough: a tap where the press would land must reach this very
        // button, or another control there would take it.
        if (ui.control_at(UiSystem::press_point(b->object(), nodes), nodes) != b) continue;
        return b;
    }
    return nullptr;
}

std::string label_of(Object& o) {
    if (auto* t = o.get_component_in_children<Text>()) return t->text();
    return o.name();
}

}  // namespace

bool TrainDriver::drive(World& world, UiLook& look, const std::function<void(const std::string&)>& note) {
    auto* ui = world.service<UiSystem>();
    if (!ui) return false;
    // While a press settles, the frame still counts as the ride's, so the caller touches nothing
    // else.
    if (cooldown_ > 0) {
        --cooldown_;
        return true;
    }
    Button* faster = seen_button(world, *ui, look, "SpeedUp", true);
    // The ride is on once its controls showed; the panel covers them later.
    if (faster) riding_ = true;
    if (!riding_) return false;
    Button* get_off = seen_button(world, *ui, look, "End_Ride_Function", false);
    // A held button keeps the ride on even while neither button can be seen.
    if (!faster && !get_off && !held_.try_get()) {
        riding_ = false;  // off the train: the fade back to walking
        return false;
    }

    auto let_go = [&] {
        if (Object* h = held_.try_get()) {
            ui->pointer_up(*h);
            note("let go of \"" + label_of(*h) + "\" (" + h->path() + ")");
        }
        held_ = nullptr;
    };
    // Getting off comes before the hold logic, so a button still held is released before the other
    // one is pressed.
    if (get_off) {
        let_go();
        // A press that doesn't land leaves riding_ set and no cooldown, so the next frame tries
        // again.
        if (!ui->press(get_off->object())) return true;
        note("press \"" + label_of(get_off->object()) + "\" (" + get_off->object().path() +
             ") -> Train_Ride.End_Ride_Function");
        if (pressed)
            pressed(get_off->object(),
                    "\"" + label_of(get_off->object()) + "\" (" + get_off->object().path() + ")");
        cooldown_ = 3;
        riding_ = false;
        return true;
    }
    if (held_.try_get()) {
        // The count starts at 0 on the frame of the press, so the release comes on the 150th frame
        // after it.
        if (++held_for_ >= kHoldFrames) {
            let_go();
            got_going_ = true;
        }
        return true;
    }
    if (faster && !got_going_ && ui->pointer_down(faster->object())) {
        held_ = &faster->object();
        held_for_ = 0;
        note("hold \"" + label_of(faster->object()) + "\" (" + faster->object().path() +
             ") -> TrainManager.SpeedUp");
    }
    return true;
}

}  // namespace zd::app::bot
