/*
 * Runs the zoo gate station up to the start of its cutscene. Contact with the player body toggles
 * the prompt, and pressing it takes the station, controls, objective and actors out of view behind
 * a fade. A delayed call two seconds later shows the cutscene objects and starts the player.
 */
#include "game/tasks/Zoo_Checkpoint.h"

#include "engine/core/object.h"
#include "game/tasks/station.h"

namespace zd::game {

void Zoo_Checkpoint::describe(ClassBuilder<Zoo_Checkpoint>& c) {
    c.field("InteractButton", &Zoo_Checkpoint::InteractButton)
        .field("Fading", &Zoo_Checkpoint::Fading)
        .field("Controls", &Zoo_Checkpoint::Controls)
        .field("Task", &Zoo_Checkpoint::Task)
        .field("Actors", &Zoo_Checkpoint::Actors)
        .field("CutsceneObjects", &Zoo_Checkpoint::CutsceneObjects)
        .field("FriendsCutscene", &Zoo_Checkpoint::FriendsCutscene)
        .op("Interact_Function", &Zoo_Checkpoint::Interact_Function)
        .press_once()
        .op("Cutscene_On", &Zoo_Checkpoint::Cutscene_On);
}

void Zoo_Checkpoint::on_trigger_stay(Collider& body) {
    station::guarded_stay(body, InteractButton);
}
void Zoo_Checkpoint::on_trigger_exit(Collider& body) {
    station::guarded_exit(body, InteractButton);
}

void Zoo_Checkpoint::Interact_Function() {
    // The station's object goes first; the delayed call below still fires
    // because it is only dropped when the object is destroyed.
    object().set_active(false);
    // The collider and markers are switched off separately from the object, so they stay off even
    // if the object is activated again.
    station::disable_trigger(object());
    station::hide_ground_marker(object());
    Controls.set_active(false);
    Fading.set_active(true);
    Task.set_active(false);
    Actors.set_active(false);
    invoke("Cutscene_On", 2.0f);
}

void Zoo_Checkpoint::Cutscene_On() {
    CutsceneObjects.set_active(true);
    // An empty player reference skips playback, but the cutscene objects are shown all the same.
    if (CutscenePlayer* cutscene = FriendsCutscene.get()) cutscene->play();
}

}  // namespace zd::game
