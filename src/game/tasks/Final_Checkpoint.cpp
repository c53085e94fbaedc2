#include "game/tasks/Final_Checkpoint.h"

#include "engine/core/object.h"
#include "game/tasks/station.h"

namespace zd::game {

void Final_Checkpoint::describe(ClassBuilder<Final_Checkpoint>& c) {
    c.field("Task", &Final_Checkpoint::Task)
        .field("controls", &Final_Checkpoint::controls)
        .field("fadIn", &Final_Checkpoint::fadIn)
        .field("InteractButton", &Final_Checkpoint::InteractButton)
        .field("Ui_Manager", &Final_Checkpoint::Ui_Manager)
        .op("Interact_Functions", &Final_Checkpoint::Interact_Functions)
        .press_once();
}

void Final_Checkpoint::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, InteractButton);
}
void Final_Checkpoint::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, InteractButton);
}

void Final_Checkpoint::Interact_Functions() {
    controls.set_active(false);
    Task.set_active(false);
    fadIn.set_active(true);
    // The win sequence runs on the manager's object, so switching this
    // station off right after does not stop it.
    station::pass_level(Ui_Manager);
    object().set_active(false);
}

}  // namespace zd::game
