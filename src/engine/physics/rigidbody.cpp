/*
 * Requests made of a body between physics steps gather here as pending accelerations, velocity
 * changes and flags, and each one lists the body with its physics world. Enabling attaches the
 * body to that world and destruction detaches it.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace zd {

namespace {
// Keeps the divisions by mass finite when mass is zero or negative.
constexpr float kMinMass = 1e-4f;
}

void Rigidbody::add_force(vec3 force, ForceMode mode, Space space) {
    if (space == Space::Local) force = object().rotation() * force;
    float m = std::max(mass.get(), kMinMass);
    switch (mode) {
        case ForceMode::Force:
            // A force of 10 on a mass of 2 adds 5; repeated calls add up.
            pending_accel_ += force / m;
            break;
        case ForceMode::Acceleration:
            pending_accel_ += force;
            break;
        case ForceMode::Impulse:
            pending_dv_ += force / m;
            break;
        case ForceMode::VelocityChange:
            pending_dv_ += force;
            break;
    }
    wake_ = true;
    touch();
}

void Rigidbody::set_velocity(vec3 v) {
    velocity_ = v;
    velocity_set_ = true;
    wake_ = true;
    touch();
}

void Rigidbody::set_angular_velocity(vec3 w) {
    angular_velocity_ = w;
    angular_set_ = true;
    wake_ = true;
    touch();
}

void Rigidbody::wake_up() {
    wake_ = true;
    touch();
}

// The physics world's step takes up what was asked of the bodies on its list.
void Rigidbody::touch() {
    // touched_ keeps a body from being listed twice; with no world attached, the request stays in
    // the fields alone.
    if (physics_ && !touched_) physics_->touch(*this);
}

void Rigidbody::on_enabled() {
    if (auto* p = world().service<PhysicsWorld>()) p->attach(*this);
}

Rigidbody::~Rigidbody() {
    if (physics_) physics_->detach(*this);
}

}  // namespace zd
