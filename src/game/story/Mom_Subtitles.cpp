#include "game/story/Mom_Subtitles.h"

#include "engine/core/object.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Mom_Subtitles::describe(ClassBuilder<Mom_Subtitles>& c) {
    c.field("sub1", &Mom_Subtitles::sub1)
        .field("sub2", &Mom_Subtitles::sub2)
        .field("sub3", &Mom_Subtitles::sub3)
        .field("Controls", &Mom_Subtitles::Controls)
        .field("trials1", &Mom_Subtitles::trials1)
        .field("trials2", &Mom_Subtitles::trials2)
        .field("InteractButton", &Mom_Subtitles::InteractButton)
        .field("task1", &Mom_Subtitles::task1)
        .field("Task2", &Mom_Subtitles::Task2)
        .field("Checkpoint2", &Mom_Subtitles::Checkpoint2)
        .field("Second_View", &Mom_Subtitles::Second_View)
        .field("playerCam", &Mom_Subtitles::playerCam)
        .field("Mom", &Mom_Subtitles::Mom)
        .field("anim", &Mom_Subtitles::anim)
        .field("orignal", &Mom_Subtitles::orignal)
        .op("Interact_Function", &Mom_Subtitles::Interact_Function)
        .press_once()
        .sequence("Moms_Permission", &Mom_Subtitles::Moms_Permission);
}

void Mom_Subtitles::on_trigger_stay(Collider& body) {
    station::prompt_stay(body, InteractButton);
}
void Mom_Subtitles::on_trigger_exit(Collider& body) {
    station::prompt_exit(body, InteractButton);
}

// The prompt stays up during the talk (the player is still beside Mom). A
// second run would interleave its lines with the first and, stopped when the
// first hides the station, leave one of them on screen for good.
void Mom_Subtitles::Interact_Function() {
    if (running_sequences() > 0) return;
    start_sequence("Moms_Permission");
}

Sequence Mom_Subtitles::Moms_Permission() {
    station::hide_ground_marker(object());
    task1.set_active(false);
    Controls.set_active(false);
    trials1.set_active(false);
    co_await wait(3.0f);
    anim = story::animator_of(Mom);
    story::play_state(anim.try_get(), "Idle");
    sub1.set_active(true);
    co_await wait(6.0f);
    sub1.set_active(false);
    sub2.set_active(true);
    co_await wait(6.0f);
    sub2.set_active(false);
    sub3.set_active(true);
    co_await wait(5.0f);
    Checkpoint2.set_active(true);
    playerCam.set_active(false);
    Second_View.set_active(true);
    sub3.set_active(false);
    co_await wait(5.0f);
    Second_View.set_active(false);
    story::play_state(anim.try_get(), "Take 001");
    if (Object* mom = Mom.get(); mom && orignal.get()) {
        mom->set_position(orignal.get()->position());
        mom->set_rotation(orignal.get()->rotation());
    }
    playerCam.set_active(true);
    // The rest of this step still runs: the sequence stops only at its next wait.
    object().set_active(false);
    InteractButton.set_active(false);
    Task2.set_active(true);
    trials2.set_active(true);
    station::complete_task();
}

}  // namespace zd::game
