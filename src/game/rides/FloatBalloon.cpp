#include "game/rides/FloatBalloon.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace zd::game {

void FloatBalloon::on_first_active() { rigidbody = object().get_component<Rigidbody>(); }

void FloatBalloon::on_physics_step() {
    Rigidbody* body = rigidbody.try_get();
    // Asleep it rests against whatever holds it down: pushing would only wake it.
    if (!body || body->sleeping()) return;
    auto* physics = world().service<PhysicsWorld>();
    const float g = physics ? std::fabs(physics->gravity().y) : 9.81f;
    body->add_relative_force({0, (body->mass + 1) * g, 0});
}

}  // namespace zd::game
