/*
 * Runs the ride as three timed sequences linked by button operations: the trigger starts
 * Ask_For_Ride, the prompt leads to Start_Ride, and End_Ride_Function leads to Exit_Ride. Between
 * the last two, a delayed More_Time call brings up the panel. All of them share anim, which serves
 * the talk, then the driver, then the fades, so its value depends on which step ran last. The
 * object destroys itself once the task is complete.
 */
#include "game/rides/Train_Ride.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/sound_of.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

// The names given here are the strings that start_sequence and invoke use, so renaming an entry
// means changing those calls as well.
void Train_Ride::describe(ClassBuilder<Train_Ride>& c) {
    c.field("InteractButton", &Train_Ride::InteractButton)
        .field("Gameplay", &Train_Ride::Gameplay)
        .field("TrainRide", &Train_Ride::TrainRide)
        .field("Task9", &Train_Ride::Task9)
        .field("Exit_Button", &Train_Ride::Exit_Button)
        .field("Task10", &Train_Ride::Task10)
        .field("Actors", &Train_Ride::Actors)
        .field("fading", &Train_Ride::fading)
        .field("dummyBoy", &Train_Ride::dummyBoy)
        .field("dummygirl", &Train_Ride::dummygirl)
        .field("Boy", &Train_Ride::Boy)
        .field("Girl", &Train_Ride::Girl)
        .field("RideSubtitle1", &Train_Ride::RideSubtitle1)
        .field("RideSubtitle2", &Train_Ride::RideSubtitle2)
        .field("Controls", &Train_Ride::Controls)
        .field("Boy2", &Train_Ride::Boy2)
        .field("Girl2", &Train_Ride::Girl2)
        .field("Follow_friends", &Train_Ride::Follow_friends)
        .field("trainActors", &Train_Ride::trainActors)
        .field("MoreTime", &Train_Ride::MoreTime)
        .field("endbtn", &Train_Ride::endbtn)
        .field("ContinueBtn", &Train_Ride::ContinueBtn)
        .field("anim", &Train_Ride::anim)
        .op("Interact_Functions", &Train_Ride::Interact_Functions)
        .press_once()
        .op("More_Time", &Train_Ride::More_Time)
        .op("Earn_Time", &Train_Ride::Earn_Time)
        .press_once()
        .op("End_Ride_Function", &Train_Ride::End_Ride_Function)
        .press_once()
        .sequence("Ask_For_Ride", &Train_Ride::Ask_For_Ride)
        .sequence("Start_Ride", &Train_Ride::Start_Ride)
        .sequence("Exit_Ride", &Train_Ride::Exit_Ride);
}

void Train_Ride::on_trigger_enter(Collider& body) {
    if (station::is_player_body(body)) start_sequence("Ask_For_Ride");
}

// The talk with the driver; the trigger goes off at once, so it runs once.
Sequence Train_Ride::Ask_For_Ride() {
    station::disable_trigger(object());
    station::hide_markers(object());
    Controls.set_active(false);
    Task9.set_active(false);
    story::begin_talk(world(), {dummygirl, Girl, Girl2}, {dummyBoy, Boy, Boy2}, anim);
    co_await wait(3.0f);
    RideSubtitle1.set_active(true);
    co_await wait(5.0f);
    RideSubtitle1.set_active(false);
    RideSubtitle2.set_active(true);
    // The driver answers, whoever is asking.
    anim = story::animator_of(dummyBoy);
    story::play_state(anim.try_get(), "idle1");
    co_await wait(3.0f);
    // Comes 3 + 5 + 3 = 11 seconds after the trigger, but two seconds before the subtitle goes.
    // The player can therefore board while this sequence is still running, and Start_Ride hides
    // the subtitle for itself.
    InteractButton.set_active(true);
    co_await wait(2.0f);
    RideSubtitle2.set_active(false);
}

void Train_Ride::Interact_Functions() {
    play_sound_of(object());  // the whistle: all aboard
    start_sequence("Start_Ride");
}

Sequence Train_Ride::Start_Ride() {
    story::set_image(fading, true);
    story::fade_dark(fading, anim);
    // The swap from walking play to the ride waits two seconds so that it follows the darkening.
    co_await wait(2.0f);
    story::fade_clear(anim);
    trainActors.set_active(true);
    RideSubtitle2.set_active(false);
    Gameplay.set_active(false);
    TrainRide.set_active(true);
    Task9.set_active(false);
    Actors.set_active(false);
    // Counted from here, after the two-second wait, so the panel is due about ten seconds after
    // the sequence began.
    invoke("More_Time", kMoreTimeAfter);
    station::hide_ground_marker(object());
    station::disable_trigger(object());
    // Index 1 is the second child; the check covers an object that has none there.
    if (Object* second = object().child(1)) second->destroy();
    story::destroy(InteractButton);
}

void Train_Ride::More_Time() { story::show_more_time(world(), MoreTime, Exit_Button, ContinueBtn); }

void Train_Ride::Earn_Time() { story::earn_time(world(), MoreTime, endbtn); }

void Train_Ride::End_Ride_Function() {
    // The panel has frozen play, so time runs again before the exit sequence starts its timed
    // steps.
    world().set_time_scale(1);
    start_sequence("Exit_Ride");
}

Sequence Train_Ride::Exit_Ride() {
    story::hide_selected_control(world());
    MoreTime.set_active(false);
    story::set_image(fading, true);
    story::fade_dark(fading, anim);
    // Switching the ride off is also what makes a Ride_Stop beneath it place its riders, before
    // the friends are sent on below.
    TrainRide.set_active(false);
    co_await wait(3.0f);
    story::fade_clear(anim);
    co_await wait(1.0f);
    Follow_friends.set_active(true);
    Controls.set_active(true);
    Gameplay.set_active(true);
    Exit_Button.set_active(false);
    Task10.set_active(true);
    co_await wait(2.0f);
    story::set_image(fading, false);
    station::complete_task();
    // Must stay last, since this sequence belongs to the object being destroyed. It is reached
    // after 3 + 1 + 2 = 6 seconds of waits.
    object().destroy();
}

}  // namespace zd::game
