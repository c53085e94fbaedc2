/*
 * Plays a conversation that can be used once and then opens the next task. The trigger callbacks
 * drive the prompt, and the press starts Inform, which closes the station, turns the chosen child,
 * steps through the five lines and hands over to task3 and ChangeClothesTask. The controls stay
 * off from the first step to the last.
 */
#include "game/story/Inform_Mom.h"

#include "engine/core/object.h"
#include "game/core/prefs.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Inform_Mom::describe(ClassBuilder<Inform_Mom>& c) {
    c.field("boy", &Inform_Mom::boy)
        .field("girl", &Inform_Mom::girl)
        .field("sub1", &Inform_Mom::sub1)
        .field("sub2", &Inform_Mom::sub2)
        .field("sub3", &Inform_Mom::sub3)
        .field("sub4", &Inform_Mom::sub4)
        .field("sub5", &Inform_Mom::sub5)
        .field("interact_Button", &Inform_Mom::interact_Button)
        .field("controls", &Inform_Mom::controls)
        .field("task3", &Inform_Mom::task3)
        .field("task2", &Inform_Mom::task2)
        .field("ChangeClothesTask", &Inform_Mom::ChangeClothesTask)
        .field("trails", &Inform_Mom::trails)
        .field("playercam", &Inform_Mom::playercam)
        .op("Interaction", &Inform_Mom::Interaction)
        .press_once()
        .sequence("Inform", &Inform_Mom::Inform);
}

void Inform_Mom::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, interact_Button);
}
void Inform_Mom::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, interact_Button);
}

void Inform_Mom::Interaction() {
    start_sequence("Inform");
}

Sequence Inform_Mom::Inform() {
    controls.set_active(false);
    trails.set_active(false);
    story::destroy(interact_Button);
    station::hide_ground_marker(object());
    station::disable_trigger(object());
    task2.set_active(false);
    // The child takes the station object's own rotation, so the way that object faces in the scene
    // decides where the child looks. An unknown player value turns nobody.
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        story::copy_rotation(girl, object());
    else if (player == keys::kPlayerBoy)
        story::copy_rotation(boy, object());
    co_await wait(1.0f);

    // The array holds pointers so that set_active acts on the component's own refs and the order
    // of the lines is kept in one place.
    const ObjectRef* lines[] = {&sub1, &sub2, &sub3, &sub4, &sub5};
    const ObjectRef* shown = nullptr;
    for (const ObjectRef* line : lines) {
        // shown trails one entry behind line, so the previous subtitle goes off just before the
        // next comes on. With five lines of 4 s after the first second, the talk ends at 21 s.
        if (shown) shown->set_active(false);
        line->set_active(true);
        shown = line;
        co_await wait(4.0f);
    }
    // The loop hides only the line before the current one, so the last has to be switched off
    // here.
    sub5.set_active(false);
    task3.set_active(true);
    ChangeClothesTask.set_active(true);
    playercam.set_active(false);
    controls.set_active(true);
    station::complete_task();
}

}  // namespace zd::game
