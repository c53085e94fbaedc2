/*
 * Hands trigger contacts and InteractButton to the station helpers; pressing the button then shows
 * the fade, clears the controls, passes the level and switches this object off.
 */
#include "game/story/Take_Bike.h"

#include "engine/core/object.h"
#include "game/tasks/station.h"

namespace zd::game {

void Take_Bike::describe(ClassBuilder<Take_Bike>& c) {
    c.field("InteractButton", &Take_Bike::InteractButton)
        .field("Controls", &Take_Bike::Controls)
        .field("UIManager", &Take_Bike::UIManager)
        .field("fading", &Take_Bike::fading)
        .op("Interact_button", &Take_Bike::Interact_button)
        .press_once();
}

void Take_Bike::on_trigger_stay(Collider& body) {
    station::guarded_stay(body, InteractButton);
}
void Take_Bike::on_trigger_exit(Collider& body) {
    station::guarded_exit(body, InteractButton);
}

void Take_Bike::Interact_button() {
    fading.set_active(true);
    InteractButton.set_active(false);
    Controls.set_active(false);
    station::pass_level(UIManager);
    // Last, so that the station's own object is still active while the level is passed.
    object().set_active(false);
}

}  // namespace zd::game
