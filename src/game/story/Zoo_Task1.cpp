/*
 * Runs a cage view on the shared helpers and adds a food flag on the cheetah's RandomMotion.
 * Interact_Functions raises the flag and opens the view, which schedules More_Time; Earn_Time
 * resumes play, and Exit_View_Function closes the view and lowers the flag again.
 */
#include "game/story/Zoo_Task1.h"

#include "engine/core/object.h"
#include "game/story/cage_view.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"
#include "game/world/RandomMotion.h"

namespace zd::game {

void Zoo_Task1::describe(ClassBuilder<Zoo_Task1>& c) {
    c.field("InteractButton", &Zoo_Task1::InteractButton)
        .field("Gameplay", &Zoo_Task1::Gameplay)
        .field("cheetah", &Zoo_Task1::cheetah)
        .field("Task3", &Zoo_Task1::Task3)
        .field("CageCam", &Zoo_Task1::CageCam)
        .field("Exit_View", &Zoo_Task1::Exit_View)
        .field("Task2", &Zoo_Task1::Task2)
        .field("Elephant_Task", &Zoo_Task1::Elephant_Task)
        .field("MoreTime", &Zoo_Task1::MoreTime)
        .field("endbtn", &Zoo_Task1::endbtn)
        .field("ContinueBtn", &Zoo_Task1::ContinueBtn)
        .op("Interact_Functions", &Zoo_Task1::Interact_Functions)
        .press_once()
        .op("More_Time", &Zoo_Task1::More_Time)
        .op("Earn_Time", &Zoo_Task1::Earn_Time)
        .press_once()
        .op("Exit_View_Function", &Zoo_Task1::Exit_View_Function)
        .press_once();
}

void Zoo_Task1::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, InteractButton);
}
void Zoo_Task1::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, InteractButton);
}

// Without a cheetah, or without a RandomMotion on it, the flag is skipped and the view still opens
// and closes.
void Zoo_Task1::set_food(bool on) {
    if (Object* c = cheetah.get())
        if (auto* motion = c->get_component<RandomMotion>()) motion->isThereAnyThingToEat = on;
}

void Zoo_Task1::Interact_Functions() {
    set_food(true);
    // Task2 is this station's own entry, hidden on opening; Task3 is the one shown on leaving.
    cage_view::open(*this, Gameplay, CageCam, Task2);
}

void Zoo_Task1::More_Time() {
    story::show_more_time(world(), MoreTime, Exit_View, ContinueBtn);
}

void Zoo_Task1::Earn_Time() {
    story::earn_time(world(), MoreTime, endbtn);
}

// A meal under way runs to its end; clearing the flag only stops new approaches.
void Zoo_Task1::Exit_View_Function() {
    // Filled by position as Leave declares it: Elephant_Task is the next station, Task3 the next
    // entry.
    cage_view::leave(
        *this, {MoreTime, Elephant_Task, CageCam, Gameplay, Exit_View, Task3, InteractButton});
    // leave has already asked for this object's destruction, but that waits for the frame's end,
    // so cheetah can still be read here.
    set_food(false);
    station::complete_task();
}

}  // namespace zd::game
