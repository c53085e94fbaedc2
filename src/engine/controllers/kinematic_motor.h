#pragma once
// Moves an upright capsule body through the static world by its own rules
// rather than by simulation: walls stop it and it slides along them, walkable
// ground holds it up, triggers and loose (dynamic) bodies do not block it.
// The character and bicycle controllers share it.
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace zd {

class Object;
class PhysicsWorld;

struct MotorShape {
    float radius = 0.3f;
    float height = 1.8f;      // end to end
    vec3 center{0, 0.9f, 0};  // in the body's local space
};

struct MoveResult {
    vec3 moved{0};
    bool grounded = false;      // standing on walkable ground after the move
    bool blocked = false;       // the horizontal motion hit something
    vec3 wall_normal{0};        // when blocked: the last wall's normal, flat and unit length
    bool vertical_hit = false;  // the vertical motion hit ground or ceiling
};

// Gentler slopes than this (cosine of 50 degrees) are walkable ground.
inline constexpr float kWalkableNormalY = 0.64f;
inline constexpr float kMotorSkin = 0.005f;

// What stops a body: solid colliders, not triggers nor loose (dynamic)
// bodies, leaving out the body itself and whatever it carries.
QueryFilter solid_world(const Object& body);

// The capsule of the body's CapsuleCollider, or the defaults when it has none.
MotorShape motor_shape_of(const Object& body);

// Gives the body a capsule (when it has no collider) and a kinematic
// Rigidbody, so that trigger volumes and dynamic bodies feel it move.
void make_kinematic_body(Object& body, const MotorShape& defaults = {});

// Moves body by motion (world space): horizontal part first with sliding,
// then the vertical part; snap pulls it down onto ground up to that far below.
MoveResult move_and_slide(PhysicsWorld& physics, Object& body, const MotorShape& shape, vec3 motion,
                          float snap);

// Whether any solid ground lies below the body (within depth).
bool ground_below(PhysicsWorld& physics, const Object& body, const MotorShape& shape,
                  float depth = 200.0f);

}  // namespace zd
