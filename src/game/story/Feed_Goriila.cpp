/*
 * Offers the feeding prompt and runs the throw as one sequence: put the chosen child in place,
 * throw the fruit, tell the gorilla about it, then open the next task. The gorilla is steered
 * through two fields of its RandomMotion component, not by a call.
 */
#include "game/story/Feed_Goriila.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/story/feeding.h"
#include "game/tasks/station.h"
#include "game/world/RandomMotion.h"

namespace zd::game {

void Feed_Goriila::describe(ClassBuilder<Feed_Goriila>& c) {
    c.field("Boy", &Feed_Goriila::Boy)
        .field("Girl", &Feed_Goriila::Girl)
        .field("Gorilla", &Feed_Goriila::Gorilla)
        .field("fruit", &Feed_Goriila::fruit)
        .field("throwPositionBoy", &Feed_Goriila::throwPositionBoy)
        .field("throwPositionGirl", &Feed_Goriila::throwPositionGirl)
        .field("controls", &Feed_Goriila::controls)
        .field("interaction_button", &Feed_Goriila::interaction_button)
        .field("Task5", &Feed_Goriila::Task5)
        .field("Task6", &Feed_Goriila::Task6)
        .field("Stags", &Feed_Goriila::Stags)
        .field("anim", &Feed_Goriila::anim)
        .op("Interaction", &Feed_Goriila::Interaction)
        .press_once()
        .sequence("Throw", &Feed_Goriila::Throw);
}

void Feed_Goriila::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, interaction_button);
}
void Feed_Goriila::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, interaction_button);
}

void Feed_Goriila::Interaction() {
    start_sequence("Throw");
}

Sequence Feed_Goriila::Throw() {
    feeding::close_down(*this, controls, interaction_button, Task5);
    const ObjectRef* from =
        feeding::place_thrower(*this, Boy, Girl, throwPositionBoy, throwPositionGirl, anim);
    // With no thrower the sequence ends here, so no food is thrown and the task is not completed.
    if (!from) co_return;
    co_await wait(feeding::kThrowWindUp);
    // The pointer is used after a wait, so it must point to a reference that outlives the pause,
    // such as a member of this component.
    feeding::throw_food(fruit, *from);
    co_await wait(2.0f);
    if (Object* g = Gorilla.get())
        if (auto* motion = g->get_component<RandomMotion>()) {
            // The position is set before the flag that announces food. If no tagged object is
            // found, EatingPosition keeps its old value and the flag is still raised.
            if (Object* food = world().find_with_tag(kFoodTag)) motion->EatingPosition = food;
            motion->isThereAnyThingToEat = true;
        }
    co_await wait(4.0f);
    Task6.set_active(true);
    Stags.set_active(true);
    station::complete_task();
}

}  // namespace zd::game
