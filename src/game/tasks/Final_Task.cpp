/*
 * Switches the ride's objects off and the walking ones on, once, at first activation.
 */
#include "game/tasks/Final_Task.h"

#include "game/core/prefs.h"

namespace zd::game {

void Final_Task::describe(ClassBuilder<Final_Task>& c) {
    c.field("Cyclegameplay", &Final_Task::Cyclegameplay)
        .field("fadeimage", &Final_Task::fadeimage)
        .field("boy", &Final_Task::boy)
        .field("girl", &Final_Task::girl)
        .field("task2", &Final_Task::task2)
        .field("taskobjects", &Final_Task::taskobjects);
}

void Final_Task::on_first_active() {
    const std::int32_t player = chosen_player(world());
    // A value that is neither the girl's nor the boy's shows no character, yet the ride still goes
    // and task2 still appears.
    if (player == keys::kPlayerGirl) girl.set_active(true);
    if (player == keys::kPlayerBoy) boy.set_active(true);
    Cyclegameplay.set_active(false);
    fadeimage.set_active(false);
    task2.set_active(true);
}

}  // namespace zd::game
