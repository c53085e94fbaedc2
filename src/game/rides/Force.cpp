/*
 * Launches its own rigid body once, upwards and along the player's facing; without a player or a
 * body nothing happens.
 */
#include "game/rides/Force.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/tasks/station.h"

namespace zd::game {

void Force::describe(ClassBuilder<Force>& c) {
    c.field("rigi", &Force::rigi);
}

void Force::on_first_active() {
    rigi.set(object().get_component<Rigidbody>());
    Object* player = world().find_with_tag(station::kPlayerTag);
    Rigidbody* body = rigi.get();
    if (!player || !body) return;
    // In a step of 0.02 s, 250 up adds 5 m/s and 500 forward adds 10 m/s.
    body->add_force(vec3(0, 1, 0) * kUp, ForceMode::Acceleration);
    body->add_force(player->forward() * kForward, ForceMode::Acceleration);
}

}  // namespace zd::game
