#pragma once
// What the physics world keeps for one collider: its Bullet object and the
// scene values it was last built from. Internal to the physics module.
#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/physics/collider.h"

namespace zd {

enum class BodyRole {
    Static,     // no rigid body: follows its object, collides with bodies only
    Kinematic,  // moved by its object; pushes dynamic bodies
    Dynamic,    // simulated; moves its object
};

// Collision filter groups; each role sees the groups that can touch it.
inline constexpr int kGroupStatic = 1 << 0;
inline constexpr int kGroupKinematic = 1 << 1;
inline constexpr int kGroupDynamic = 1 << 2;
inline constexpr int kGroupTrigger = 1 << 3;

struct PhysicsBody {
    Collider* collider = nullptr;
    std::uint64_t id = 0;
    Object* object = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body this collider drives, when it drives one
    BodyRole role = BodyRole::Static;
    bool trigger = false;
    bool in_world = false;

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;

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

    int group() const {
        if (trigger) return kGroupTrigger;
        switch (role) {
            case BodyRole::Static:
                return kGroupStatic;
            case BodyRole::Kinematic:
                return kGroupKinematic;
            case BodyRole::Dynamic:
                return kGroupDynamic;
        }
        return kGroupStatic;
    }
    int mask() const {
        if (trigger) return kGroupStatic | kGroupKinematic | kGroupDynamic;
        switch (role) {
            case BodyRole::Static:
                return kGroupKinematic | kGroupDynamic | kGroupTrigger;
            case BodyRole::Kinematic:
            case BodyRole::Dynamic:
                return kGroupStatic | kGroupKinematic | kGroupDynamic | kGroupTrigger;
        }
        return 0;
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
