/*
 * Drives a station whose behaviour comes from its fields. Walking in or pressing the prompt both
 * end in Interact, which lets a single run through and starts the Run sequence. That clears the
 * task from play, steps through the lines, then hands over. The taken_ flag links the two halves:
 * once set, the trigger hooks leave the prompt alone.
 */
#include "game/tasks/Task_Station.h"

#include "engine/core/object.h"
#include "game/tasks/station.h"

namespace zd::game {

void Task_Station::describe(ClassBuilder<Task_Station>& c) {
    c.field("walkIn", &Task_Station::walkIn)
        .field("InteractButton", &Task_Station::InteractButton)
        .field("Controls", &Task_Station::Controls)
        .field("Task", &Task_Station::Task)
        .field("Trail", &Task_Station::Trail)
        .field("Lines", &Task_Station::Lines)
        .field("Seconds", &Task_Station::Seconds)
        .field("LineSeconds", &Task_Station::LineSeconds)
        .field("Next", &Task_Station::Next)
        .field("Ui_Manager", &Task_Station::Ui_Manager)
        .op("Interact", &Task_Station::Interact)
        .sequence("Run", &Task_Station::Run);
}

void Task_Station::on_trigger_enter(Collider& body) {
    if (walkIn && station::is_player_body(body)) Interact();
}
void Task_Station::on_trigger_stay(Collider& body) {
    if (!walkIn && !taken_) station::guarded_stay(body, InteractButton);
}
void Task_Station::on_trigger_exit(Collider& body) {
    if (!walkIn && !taken_) station::guarded_exit(body, InteractButton);
}

void Task_Station::Interact() {
    // The flag is set before the sequence starts and nothing here clears it, so a station runs
    // once. A call while the object is inactive is refused without using up that run.
    if (taken_ || !object().active_in_hierarchy()) return;
    taken_ = true;
    start_sequence("Run");
}

Sequence Task_Station::Run() {
    // Only what this station names: a walk-in station has no prompt, a first
    // station no trail that led to it.
    for (const ObjectRef* o : {&Controls, &InteractButton, &Task, &Trail})
        if (o->try_get()) o->set_active(false);
    station::hide_markers(object());
    station::disable_trigger(object());
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        Lines[i].set_active(true);
        // With three lines, Seconds {3} and LineSeconds 4, the waits are 3, 4 and 4 seconds.
        co_await wait(i < Seconds.size() ? Seconds[i] : LineSeconds);
        Lines[i].set_active(false);
    }
    for (const ObjectRef& o : Next) o.set_active(true);
    // The prompt was switched off itself, so bringing its parent controls back does not show it
    // again.
    if (Controls.try_get()) Controls.set_active(true);
    if (Ui_Manager.try_get())
        station::pass_level(Ui_Manager);
    else
        station::complete_task();
}

}  // namespace zd::game
