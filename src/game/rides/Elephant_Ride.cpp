/*
 * Runs the elephant ride from walk-in to exit. The trigger starts Ask_For_Ride, which ends by
 * showing the prompt; Interact_Functions then swaps walking play for the ride and schedules
 * More_Time. From that panel, Earn_Time goes on with the ride and End_Ride_Function starts
 * Exit_Ride, which restores walking play, completes the task and destroys this object. Sequences
 * and the delayed call are started by the names given in describe, so these must match.
 */
#include "game/rides/Elephant_Ride.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Elephant_Ride::describe(ClassBuilder<Elephant_Ride>& c) {
    c.field("InteractButton", &Elephant_Ride::InteractButton)
        .field("Gameplay", &Elephant_Ride::Gameplay)
        .field("ElephantGameplay", &Elephant_Ride::ElephantGameplay)
        .field("Task3", &Elephant_Ride::Task3)
        .field("Exit_Button", &Elephant_Ride::Exit_Button)
        .field("Task4", &Elephant_Ride::Task4)
        .field("Actors", &Elephant_Ride::Actors)
        .field("fading", &Elephant_Ride::fading)
        .field("dummyBoy", &Elephant_Ride::dummyBoy)
        .field("dummygirl", &Elephant_Ride::dummygirl)
        .field("Boy", &Elephant_Ride::Boy)
        .field("Girl", &Elephant_Ride::Girl)
        .field("RideSubtitle1", &Elephant_Ride::RideSubtitle1)
        .field("RideSubtitle2", &Elephant_Ride::RideSubtitle2)
        .field("Controls", &Elephant_Ride::Controls)
        .field("Boy2", &Elephant_Ride::Boy2)
        .field("Girl2", &Elephant_Ride::Girl2)
        .field("BuyFood", &Elephant_Ride::BuyFood)
        .field("MoreTime", &Elephant_Ride::MoreTime)
        .field("endbtn", &Elephant_Ride::endbtn)
        .field("ContinueBtn", &Elephant_Ride::ContinueBtn)
        .field("anim", &Elephant_Ride::anim)
        .op("Interact_Functions", &Elephant_Ride::Interact_Functions)
        .press_once()
        .op("More_Time", &Elephant_Ride::More_Time)
        .op("Earn_Time", &Elephant_Ride::Earn_Time)
        .press_once()
        .op("End_Ride_Function", &Elephant_Ride::End_Ride_Function)
        .press_once()
        .sequence("Ask_For_Ride", &Elephant_Ride::Ask_For_Ride)
        .sequence("Exit_Ride", &Elephant_Ride::Exit_Ride);
}

// The trigger stays on: every walk-in starts the talk again until the ride
// is over and the station gone.
void Elephant_Ride::on_trigger_enter(Collider& body) {
    if (station::is_player_body(body)) start_sequence("Ask_For_Ride");
}

// The lines follow each other by fixed waits: the first shows from 3 s to 8 s, the second from 8
// s, and the prompt appears at 11 s. Controls go off at the start and in this class come back only
// in Exit_Ride.
Sequence Elephant_Ride::Ask_For_Ride() {
    Controls.set_active(false);
    Task3.set_active(false);
    story::begin_talk(world(), {dummygirl, Girl, Girl2}, {dummyBoy, Boy, Boy2}, anim);
    co_await wait(3.0f);
    RideSubtitle1.set_active(true);
    co_await wait(5.0f);
    RideSubtitle1.set_active(false);
    RideSubtitle2.set_active(true);
    co_await wait(3.0f);
    // The second line stays up until the prompt is pressed.
    InteractButton.set_active(true);
}

void Elephant_Ride::Interact_Functions() {
    story::destroy(InteractButton);
    RideSubtitle2.set_active(false);
    Gameplay.set_active(false);
    ElephantGameplay.set_active(true);
    Task3.set_active(false);
    Actors.set_active(false);
    invoke("More_Time", kMoreTimeAfter);
    station::hide_ground_marker(object());
    // child(1) is the second child, as counting starts at 0; an object with fewer children is left
    // as it is.
    if (Object* second = object().child(1)) second->destroy();
}

void Elephant_Ride::More_Time() {
    story::show_more_time(world(), MoreTime, Exit_Button, ContinueBtn);
}

void Elephant_Ride::Earn_Time() {
    story::earn_time(world(), MoreTime, endbtn);
}

void Elephant_Ride::End_Ride_Function() {
    // The more-time panel stops time; it has to run again before walking play comes back.
    world().set_time_scale(1);
    start_sequence("Exit_Ride");
}

// Walking play returns 4 s in (3 + 1), after the fade has begun to clear, and this object goes at
// 6 s.
Sequence Elephant_Ride::Exit_Ride() {
    story::hide_selected_control(world());
    MoreTime.set_active(false);
    story::set_image(fading, true);
    story::fade_dark(fading, anim);
    ElephantGameplay.set_active(false);
    co_await wait(3.0f);
    story::fade_clear(anim);
    co_await wait(1.0f);
    BuyFood.set_active(true);
    Controls.set_active(true);
    Gameplay.set_active(true);
    Exit_Button.set_active(false);
    Task4.set_active(true);
    co_await wait(2.0f);
    // The fade panel's image stays on (it has cleared to nothing by now).
    station::complete_task();
    // Last, since the steps above still use this component's references.
    object().destroy();
}

}  // namespace zd::game
