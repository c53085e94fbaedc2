#include "engine/controllers/third_person_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"

namespace zd {

namespace {
// Long frames are cut into pieces so that a hitch never tunnels through a wall.
constexpr float kMaxSlice = 1.0f / 30.0f;
}  // namespace

void ThirdPersonController::on_first_active() {
    make_kinematic_body(object());
}

void ThirdPersonController::on_frame() {
    float dt = time().delta;
    if (dt <= 0) return;
    vec2 stick{0};
    Object* overlay = controls.try_get();
    bool gated = overlay && !overlay->active_in_hierarchy();
    if (auto* in = world().service<Input>(); in && !gated)
        stick = {in->axis("Horizontal"), in->axis("Vertical")};
    if (glm::length(stick) > 1) stick = glm::normalize(stick);
    int slices = std::max(1, static_cast<int>(std::ceil(dt / kMaxSlice)));
    for (int i = 0; i < slices; ++i) step(dt / static_cast<float>(slices), stick);
}

MoveResult ThirdPersonController::move(vec3 motion) {
    auto* pw = world().service<PhysicsWorld>();
    if (!pw) {
        object().set_position(object().position() + motion);
        return {motion};
    }
    return move_and_slide(*pw, object(), motor_shape_of(object()), motion, 0);
}

void ThirdPersonController::step(float dt, vec2 stick) {
    Object& body = object();
    vec3 fwd = kForward;
    if (Object* cam = cameraTransform.try_get()) fwd = cam->forward();
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : kForward;
    vec3 right = glm::cross(kUp, fwd);
    vec3 dir = fwd * stick.y + right * stick.x;

    if (glm::length(dir) > 1e-3f) {
        quat target = look_rotation(glm::normalize(dir), kUp);
        body.set_rotation(rotate_towards(body.rotation(), target, turnSpeed * dt));
    }

    auto* pw = world().service<PhysicsWorld>();
    if (!pw) {  // nothing to collide with: walk on the spot's plane
        body.set_position(body.position() + dir * speed * dt);
        current_speed_ = glm::length(dir) * speed;
        return;
    }
    MotorShape shape = motor_shape_of(body);
    // With no ground anywhere below (a scene without floor colliders) the
    // body keeps its height instead of falling for ever.
    if (grounded_ || !ground_below(*pw, body, shape))
        fall_speed_ = grounded_ ? 1.0f : 0.0f;  // a light press keeps it on the ground
    else
        fall_speed_ += gravity * dt;
    vec3 motion = dir * speed * dt + vec3(0, -fall_speed_ * dt, 0);
    MoveResult r = move_and_slide(*pw, body, shape, motion, grounded_ ? groundSnap : 0);
    grounded_ = r.grounded;
    if (r.vertical_hit) fall_speed_ = 0;
    current_speed_ = glm::length(vec2(r.moved.x, r.moved.z)) / dt;
}

}  // namespace zd
