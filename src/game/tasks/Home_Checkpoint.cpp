/*
 * Runs the front-door station in two steps. Trigger contact shows and hides the prompt, and
 * pressing it clears the play screen, starts the fade and schedules the second step by name. Two
 * seconds later that step shows the home tasks, switches the station off and reports the task
 * complete.
 */
#include "game/tasks/Home_Checkpoint.h"

#include "engine/core/object.h"
#include "game/tasks/station.h"

namespace zd::game {

void Home_Checkpoint::describe(ClassBuilder<Home_Checkpoint>& c) {
    c.field("InteractButton", &Home_Checkpoint::InteractButton)
        .field("Fading", &Home_Checkpoint::Fading)
        .field("Controls", &Home_Checkpoint::Controls)
        .field("Task", &Home_Checkpoint::Task)
        .field("HomeTask", &Home_Checkpoint::HomeTask)
        .field("gameplay", &Home_Checkpoint::gameplay)
        .field("population", &Home_Checkpoint::population)
        .op("Interact_Function", &Home_Checkpoint::Interact_Function)
        .press_once()
        .op("Home_Tasks", &Home_Checkpoint::Home_Tasks);
}

// The guarded variants are needed because the press destroys the prompt while this object stays on
// for two more seconds, so contact can still arrive with nothing to show.
void Home_Checkpoint::on_trigger_stay(Collider& body) {
    station::guarded_stay(body, InteractButton);
}
void Home_Checkpoint::on_trigger_exit(Collider& body) {
    station::guarded_exit(body, InteractButton);
}

void Home_Checkpoint::Interact_Function() {
    // The prompt sits under the controls, which come back after the
    // task-complete screen: gone, it cannot offer the door a second time.
    if (Object* prompt = InteractButton.try_get()) prompt->destroy();
    population.set_active(false);
    Controls.set_active(false);
    Fading.set_active(true);
    Task.set_active(false);
    invoke("Home_Tasks", 2.0f);
}

void Home_Checkpoint::Home_Tasks() {
    HomeTask.set_active(true);
    object().set_active(false);
    station::complete_task();
}

}  // namespace zd::game
