/*
 * Plays the stall scene as two sequences joined by one button press. A player body entering the
 * trigger starts Buy_Food, which hides Gameplay, steps through Sub1 and Sub2 and leaves
 * InteractButton on screen. The press starts Take_Food, which removes the button, animates both
 * children, shows the bags and brings Gameplay back before the station switches itself off.
 */
#include "game/story/Fruit_Shop.h"

#include "engine/core/object.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game {

void Fruit_Shop::describe(ClassBuilder<Fruit_Shop>& c) {
    c.field("Task4", &Fruit_Shop::Task4)
        .field("Gameplay", &Fruit_Shop::Gameplay)
        .field("Task5", &Fruit_Shop::Task5)
        .field("InteractButton", &Fruit_Shop::InteractButton)
        .field("Feed_Animals", &Fruit_Shop::Feed_Animals)
        .field("Sub1", &Fruit_Shop::Sub1)
        .field("Sub2", &Fruit_Shop::Sub2)
        .field("Sub3", &Fruit_Shop::Sub3)
        .field("Boy", &Fruit_Shop::Boy)
        .field("Girl", &Fruit_Shop::Girl)
        .field("seller", &Fruit_Shop::seller)
        .field("HandBagBoy", &Fruit_Shop::HandBagBoy)
        .field("HandBagGirl", &Fruit_Shop::HandBagGirl)
        .field("Stars", &Fruit_Shop::Stars)
        .field("anim", &Fruit_Shop::anim)
        .op("Interact_Function", &Fruit_Shop::Interact_Function)
        .press_once()
        .sequence("Buy_Food", &Fruit_Shop::Buy_Food)
        .sequence("Take_Food", &Fruit_Shop::Take_Food);
}

// No prompt before the talk: walking up to the stall starts it.
void Fruit_Shop::on_trigger_enter(Collider& body) {
    if (station::is_player_body(body)) start_sequence("Buy_Food");
}

void Fruit_Shop::Interact_Function() {
    start_sequence("Take_Food");
}

Sequence Fruit_Shop::Buy_Food() {
    Task4.set_active(false);
    story::face(Boy, seller);
    story::face(Girl, seller);
    Gameplay.set_active(false);
    station::hide_markers(object());
    // Counted from the start of the sequence, Sub1 appears at 2 s, Sub2 replaces it at 7 s, and
    // the button takes over from Sub2 at 10 s.
    co_await wait(2.0f);
    Sub1.set_active(true);
    co_await wait(5.0f);
    Sub1.set_active(false);
    Sub2.set_active(true);
    co_await wait(3.0f);
    InteractButton.set_active(true);
    Sub2.set_active(false);
}

Sequence Fruit_Shop::Take_Food() {
    Sub2.set_active(false);
    story::destroy(InteractButton);
    Sub3.set_active(true);
    co_await wait(1.0f);
    // One anim field serves both children in turn, so each play_state must directly follow its own
    // animator_of. Afterwards anim holds the girl's animator.
    anim = story::animator_of(Boy);
    story::play_state(anim.try_get(), "TakeBottle");
    anim = story::animator_of(Girl);
    story::play_state(anim.try_get(), "TakeBottle");
    co_await wait(2.0f);
    story::spawn_at(Stars, Boy);
    story::spawn_at(Stars, Girl);
    HandBagBoy.set_active(true);
    HandBagGirl.set_active(true);
    Sub3.set_active(false);
    Gameplay.set_active(true);
    Feed_Animals.set_active(true);
    Task5.set_active(true);
    // Switching off the station's own object stops the sequence only at its next wait. There is
    // none left, so the task still completes; a wait added below this line would cut that off.
    object().set_active(false);
    station::complete_task();
}

}  // namespace zd::game
