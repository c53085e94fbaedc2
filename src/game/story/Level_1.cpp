/*
 * Opens the level by showing the chosen child and hiding the other, then running a timed intro.
 * Controls, trails and the first task come on only at its end, 14 seconds after the start: 2 of
 * lead-in and 6 for each of the two imaginations.
 */
#include "game/story/Level_1.h"

#include "game/core/prefs.h"

namespace zd::game {

void Level_1::describe(ClassBuilder<Level_1>& c) {
    c.field("Boy", &Level_1::Boy)
        .field("Girl", &Level_1::Girl)
        .field("imagination1", &Level_1::imagination1)
        .field("imagination2", &Level_1::imagination2)
        .field("Controls", &Level_1::Controls)
        .field("trails", &Level_1::trails)
        .field("Fadeout", &Level_1::Fadeout)
        .field("task1", &Level_1::task1)
        .field("Task1Objects", &Level_1::Task1Objects)
        .sequence("Imaginations", &Level_1::Imaginations);
}

void Level_1::on_first_active() {
    const auto player = chosen_player(world());
    // If the choice matches neither key, both children keep the state they already have, and the
    // intro still starts.
    if (player == keys::kPlayerGirl) {
        Girl.set_active(true);
        Boy.set_active(false);
    } else if (player == keys::kPlayerBoy) {
        Boy.set_active(true);
        Girl.set_active(false);
    }
    start_sequence("Imaginations");
}

Sequence Level_1::Imaginations() {
    co_await wait(2.0f);
    imagination1.set_active(true);
    // Goes off only once imagination1 is on, in the same step.
    Fadeout.set_active(false);
    co_await wait(6.0f);
    imagination1.set_active(false);
    imagination2.set_active(true);
    co_await wait(6.0f);
    imagination2.set_active(false);
    Controls.set_active(true);
    Task1Objects.set_active(true);
    trails.set_active(true);
    task1.set_active(true);
}

}  // namespace zd::game
