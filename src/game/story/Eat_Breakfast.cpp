/*
 * Sets the breakfast table when the station first becomes active and hands over to the cutscene on
 * a press. Interact_button turns the chosen child into a sequence name and starts that sequence on
 * the End_TimelIne component, which does the rest. The prompt is destroyed by the press, so the
 * trigger handlers use the guarded station calls.
 */
#include "game/story/Eat_Breakfast.h"

#include "engine/core/object.h"
#include "game/core/prefs.h"
#include "game/story/End_TimelIne.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Eat_Breakfast::describe(ClassBuilder<Eat_Breakfast>& c) {
    c.field("Boy", &Eat_Breakfast::Boy)
        .field("Girl", &Eat_Breakfast::Girl)
        .field("InteractButton", &Eat_Breakfast::InteractButton)
        .field("OldMom", &Eat_Breakfast::OldMom)
        .field("newMom", &Eat_Breakfast::newMom)
        .field("Fadeimage", &Eat_Breakfast::Fadeimage)
        .field("TimelineManager", &Eat_Breakfast::TimelineManager)
        .op("Interact_button", &Eat_Breakfast::Interact_button)
        .press_once()
        .op("Select_Dummy", &Eat_Breakfast::Select_Dummy);
}

void Eat_Breakfast::on_first_active() {
    Select_Dummy();
}

// The trigger stays on after the press; only the destroyed prompt ends the offers.
void Eat_Breakfast::on_trigger_stay(Collider& body) {
    station::guarded_stay(body, InteractButton);
}
void Eat_Breakfast::on_trigger_exit(Collider& body) {
    station::guarded_exit(body, InteractButton);
}

// Boy and Girl here are the table figures: the one who is not playing sits down.
void Eat_Breakfast::Select_Dummy() {
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        Boy.set_active(true);
    else if (player == keys::kPlayerBoy)
        Girl.set_active(true);
    // The swap of the two mothers does not depend on the choice, so it happens even when no child
    // is chosen.
    OldMom.set_active(false);
    newMom.set_active(true);
}

void Eat_Breakfast::Interact_button() {
    Fadeimage.set_active(true);
    const auto player = chosen_player(world());
    // These strings must match the sequence names registered in End_TimelIne::describe. No chosen
    // child gives nullptr, and then no sequence is started.
    const char* version = player == keys::kPlayerGirl  ? "GirlTimeLine"
                          : player == keys::kPlayerBoy ? "BoyTimeLine"
                                                       : nullptr;
    if (version) {
        Object* holder = TimelineManager.get();
        if (auto* manager = holder ? holder->get_component<End_TimelIne>() : nullptr)
            manager->start_sequence(version);
    }
    // Done whether or not a cutscene was started, so the prompt cannot be offered a second time.
    story::destroy(InteractButton);
}

}  // namespace zd::game
