/*
 * Stages the homeward opening in one timed sequence, started on first activation after time is set
 * running again. It shows the opening set, raises Fading, and then replaces Camera with the
 * gameplay objects and a bike. Unlike Level_Two_Manager, it reports a completed task at the end.
 */
#include "game/story/Return_Home.h"

#include "engine/core/world.h"
#include "game/core/prefs.h"
#include "game/tasks/station.h"

namespace zd::game {

void Return_Home::describe(ClassBuilder<Return_Home>& c) {
    c.field("Starting_Objects", &Return_Home::Starting_Objects)
        .field("gamePlayObjects", &Return_Home::gamePlayObjects)
        .field("Camera", &Return_Home::Camera)
        .field("BoyBike", &Return_Home::BoyBike)
        .field("girlBike", &Return_Home::girlBike)
        .field("task", &Return_Home::task)
        .field("Fading", &Return_Home::Fading)
        .field("destination", &Return_Home::destination)
        .field("population1", &Return_Home::population1)
        .field("population2", &Return_Home::population2)
        .sequence("Starting_Scene", &Return_Home::Starting_Scene);
}

// The previous chapter's win screen left play frozen.
void Return_Home::on_first_active() {
    world().set_time_scale(1);
    start_sequence("Starting_Scene");
}

Sequence Return_Home::Starting_Scene() {
    population2.set_active(true);
    population1.set_active(false);
    co_await wait(0.5f);
    Starting_Objects.set_active(true);
    destination.set_active(true);
    // The opening set appears at 0.5 s, Fading at 5 s and gameplay at 7 s, the same timing as in
    // Level_Two_Manager.
    co_await wait(4.5f);
    Fading.set_active(true);
    co_await wait(2.0f);
    task.set_active(true);
    Camera.set_active(false);
    gamePlayObjects.set_active(true);
    // The choice is needed only for the bike, so it is read after the last wait. Any value besides
    // girl and boy leaves both bikes as they were, and the task still completes.
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        girlBike.set_active(true);
    else if (player == keys::kPlayerBoy)
        BoyBike.set_active(true);
    station::complete_task();
}

}  // namespace zd::game
