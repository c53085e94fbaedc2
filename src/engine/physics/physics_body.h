#pragma once
// What the physics world keeps for one collider: its Bullet object and the
// scene values it was last built from. Internal to the physics module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"

namespace zd {

enum class BodyRole : std::uint8_t {
    Static,     // no rigid body and never moved: walls, the ground, props
    Kinematic,  // moved by its object (a kinematic body, or a static shape once it moved)
    Dynamic,    // simulated; moves its object
};

// Collision filter groups, one per role and kind. Static shapes never meet
// static shapes, so a trigger standing on the ground hears nothing of it; a
// trigger that moves (on a walking character) does see the static world.
inline constexpr int kStaticSolid = 1 << 0;
inline constexpr int kStaticTrigger = 1 << 1;
inline constexpr int kKinematicSolid = 1 << 2;
inline constexpr int kKinematicTrigger = 1 << 3;
inline constexpr int kDynamicSolid = 1 << 4;
inline constexpr int kDynamicTrigger = 1 << 5;
inline constexpr int kAnySolid = kStaticSolid | kKinematicSolid | kDynamicSolid;
inline constexpr int kMovingAny =
    kKinematicSolid | kKinematicTrigger | kDynamicSolid | kDynamicTrigger;

// The fields that the step's passes over bodies, the contact lists and the
// queries' filters read come first, in one cache line: in a crowd of
// thousands of walking bodies each pass over them otherwise costs a miss
// more per body.
struct alignas(64) PhysicsBody {
    std::unique_ptr<btRigidBody> body;
    Collider* collider = nullptr;
    Object* object = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body this collider drives, when it drives one
    std::uint64_t id = 0;
    BodyRole role = BodyRole::Static;
    bool trigger = false;
    bool in_world = false;
    bool moved_once = false;
    bool warned = false;  // a shape without rigid body that moved is kinematic from then on
    int queued = -1;       // place in the physics world's update queue
    // A kinematic body's velocity is worked out when it moves (see
    // PhysicsDynamicsWorld): the number of the step it last moved for, and
    // its places in the lists of bodies moved for that step and the one before.
    int moved_for = -2;  // never (the step before the first is -1)
    int moved_at = -1;
    int moved_before_at = -1;
    int dynamic_at = -1;  // place in the physics world's list of dynamic bodies in Bullet's world

    ColliderShape kind = ColliderShape::Box;
    std::size_t slot = 0;  // in the physics world's list of bodies
    PhysicsBody* next_here = nullptr;  // the next body of the same object, in attach order
    // The bodies this one has a pair with in Bullet's pair cache, so that
    // its pairs go with it without a walk over everyone's.
    std::vector<btBroadphaseProxy*> partners;
    // Shared by all bodies of one shape and size (see PhysicsWorld::shared_shape).
    std::shared_ptr<btCollisionShape> shape;

    // The scene values the Bullet object was last made from.
    vec3 dims{-1};  // box size, or (radius, height, 0)
    vec3 scale{0};
    vec3 center{0};
    vec3 pos{0};
    quat rot{1, 0, 0, 0};
    float mass = -1;
    bool use_gravity = true;
    vec3 gravity{0};
    bool kinematic_flag = false;
    bool freeze_rotation = false;
    bool use_gravity_flag = true;

    ~PhysicsBody() { body.reset(); }  // before the shape it uses

    int group() const {
        switch (role) {
            case BodyRole::Static:
                return trigger ? kStaticTrigger : kStaticSolid;
            case BodyRole::Kinematic:
                return trigger ? kKinematicTrigger : kKinematicSolid;
            case BodyRole::Dynamic:
                return trigger ? kDynamicTrigger : kDynamicSolid;
        }
        return kStaticSolid;
    }
    // Triggers meet solids only; static shapes meet moving ones only.
    int mask() const {
        if (role == BodyRole::Static)
            return trigger ? (kKinematicSolid | kDynamicSolid) : kMovingAny;
        return trigger ? kAnySolid : kAnySolid | kMovingAny | kStaticTrigger;
    }
};

inline btVector3 to_bt(vec3 v) {
    return {v.x, v.y, v.z};
}
inline vec3 to_glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline quat to_glm(const btQuaternion& q) {
    return quat(q.w(), q.x(), q.y(), q.z());
}

inline PhysicsBody* body_of(const btCollisionObject* o) {
    return o ? static_cast<PhysicsBody*>(o->getUserPointer()) : nullptr;
}

}  // namespace zd
