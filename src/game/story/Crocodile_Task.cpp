/*
 * Gates the pond's prompt on the arrival flags of two friends, then plays a cutscene with a fade
 * on either side. Interaction starts the Start_Cutscene sequence, which hides play and starts the
 * player. The way back is a separate chain, Ending, then One, then Two, set off when
 * Ending_timeline first becomes active. Both halves use the same fade panel and keep its animator
 * in anim.
 */
#include "game/story/Crocodile_Task.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/story/Stop_Docotr.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Crocodile_Task::describe(ClassBuilder<Crocodile_Task>& c) {
    c.field("controls", &Crocodile_Task::controls)
        .field("interaction_button", &Crocodile_Task::interaction_button)
        .field("Task10", &Crocodile_Task::Task10)
        .field("Task11", &Crocodile_Task::Task11)
        .field("Fading", &Crocodile_Task::Fading)
        .field("gameplay", &Crocodile_Task::gameplay)
        .field("Checkpoint1", &Crocodile_Task::Checkpoint1)
        .field("Checkpoint2", &Crocodile_Task::Checkpoint2)
        .field("Wait_panel", &Crocodile_Task::Wait_panel)
        .field("CutsceneObjects", &Crocodile_Task::CutsceneObjects)
        .field("TaskObjects", &Crocodile_Task::TaskObjects)
        .field("Take_Selfies", &Crocodile_Task::Take_Selfies)
        .field("subtitles", &Crocodile_Task::subtitles)
        .field("selfieButton", &Crocodile_Task::selfieButton)
        .field("CrocCutscene", &Crocodile_Task::CrocCutscene)
        .op("Interaction", &Crocodile_Task::Interaction)
        .press_once()
        .op("Ending", &Crocodile_Task::Ending)
        .op("One", &Crocodile_Task::One)
        .op("Two", &Crocodile_Task::Two)
        .sequence("Start_Cutscene", &Crocodile_Task::Start_Cutscene);
}

// Both friends there: the prompt; neither: the wait panel; one of two: as it
// was. Walking away leaves the prompt up.
void Crocodile_Task::on_trigger_stay(Collider& body) {
    const Object* p1 = Checkpoint1.try_get();
    const Object* p2 = Checkpoint2.try_get();
    // The two checkpoints carry different component types with differently named flags, so the
    // references cannot be swapped. A missing object or component counts as a friend who has not
    // arrived.
    const auto* first = p1 ? p1->get_component<Stop_Friends>() : nullptr;
    const auto* second = p2 ? p2->get_component<Stop_Friend1>() : nullptr;
    const bool a = first && first->reached1, b = second && second->reached2;
    // With reached1 true and reached2 false, neither the both test nor the neither test holds, so
    // the gate is Undecided.
    const station::Gate gate = a && b ? station::Gate::Ready : !a && !b ? station::Gate::Waiting : station::Gate::Undecided;
    station::gated_stay(body, gate, Task10, Wait_panel, interaction_button);
}

void Crocodile_Task::Interaction() { start_sequence("Start_Cutscene"); }

Sequence Crocodile_Task::Start_Cutscene() {
    story::close_down_and_fade(*this, controls, interaction_button, Task10, Fading, anim);
    // The cutscene starts 3 s after the press: 2 s for the fade, then 1 s after it begins to
    // clear.
    co_await wait(2.0f);
    gameplay.set_active(false);
    story::fade_clear(anim);
    co_await wait(1.0f);
    TaskObjects.set_active(false);
    CutsceneObjects.set_active(true);
    if (CutscenePlayer* player = CrocCutscene.try_get()) player->play();
}

void Crocodile_Task::Ending() {
    subtitles.set_active(false);
    // The image has to be on before the panel darkens, because Two leaves it disabled when the
    // chain is done.
    story::set_image(Fading, true);
    story::fade_dark(Fading, anim);
    invoke("One", 2.0f);
}

void Crocodile_Task::One() {
    story::fade_clear(anim);
    invoke("Two", 1.0f);
}

void Crocodile_Task::Two() {
    TaskObjects.set_active(false);
    CutsceneObjects.set_active(false);
    if (CutscenePlayer* player = CrocCutscene.try_get()) player->stop();
    story::set_image(Fading, false);
    Take_Selfies.set_active(true);
    selfieButton.set_active(true);
    Task11.set_active(true);
    station::complete_task();
}

// Calls Ending directly, not by name. With no manager, or one without a Crocodile_Task, the
// closing chain does not start.
void Ending_timeline::on_first_active() {
    Object* holder = manager.try_get();
    if (auto* station = holder ? holder->get_component<Crocodile_Task>() : nullptr) station->Ending();
}

}  // namespace zd::game
