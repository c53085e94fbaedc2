/*
 * Turns the arrival of a tagged walker into a flag and a stop. Each trigger callback first filters
 * by tag, then raises its component's flag, then stops a character through the story helpers. The
 * doctor's point stops a fixed object, while the friends' points go through stop_friend, which
 * picks the child from the stored player choice.
 */
#include "game/story/Stop_Docotr.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/core/prefs.h"
#include "game/story/arrival.h"
#include "game/story/story_util.h"

namespace zd::game {

namespace {

// The whole tag must match, so the "Child1" point ignores a "Child2" body and the other way round.
bool tagged(const Collider& body, std::string_view tag) { return body.object().tag() == tag; }

// The friend walking with the chosen child stops; any other "Player" value
// sets the flag and stops nobody.
void stop_friend(World& world, const ObjectRef& boy, const ObjectRef& girl, CompRef<Animator>& anim) {
    // The object to stop comes from the player choice and not from the body that entered. The
    // friends' animator flag is switched on, whereas the doctor's "iswalking" is switched off.
    const auto player = chosen_player(world);
    if (player == keys::kPlayerGirl)
        story::stop_walker(girl, anim, "reached", true);
    else if (player == keys::kPlayerBoy)
        story::stop_walker(boy, anim, "reached", true);
}

}  // namespace

void Stop_Docotr::describe(ClassBuilder<Stop_Docotr>& c) {
    c.field("anim", &Stop_Docotr::anim).field("doctor", &Stop_Docotr::doctor).field("reached", &Stop_Docotr::reached);
}

// The fields and the trigger callback are inherited from Stop_Docotr; only this registration is
// separate, so a field added to the base must be listed in both.
void stop_Doctor2::describe(ClassBuilder<stop_Doctor2>& c) {
    c.field("anim", &stop_Doctor2::anim).field("doctor", &stop_Doctor2::doctor).field("reached", &stop_Doctor2::reached);
}

void Stop_Docotr::on_trigger_enter(Collider& body) {
    if (!tagged(body, "Doctor")) return;
    // Nothing here sets the flag back to false, so it stays true after the doctor leaves the
    // trigger.
    reached = true;
    story::stop_walker(doctor, anim, "iswalking", false);
    story::play_state(anim.try_get(), "Idle");
}

void Stop_Friends::describe(ClassBuilder<Stop_Friends>& c) {
    c.field("anim", &Stop_Friends::anim)
        .field("boy", &Stop_Friends::boy)
        .field("girl", &Stop_Friends::girl)
        .field("reached1", &Stop_Friends::reached1);
}

void Stop_Friends::on_trigger_enter(Collider& body) {
    if (!tagged(body, "Child1")) return;
    reached1 = true;
    stop_friend(world(), boy, girl, anim);
}

void Stop_Friend1::describe(ClassBuilder<Stop_Friend1>& c) {
    c.field("anim", &Stop_Friend1::anim)
        .field("boy", &Stop_Friend1::boy)
        .field("girl", &Stop_Friend1::girl)
        .field("reached2", &Stop_Friend1::reached2);
}

void Stop_Friend1::on_trigger_enter(Collider& body) {
    if (!tagged(body, "Child2")) return;
    reached2 = true;
    stop_friend(world(), boy, girl, anim);
}

}  // namespace zd::game
