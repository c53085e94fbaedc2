/*
 * Closes the story with a single sequence. The trigger callbacks drive the prompt, and the press
 * starts Sleep, which first shuts the station down, then swaps gameplay for the sleeping scene
 * behind fadimage, and finally passes the level through uimanager.
 */
#include "game/story/Go_To_Sleep.h"

#include "engine/core/object.h"
#include "game/core/prefs.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Go_To_Sleep::describe(ClassBuilder<Go_To_Sleep>& c) {
    c.field("controls", &Go_To_Sleep::controls)
        .field("task4", &Go_To_Sleep::task4)
        .field("fadimage", &Go_To_Sleep::fadimage)
        .field("sleepingboy", &Go_To_Sleep::sleepingboy)
        .field("sleepinggirl", &Go_To_Sleep::sleepinggirl)
        .field("interact_button", &Go_To_Sleep::interact_button)
        .field("trails", &Go_To_Sleep::trails)
        .field("gameplay", &Go_To_Sleep::gameplay)
        .field("the_End", &Go_To_Sleep::the_End)
        .field("SleepCam", &Go_To_Sleep::SleepCam)
        .field("sleepImages", &Go_To_Sleep::sleepImages)
        .field("uimanager", &Go_To_Sleep::uimanager)
        .op("Interaction", &Go_To_Sleep::Interaction)
        .press_once()
        .sequence("Sleep", &Go_To_Sleep::Sleep);
}

void Go_To_Sleep::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, interact_button);
}
void Go_To_Sleep::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, interact_button);
}

void Go_To_Sleep::Interaction() {
    start_sequence("Sleep");
}

Sequence Go_To_Sleep::Sleep() {
    task4.set_active(false);
    controls.set_active(false);
    trails.set_active(false);
    // The button is destroyed, not just hidden, and the trigger is disabled in the same step with
    // no wait between, so the prompt cannot be offered again while the scene plays.
    story::destroy(interact_button);
    station::hide_ground_marker(object());
    station::disable_trigger(object());
    fadimage.set_active(true);
    co_await wait(1.0f);
    // Any stored value other than the girl or the boy shows neither sleeper, and the rest of the
    // scene plays on as usual.
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        sleepinggirl.set_active(true);
    else if (player == keys::kPlayerBoy)
        sleepingboy.set_active(true);
    // This station must sit outside gameplay, or hiding it would stop the sequence here.
    gameplay.set_active(false);
    SleepCam.set_active(true);
    sleepImages.set_active(true);
    // From the press, the sleeping scene begins at 1 s, the_End appears at 8 s (1 + 7) and the
    // level is passed at 11 s.
    co_await wait(7.0f);
    the_End.set_active(true);
    co_await wait(3.0f);
    station::pass_level(uimanager);
}

}  // namespace zd::game
