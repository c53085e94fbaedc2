/*
 * Plays the ticket scene as one timed sequence, started by a button. The trigger callbacks pass
 * the button to the station helpers; pressing it runs Interact_Functions(), which shuts the
 * station down, turns the children and starts Buytickets(). The sequence swaps the subtitles, then
 * opens the next task and gives back the controls that the press took away.
 */
#include "game/story/Buy_Tickets.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/core/prefs.h"
#include "game/core/sound_of.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Buy_Tickets::describe(ClassBuilder<Buy_Tickets>& c) {
    c.field("InteractButton", &Buy_Tickets::InteractButton)
        .field("secondDestination", &Buy_Tickets::secondDestination)
        .field("Task2", &Buy_Tickets::Task2)
        .field("Task3", &Buy_Tickets::Task3)
        .field("TicketMan", &Buy_Tickets::TicketMan)
        .field("Boy", &Buy_Tickets::Boy)
        .field("Girl", &Buy_Tickets::Girl)
        .field("sub1", &Buy_Tickets::sub1)
        .field("sub2", &Buy_Tickets::sub2)
        .field("sub3", &Buy_Tickets::sub3)
        .field("Controls", &Buy_Tickets::Controls)
        .field("stars", &Buy_Tickets::stars)
        .field("anim", &Buy_Tickets::anim)
        .op("Interact_Functions", &Buy_Tickets::Interact_Functions)
        .press_once()
        .sequence("Buytickets", &Buy_Tickets::Buytickets);
}

void Buy_Tickets::on_trigger_stay(Collider& body) { station::guarded_stay(body, InteractButton); }
void Buy_Tickets::on_trigger_exit(Collider& body) { station::guarded_exit(body, InteractButton); }

namespace {
// Turns a child to face the seller, staying upright.
void face(const ObjectRef& who, const ObjectRef& at) {
    Object* w = who.get();
    Object* a = at.get();
    if (!w || !a) return;
    // The target takes the child's own height, so the child turns only sideways. A seller at
    // height 3 and a child at height 0 would otherwise tilt the child upwards.
    vec3 target = a->position();
    target.y = w->position().y;
    w->look_at(target);
}
}  // namespace

void Buy_Tickets::Interact_Functions() {
    play_sound_of(object());  // the till
    // The button and the trigger go before the sequence starts, so the talk can't be started a
    // second time while it runs.
    story::destroy(InteractButton);
    station::disable_trigger(object());
    station::hide_ground_marker(object());
    face(Boy, TicketMan);
    face(Girl, TicketMan);
    Controls.set_active(false);
    Task2.set_active(false);
    start_sequence("Buytickets");
}

// Runs for 15 seconds in all: waits of 5, 5, 2 and 3.
Sequence Buy_Tickets::Buytickets() {
    sub1.set_active(true);
    co_await wait(5.0f);
    anim = story::animator_of(TicketMan);
    story::play_state(anim.try_get(), "Take 001");
    sub1.set_active(false);
    sub2.set_active(true);
    co_await wait(5.0f);
    sub2.set_active(false);
    sub3.set_active(true);
    story::play_state(story::animator_of(Boy), "TakeBottle");
    story::play_state(story::animator_of(Girl), "TakeBottle");
    co_await wait(2.0f);
    // Both children play the animation, but the stars appear only at the chosen one; with neither
    // chosen, none appear and the scene goes on.
    const auto player = chosen_player(world());
    if (player == keys::kPlayerGirl)
        story::spawn_at(stars, Girl);
    else if (player == keys::kPlayerBoy)
        story::spawn_at(stars, Boy);
    co_await wait(3.0f);
    sub3.set_active(false);
    secondDestination.set_active(true);
    Task3.set_active(true);
    Controls.set_active(true);
    // No wait follows, so complete_task() still runs in the same step that switches this object
    // off.
    object().set_active(false);
    station::complete_task();
}

}  // namespace zd::game
