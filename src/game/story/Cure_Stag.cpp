/*
 * Holds the stag's prompt back until the doctor's checkpoint reports him there, then plays the
 * cure as one timed sequence. Interaction starts Cure, which darkens the screen, swaps play for
 * the cure scene, raises both figures, and fades back to play with the next task. The field anim
 * is shared along the way: it serves the fade panel first and the figures later. The separate
 * stag_test flips between two playback states on each call.
 */
#include "game/story/Cure_Stag.h"

#include <limits>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/trace/log.h"
#include "game/story/Stop_Docotr.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Cure_Stag::describe(ClassBuilder<Cure_Stag>& c) {
    c.field("controls", &Cure_Stag::controls)
        .field("interaction_button", &Cure_Stag::interaction_button)
        .field("Task8", &Cure_Stag::Task8)
        .field("Task9", &Cure_Stag::Task9)
        .field("Fading", &Cure_Stag::Fading)
        .field("gameplay", &Cure_Stag::gameplay)
        .field("Doctor_Checkpoint", &Cure_Stag::Doctor_Checkpoint)
        .field("Wait_panel", &Cure_Stag::Wait_panel)
        .field("CureAnimation", &Cure_Stag::CureAnimation)
        .field("Stag", &Cure_Stag::Stag)
        .field("FakeDoctor", &Cure_Stag::FakeDoctor)
        .field("Cube", &Cure_Stag::Cube)
        .field("stars", &Cure_Stag::stars)
        .field("doctor", &Cure_Stag::doctor)
        .field("trainTask", &Cure_Stag::trainTask)
        .field("CureStagCheckpoint", &Cure_Stag::CureStagCheckpoint)
        .field("anim", &Cure_Stag::anim)
        .op("Interaction", &Cure_Stag::Interaction)
        .press_once()
        .sequence("Cure", &Cure_Stag::Cure);
}

// Polled every step the child stands here: the doctor may arrive meanwhile.
void Cure_Stag::on_trigger_stay(Collider& body) {
    const Object* point = Doctor_Checkpoint.try_get();
    // A missing checkpoint or component counts as not arrived, so the wait panel applies rather
    // than the prompt.
    const Stop_Docotr* stop = point ? point->get_component<Stop_Docotr>() : nullptr;
    const bool arrived = stop && stop->reached;
    station::gated_stay(body, arrived ? station::Gate::Ready : station::Gate::Waiting, Task8, Wait_panel,
                        interaction_button);
}

void Cure_Stag::on_trigger_exit(Collider& body) { station::gated_exit(body, Wait_panel, interaction_button); }

void Cure_Stag::Interaction() { start_sequence("Cure"); }

// The waits add up to 17 s from the press to the completed task: 2, 9, 1, 2, 2 and 1.
Sequence Cure_Stag::Cure() {
    story::close_down_and_fade(*this, controls, interaction_button, Task8, Fading, anim);
    co_await wait(2.0f);
    gameplay.set_active(false);
    doctor.set_active(false);
    story::fade_clear(anim);
    CureAnimation.set_active(true);
    co_await wait(9.0f);
    // Pointers keep the list from copying the references. After the loop anim belongs to
    // FakeDoctor, no longer to the fade panel, which matters to any step added below.
    for (const ObjectRef* who : {&Stag, &FakeDoctor}) {
        anim = story::animator_of(*who);
        if (Animator* a = anim.try_get()) a->set_bool("standup", true);
    }
    co_await wait(1.0f);
    story::spawn_at(stars, Cube);
    co_await wait(2.0f);
    story::fade_dark(Fading, anim);
    co_await wait(2.0f);
    story::fade_clear(anim);
    co_await wait(1.0f);
    CureStagCheckpoint.set_active(false);
    gameplay.set_active(true);
    Task9.set_active(true);
    trainTask.set_active(true);
    station::complete_task();
}

void stag_test::describe(ClassBuilder<stag_test>& c) {
    c.field("anim", &stag_test::anim).field("count", &stag_test::count).op("test", &stag_test::test);
}

// The sign of count picks the branch and is flipped afterwards, even without an animator: 1
// becomes -1, then 1 again. Any other starting value, such as 0, makes the call do nothing.
void stag_test::test() {
    Animator* a = anim.try_get();
    if (count == 1) {
        if (a) {
            a->set_float("s", 1);
            a->play("a", count, std::numeric_limits<float>::infinity());
        }
        count = -1;
        log_info("2");
    } else if (count == -1) {
        if (a) {
            a->set_float("s", -1);
            a->play("a", -1, -std::numeric_limits<float>::infinity());
        }
        count = 1;
        log_info("1");
    }
}

}  // namespace zd::game
