/*
 * Two versions of one scene: the player walks into a trigger, subtitles play on a timer and the
 * doctor is sent walking. In both, on_trigger_enter() starts Tell_Doctor(), which first closes the
 * station and takes the controls away, and send_doctor() comes only after the last wait. They
 * differ in whom they place and how they end: Call_Doctor moves the chosen child and finishes with
 * complete_task(), while Call_Doctor2 gives the controls back.
 */
#include "game/story/Call_Doctor.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/prefs.h"
#include "game/story/arrival.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

namespace {

// The character stands where the station stands, facing its way.
void place_at_station(const ObjectRef& who, const Object& station) {
    // A figure that is missing is passed over, and the telling goes on without it.
    Object* o = who.try_get();
    if (!o) return;
    o->set_position(station.position());
    o->set_rotation(station.rotation());
}

// The doctor sets off along the route to the enclosure.
void send_doctor(const ObjectRef& doctor, CompRef<Animator>& anim, const ObjectRef& checkpoint) {
    // anim is the caller's own field, taken by reference, so the component keeps the doctor's
    // animator after this call. If there is none, the doctor is still set walking and the
    // checkpoint still appears.
    anim = story::animator_of(doctor);
    if (Animator* a = anim.try_get()) a->set_bool("iswalking", true);
    story::set_walking(doctor, true);
    checkpoint.set_active(true);
}

}  // namespace

void Call_Doctor::describe(ClassBuilder<Call_Doctor>& c) {
    c.field("Boy", &Call_Doctor::Boy)
        .field("Girl", &Call_Doctor::Girl)
        .field("controls", &Call_Doctor::controls)
        .field("Task8", &Call_Doctor::Task8)
        .field("Task7", &Call_Doctor::Task7)
        .field("sub1", &Call_Doctor::sub1)
        .field("sub2", &Call_Doctor::sub2)
        .field("doctor", &Call_Doctor::doctor)
        .field("Doctor_Checkpoint", &Call_Doctor::Doctor_Checkpoint)
        .field("subtitles", &Call_Doctor::subtitles)
        .field("anim", &Call_Doctor::anim)
        .sequence("Tell_Doctor", &Call_Doctor::Tell_Doctor);
}

void Call_Doctor::on_trigger_enter(Collider& body) {
    // Other colliders may enter the trigger too; only the player's body starts the telling.
    if (station::is_player_body(body)) start_sequence("Tell_Doctor");
}

Sequence Call_Doctor::Tell_Doctor() {
    // Comes before the first wait, so stepping out and in again during the talk doesn't start a
    // second telling.
    station::disable_trigger(object());
    station::hide_markers(object());
    controls.set_active(false);
    const auto player = chosen_player(world());
    // Points at one of the two fields, without copying the reference; null stands for a player who
    // is neither girl nor boy.
    const ObjectRef* child = player == keys::kPlayerGirl ? &Girl : player == keys::kPlayerBoy ? &Boy : nullptr;
    if (!child) co_return;  // no known child: the call ends here, without a hand-over
    place_at_station(*child, object());
    Task7.set_active(false);
    co_await wait(1.5f);
    sub1.set_active(true);
    co_await wait(3.5f);
    sub1.set_active(false);
    sub2.set_active(true);
    co_await wait(3.5f);
    // Reached after 1.5 + 3.5 + 3.5 = 8.5 seconds, once both lines have had their time.
    send_doctor(doctor, anim, Doctor_Checkpoint);
    Task8.set_active(true);
    // sub2 isn't switched off by itself as sub1 was; the closing step switches off the subtitles
    // object instead.
    subtitles.set_active(false);
    station::complete_task();
}

void Call_Doctor2::describe(ClassBuilder<Call_Doctor2>& c) {
    c.field("Boy", &Call_Doctor2::Boy)
        .field("Girl", &Call_Doctor2::Girl)
        .field("controls", &Call_Doctor2::controls)
        .field("Task11", &Call_Doctor2::Task11)
        .field("Task12", &Call_Doctor2::Task12)
        .field("sub1", &Call_Doctor2::sub1)
        .field("sub2", &Call_Doctor2::sub2)
        .field("sub3", &Call_Doctor2::sub3)
        .field("doctor", &Call_Doctor2::doctor)
        .field("Doctor_Checkpoint", &Call_Doctor2::Doctor_Checkpoint)
        .field("anim", &Call_Doctor2::anim)
        .sequence("Tell_Doctor", &Call_Doctor2::Tell_Doctor);
}

void Call_Doctor2::on_trigger_enter(Collider& body) {
    if (station::is_player_body(body)) start_sequence("Tell_Doctor");
}

// The long telling always moves the boy's figure, whoever plays.
Sequence Call_Doctor2::Tell_Doctor() {
    // As in the shorter telling, the trigger must be off before the first wait, or another entry
    // could start the sequence again.
    station::disable_trigger(object());
    station::hide_markers(object());
    controls.set_active(false);
    place_at_station(Boy, object());
    Task11.set_active(false);
    co_await wait(1.5f);
    sub1.set_active(true);
    co_await wait(3.5f);
    sub1.set_active(false);
    sub2.set_active(true);
    co_await wait(3.5f);
    sub2.set_active(false);
    sub3.set_active(true);
    co_await wait(3.5f);
    sub3.set_active(false);
    // One line more than in Call_Doctor, so the doctor leaves after 1.5 + 3 * 3.5 = 12 seconds.
    send_doctor(doctor, anim, Doctor_Checkpoint);
    Task12.set_active(true);
    // Pairs with the set_active(false) at the start; a wait or an early return added between them
    // must still lead here, or the player is left without controls.
    controls.set_active(true);
}

}  // namespace zd::game
