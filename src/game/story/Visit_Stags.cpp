/*
 * Ties one cage view station to the shared helpers: the trigger handlers pass on InteractButton,
 * Interact_Function opens the view, More_Time freezes it, and either Earn_Time resumes it or
 * Exit_View_Function closes it and completes the task.
 */
#include "game/story/Visit_Stags.h"

#include "engine/core/object.h"
#include "game/story/cage_view.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

// Keep the op name "More_Time": cage_view::open schedules the call by that string.
void Visit_Stags::describe(ClassBuilder<Visit_Stags>& c) {
    c.field("Task1", &Visit_Stags::Task1)
        .field("Gameplay", &Visit_Stags::Gameplay)
        .field("Task2", &Visit_Stags::Task2)
        .field("CageCam", &Visit_Stags::CageCam)
        .field("Exit_View", &Visit_Stags::Exit_View)
        .field("InteractButton", &Visit_Stags::InteractButton)
        .field("Visit_Cheetah", &Visit_Stags::Visit_Cheetah)
        .field("MoreTime", &Visit_Stags::MoreTime)
        .field("EndBtn", &Visit_Stags::EndBtn)
        .field("ContinueBtn", &Visit_Stags::ContinueBtn)
        .op("Interact_Function", &Visit_Stags::Interact_Function)
        .press_once()
        .op("More_Time", &Visit_Stags::More_Time)
        .op("Earn_Time", &Visit_Stags::Earn_Time)
        .press_once()
        .op("Exit_View_Function", &Visit_Stags::Exit_View_Function)
        .press_once();
}

void Visit_Stags::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, InteractButton);
}
void Visit_Stags::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, InteractButton);
}

void Visit_Stags::Interact_Function() {
    cage_view::open(*this, Gameplay, CageCam, Task1);
}

void Visit_Stags::More_Time() {
    story::show_more_time(world(), MoreTime, Exit_View, ContinueBtn);
}

void Visit_Stags::Earn_Time() {
    story::earn_time(world(), MoreTime, EndBtn);
}

void Visit_Stags::Exit_View_Function() {
    // The refs fill Leave by position and share one type, so a swapped pair would still compile:
    // Visit_Cheetah must stay second as the next station, Task2 sixth as the next entry.
    cage_view::leave(
        *this, {MoreTime, Visit_Cheetah, CageCam, Gameplay, Exit_View, Task2, InteractButton});
    station::complete_task();
}

}  // namespace zd::game
