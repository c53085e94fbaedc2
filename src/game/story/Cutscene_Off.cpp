/*
 * Hands over from a cutscene to play when this component first becomes active. End_Cutscene shows
 * the fade image for 1.5 s and then swaps the objects in a single step, with no wait between.
 */
#include "game/story/Cutscene_Off.h"

#include "game/core/prefs.h"
#include "game/tasks/station.h"

namespace zd::game {

void Cutscene_Off::describe(ClassBuilder<Cutscene_Off>& c) {
    c.field("CutsceneObjects", &Cutscene_Off::CutsceneObjects)
        .field("Task2", &Cutscene_Off::Task2)
        .field("Gameplay", &Cutscene_Off::Gameplay)
        .field("FadeImage", &Cutscene_Off::FadeImage)
        .field("Boys", &Cutscene_Off::Boys)
        .field("Girls", &Cutscene_Off::Girls)
        .field("subtitles", &Cutscene_Off::subtitles)
        .sequence("End_Cutscene", &Cutscene_Off::End_Cutscene);
}

void Cutscene_Off::on_first_active() {
    start_sequence("End_Cutscene");
}

Sequence Cutscene_Off::End_Cutscene() {
    FadeImage.set_active(true);
    co_await wait(1.5f);
    CutsceneObjects.set_active(false);
    Gameplay.set_active(true);
    Task2.set_active(true);
    FadeImage.set_active(false);
    subtitles.set_active(false);
    // With neither child chosen, no group is switched on and the task still completes.
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        Girls.set_active(true);
    else if (player == keys::kPlayerBoy)
        Boys.set_active(true);
    station::complete_task();
}

}  // namespace zd::game
