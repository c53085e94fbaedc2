/*
 * Ties a collider's lifetime to the physics world and works out its centre and axis-aligned half
 * extents in world space. Enabling attaches it if the world has a physics service; disabling only
 * reports a change, and the destructor detaches it.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace zd {

namespace {
std::uint64_t next_collider_id = 1;
}

Collider::Collider() : creation_id_(next_collider_id++) {}

Collider::~Collider() {
    if (physics_) physics_->detach(*this);
}

void Collider::on_enabled() {
    if (auto* p = world().service<PhysicsWorld>()) p->attach(*this);
}

void Collider::on_disabled() {
    if (physics_) physics_->changed(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
    return object().get_component<Rigidbody>();
}

vec3 Collider::world_center() const {
    return object().transform_point(center);
}

vec3 Collider::world_half_extents() const {
    const Object& o = object();
    vec3 s = glm::abs(o.lossy_scale());
    glm::mat3 r = glm::mat3_cast(o.rotation());
    glm::mat3 abs_r;
    // Absolute columns times the half size give the box enclosing the rotated one: half (1, 1, 1)
    // turned 45 degrees about z becomes about (1.41, 1.41, 1).
    for (int i = 0; i < 3; ++i) abs_r[i] = glm::abs(r[i]);
    switch (shape()) {
        case ColliderShape::Box: {
            vec3 half = 0.5f * glm::abs(static_cast<const BoxCollider*>(this)->size.get()) * s;
            return abs_r * half;
        }
        case ColliderShape::Sphere: {
            float rad = std::abs(static_cast<const SphereCollider*>(this)->radius) *
                        std::max({s.x, s.y, s.z});
            return vec3(rad);
        }
        case ColliderShape::Capsule: {
            auto* cap = static_cast<const CapsuleCollider*>(this);
            float rad = std::abs(cap->radius) * std::max(s.x, s.z);
            // Height includes both caps: height 2 and radius 0.5 at unit scale leave 0.5. A height
            // below the diameter clamps to 0, a sphere.
            float half_core = std::max(0.0f, std::abs(cap->height) * s.y * 0.5f - rad);
            return vec3(rad) + abs_r[1] * half_core;
        }
    }
    return vec3(0);
}

}  // namespace zd
