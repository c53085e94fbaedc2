/*
 * Gives a feeding station its three steps: close it down, place the chosen child and start the
 * throw, then create the food. place_thrower returns the throw position that throw_food takes as
 * its second argument.
 */
#include "game/story/feeding.h"

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/prefs.h"
#include "game/core/sound_of.h"
#include "game/story/story_util.h"
#include "game/tasks/station.h"

namespace zd::game::feeding {

void close_down(Component& station, const ObjectRef& controls, const ObjectRef& prompt,
                const ObjectRef& task) {
    controls.set_active(false);
    story::destroy(prompt);
    task.set_active(false);
    prompt.set_active(false);
    station::disable_trigger(station.object());
    station::hide_markers(station.object());
}

const ObjectRef* place_thrower(Component& station, const ObjectRef& boy, const ObjectRef& girl,
                               const ObjectRef& throw_boy, const ObjectRef& throw_girl,
                               CompRef<Animator>& anim) {
    const auto player = chosen_player(station.world());
    const ObjectRef* child = player == keys::kPlayerGirl  ? &girl
                             : player == keys::kPlayerBoy ? &boy
                                                          : nullptr;
    // Leaves before anything is moved and with anim untouched.
    if (!child) return nullptr;
    if (Object* c = child->get()) {
        c->set_position(station.object().position());
        c->set_rotation(station.object().rotation());
    }
    anim = story::animator_of(*child);
    story::play_state(anim.try_get(), "Throw");
    // child points at the caller's own ref, so comparing addresses tells which was picked: player
    // 1 gives &girl and so throw_girl. The result points at a caller's ref too and must not
    // outlive it.
    return child == &girl ? &throw_girl : &throw_boy;
}

void throw_food(const ObjectRef& fruit, const ObjectRef& throw_position) {
    story::spawn_at(fruit, throw_position);
    // The sound belongs to the throw position, so it is asked for even when fruit is empty.
    if (Object* hand = throw_position.get()) play_sound_of(*hand);  // the whoosh
}

}  // namespace zd::game::feeding
