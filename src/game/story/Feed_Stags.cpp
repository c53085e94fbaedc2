/*
 * Runs the station as two timed sequences around a cutscene. The trigger callbacks pass each body
 * to the station helpers along with the prompt, and a press reaches Interaction, which starts
 * Throw. Throw ends with gameplay hidden and the cutscene objects shown. Start_Gameplay swaps them
 * back, and it is started by name from the cutscene's end hook rather than by Throw.
 */
#include "game/story/Feed_Stags.h"

#include "engine/core/object.h"
#include "game/story/feeding.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

// Sequences are started by string, so a name registered here must match the one given to
// start_sequence, as "Throw" does in Interaction.
void Feed_Stags::describe(ClassBuilder<Feed_Stags>& c) {
    c.field("Boy", &Feed_Stags::Boy)
        .field("Girl", &Feed_Stags::Girl)
        .field("fruit", &Feed_Stags::fruit)
        .field("throwPositionBoy", &Feed_Stags::throwPositionBoy)
        .field("throwPositionGirl", &Feed_Stags::throwPositionGirl)
        .field("controls", &Feed_Stags::controls)
        .field("interaction_button", &Feed_Stags::interaction_button)
        .field("Task6", &Feed_Stags::Task6)
        .field("Task7", &Feed_Stags::Task7)
        .field("Call_Doctor", &Feed_Stags::Call_Doctor)
        .field("Fading", &Feed_Stags::Fading)
        .field("CutscenObjects", &Feed_Stags::CutscenObjects)
        .field("gameplay", &Feed_Stags::gameplay)
        .field("GirlBag", &Feed_Stags::GirlBag)
        .field("BoyBag", &Feed_Stags::BoyBag)
        .field("anim", &Feed_Stags::anim)
        .field("InjuredStag", &Feed_Stags::InjuredStag)
        .op("Interaction", &Feed_Stags::Interaction)
        .press_once()
        .sequence("Throw", &Feed_Stags::Throw)
        .sequence("Start_Gameplay", &Feed_Stags::Start_Gameplay);
}

void Feed_Stags::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, interaction_button);
}
void Feed_Stags::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, interaction_button);
}

void Feed_Stags::Interaction() {
    start_sequence("Throw");
}

// The stags are not called to the food: the cutscene takes over at once.
Sequence Feed_Stags::Throw() {
    feeding::close_down(*this, controls, interaction_button, Task6);
    // A null result ends the sequence at once, after close_down has already run; no food is thrown
    // and the cutscene does not start.
    const ObjectRef* from =
        feeding::place_thrower(*this, Boy, Girl, throwPositionBoy, throwPositionGirl, anim);
    if (!from) co_return;
    // The child is told by address, not by value: place_thrower has to hand back one of the two
    // position refs it was given. Any pointer other than &throwPositionGirl counts as the boy, and
    // this later picks which bag is hidden.
    const bool girl = from == &throwPositionGirl;
    co_await wait(feeding::kThrowWindUp);
    feeding::throw_food(fruit, *from);
    co_await wait(0.5f);
    story::set_image(Fading, true);
    story::fade_dark(Fading, anim);
    // Gives the fade two seconds before gameplay is switched off, so the swap happens behind the
    // dark screen.
    co_await wait(2.0f);
    gameplay.set_active(false);
    story::fade_clear(anim);
    co_await wait(0.8f);
    CutscenObjects.set_active(true);
    (girl ? GirlBag : BoyBag).set_active(false);
    if (CutscenePlayer* cutscene = InjuredStag.try_get()) cutscene->play();
    // The cutscene runs in game time, so it waits behind this screen.
    station::complete_task();
}

// Undoes the swap made by Throw in the same way: fade first, two seconds, then the exchange of
// objects. The bag hidden in Throw is not shown again here.
Sequence Feed_Stags::Start_Gameplay() {
    story::fade_dark(Fading, anim);
    co_await wait(2.0f);
    CutscenObjects.set_active(false);
    if (CutscenePlayer* cutscene = InjuredStag.try_get()) cutscene->stop();
    gameplay.set_active(true);
    controls.set_active(true);
    Task7.set_active(true);
    Call_Doctor.set_active(true);
    story::fade_clear(anim);
}

}  // namespace zd::game
