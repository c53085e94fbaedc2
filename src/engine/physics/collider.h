#pragma once
// Collision shapes on scene objects. A collider follows its object's world
// pose and scale; with a Rigidbody on the same object the body moves the
// object instead. Only an enabled collider on an active object takes part in
// the simulation, in queries and in trigger / collision events.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace zd {

class PhysicsWorld;
class Rigidbody;
struct PhysicsBody;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    Watched<bool> isTrigger = false;
    Watched<vec3> center = vec3(0);  // in the object's local space

    static void describe(ClassBuilder<Collider>& c) {
        c.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
    }

    virtual ColliderShape shape() const = 0;
    // Unique, increasing in order of construction: the stable order of queries and events.
    std::uint64_t creation_id() const { return creation_id_; }
    // The Rigidbody on this collider's own object, if any.
    Rigidbody* attached_rigidbody() const;
    // The centre of the shape in world space.
    vec3 world_center() const;
    // Half extents of the world-aligned box around the shape at the object's current pose.
    vec3 world_half_extents() const;

  protected:
    void on_enabled() override;
    void on_disabled() override;

  private:
    friend class PhysicsWorld;
    std::uint64_t creation_id_;
    PhysicsWorld* physics_ = nullptr;  // set while a physics world tracks this collider
    PhysicsBody* body_ = nullptr;
};

class BoxCollider : public Collider {
  public:
    Watched<vec3> size = vec3(1);

    static void describe(ClassBuilder<BoxCollider>& c) {
        c.inherit("Collider").field("size", &BoxCollider::size);
    }
    ColliderShape shape() const override { return ColliderShape::Box; }
};

class SphereCollider : public Collider {
  public:
    Watched<float> radius = 0.5f;

    static void describe(ClassBuilder<SphereCollider>& c) {
        c.inherit("Collider").field("radius", &SphereCollider::radius);
    }
    ColliderShape shape() const override { return ColliderShape::Sphere; }
};

// Upright along the object's local Y axis; height is end to end, caps included.
class CapsuleCollider : public Collider {
  public:
    Watched<float> radius = 0.5f;
    Watched<float> height = 2.0f;

    static void describe(ClassBuilder<CapsuleCollider>& c) {
        c.inherit("Collider")
            .field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height);
    }
    ColliderShape shape() const override { return ColliderShape::Capsule; }
};

}  // namespace zd
