/*
 * A front body's entry stops the animator and hands over to Forward or Reverse by a delayed call,
 * and both restart it through run_on. The sign in count links the two halves: it picks the call,
 * goes into "New Float" and is passed to play.
 */
#include "game/rides/TrainCollider.h"

#include <limits>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "game/story/story_util.h"

namespace zd::game {

void TrainCollider::describe(ClassBuilder<TrainCollider>& c) {
    c.field("Train", &TrainCollider::Train)
        .field("anim", &TrainCollider::anim)
        .field("count", &TrainCollider::count)
        .op("Forward", &TrainCollider::Forward)
        .op("Reverse", &TrainCollider::Reverse);
}

void TrainCollider::on_first_active() { anim = story::animator_of(Train); }

void TrainCollider::on_trigger_enter(Collider& body) {
    // Flips before the tag test, so other bodies count too. From 1, the first entry gives -1 and
    // Reverse, the second 1 and Forward.
    count = -count;
    if (body.object().tag() != "Front") return;
    Animator* a = anim.try_get();
    if (!a) return;
    a->set_speed(0);
    a->set_float("New Float", static_cast<float>(count));
    invoke(count == 1 ? "Forward" : "Reverse", kWait);
}

// Both resume the halted state from where it stands, in the direction that
// "New Float" now gives it.
void TrainCollider::run_on(float from) {
    Animator* a = anim.try_get();
    if (!a) return;
    a->play("Take 001", count, from);
    a->set_speed(1);
}

void TrainCollider::Forward() { run_on(std::numeric_limits<float>::infinity()); }
void TrainCollider::Reverse() { run_on(-std::numeric_limits<float>::infinity()); }

}  // namespace zd::game
