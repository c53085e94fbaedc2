/*
 * Stages the chapter's opening on a fixed clock. The first activation sets time running again and
 * starts Starting_Scene, which shows the opening set with the chosen child's group, then puts the
 * gameplay objects and that child's bike in place once Fading has been up for two seconds.
 */
#include "game/story/Level_Two_Manager.h"

#include "engine/core/world.h"
#include "game/core/prefs.h"

namespace zd::game {

void Level_Two_Manager::describe(ClassBuilder<Level_Two_Manager>& c) {
    c.field("Starting_Objects", &Level_Two_Manager::Starting_Objects)
        .field("gamePlayObjects", &Level_Two_Manager::gamePlayObjects)
        .field("OtherCharacters", &Level_Two_Manager::OtherCharacters)
        .field("Camera", &Level_Two_Manager::Camera)
        .field("Girls", &Level_Two_Manager::Girls)
        .field("Boys", &Level_Two_Manager::Boys)
        .field("BoyBike", &Level_Two_Manager::BoyBike)
        .field("girlBike", &Level_Two_Manager::girlBike)
        .field("task", &Level_Two_Manager::task)
        .field("Fading", &Level_Two_Manager::Fading)
        .field("destination", &Level_Two_Manager::destination)
        .field("population1", &Level_Two_Manager::population1)
        .field("population2", &Level_Two_Manager::population2)
        .sequence("Starting_Scene", &Level_Two_Manager::Starting_Scene);
}

// Chapter one's win screen left play frozen.
void Level_Two_Manager::on_first_active() {
    world().set_time_scale(1);
    start_sequence("Starting_Scene");
}

Sequence Level_Two_Manager::Starting_Scene() {
    // This chapter uses population1 and hides population2; Return_Home makes the opposite choice.
    population1.set_active(true);
    population2.set_active(false);
    co_await wait(0.5f);
    Starting_Objects.set_active(true);
    // Read once and kept across the waits, so the group shown now and the bike shown later belong
    // to the same child. A value that is neither girl nor boy shows no group and no bike.
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        Girls.set_active(true);
    else if (player == keys::kPlayerBoy)
        Boys.set_active(true);
    destination.set_active(true);
    // Fading comes on 5 s after the start (0.5 + 4.5), and the change to gameplay follows at 7 s,
    // while Fading is still active.
    co_await wait(4.5f);
    Fading.set_active(true);
    co_await wait(2.0f);
    OtherCharacters.set_active(false);
    task.set_active(true);
    Camera.set_active(false);
    gamePlayObjects.set_active(true);
    if (player == keys::kPlayerGirl)
        girlBike.set_active(true);
    else if (player == keys::kPlayerBoy)
        BoyBike.set_active(true);
}

}  // namespace zd::game
