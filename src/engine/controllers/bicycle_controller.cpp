#include "engine/controllers/bicycle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace zd {

namespace {
constexpr float kMaxSlice = 1.0f / 30.0f;
// How long after touching an obstacle the bike still rides along it.
constexpr float kBlockedMemory = 0.2f;
}  // namespace

namespace {
// Few bikes are ever out at once; a plain list keeps looking them up cheap.
std::vector<BicycleController*>& enabled_bikes() {
    static std::vector<BicycleController*> bikes;
    return bikes;
}
}  // namespace

std::vector<BicycleController*> BicycleController::live(const World& w) {
    std::vector<BicycleController*> out;
    for (BicycleController* b : enabled_bikes())
        if (&b->world() == &w) out.push_back(b);
    return out;
}

void BicycleController::on_enabled() {
    enabled_bikes().push_back(this);
}

void BicycleController::on_disabled() {
    std::erase(enabled_bikes(), this);
}

void BicycleController::on_destroyed() {
    std::erase(enabled_bikes(), this);
}

void BicycleController::on_first_active() {
    MotorShape rider;
    rider.radius = 0.4f;
    rider.height = 1.6f;
    rider.center = {0, 0.8f, 0};
    make_kinematic_body(object(), rider);
    if (Object* bar = handlebar.try_get()) {
        handlebar_rest_ = bar->local_rotation();
        handlebar_rest_known_ = true;
    }
    if (Object* body = leanBody.try_get()) lean_rest_ = body->local_rotation();
}

void BicycleController::on_frame() {
    float dt = time().delta;
    if (dt <= 0) return;
    float pedal = 0, steer = 0;
    Object* overlay = controls.try_get();
    bool gated = overlay && !overlay->active_in_hierarchy();
    if (auto* in = world().service<Input>(); in && !gated) {
        pedal = in->axis("Vertical");
        steer = in->axis("Horizontal");
    }
    // Built from the rest pose each frame, so the steering angle cannot pile up. A handlebar
    // missing at first activation has no known rest pose and is left alone.
    if (Object* bar = handlebar.try_get(); bar && handlebar_rest_known_)
        bar->set_local_rotation(handlebar_rest_ *
                                glm::angleAxis(glm::radians(steer * steerAngle), kUp));
    int slices = std::max(1, static_cast<int>(std::ceil(dt / kMaxSlice)));
    for (int i = 0; i < slices; ++i) step(dt / static_cast<float>(slices), pedal, steer);
    // Leaning follows the turn a moment late, and only as fast as the bike rolls.
    float roll = maxSpeed > 0 ? std::clamp(speed_ / maxSpeed, -1.0f, 1.0f) : 0.0f;
    float want = steer * leanAngle * roll;
    // Closes a tenth of the gap in a frame of 1/60 s; the cap at 1 keeps a long frame from
    // overshooting.
    lean_ += (want - lean_) * std::min(1.0f, 6.0f * dt);
    if (Object* body = leanBody.try_get())
        body->set_local_rotation(lean_rest_ * glm::angleAxis(glm::radians(-lean_), kForward));
}

void BicycleController::step(float dt, float pedal, float steer) {
    if (pedal > 0)
        speed_ = speed_ < 0 ? move_towards(speed_, 0, brakeDeceleration * dt)
                            : move_towards(speed_, maxSpeed * pedal, acceleration * dt);
    else if (pedal < 0)
        speed_ = speed_ > 0 ? move_towards(speed_, 0, brakeDeceleration * dt)
                            : move_towards(speed_, -reverseSpeed * -pedal, acceleration * dt);
    else
        speed_ = move_towards(speed_, 0, coastDeceleration * dt);

    Object& body = object();
    float grip = turnFullSpeed > 0 ? std::clamp(speed_ / turnFullSpeed, -1.0f, 1.0f)
                                   : (speed_ > 0 ? 1.0f : -1.0f);
    float turn = steer * turnSpeed * grip;
    // Up against something a rider lifts the front round: the bike turns on
    // the spot the way the handlebar points, however slowly it rolls.
    if (blocked_for_ > 0 && steer != 0 && std::abs(turn) < pivotSpeed * std::abs(steer))
        turn = steer * pivotSpeed * (speed_ < -0.05f ? -1.0f : 1.0f);
    if (turn != 0)
        body.set_rotation(glm::angleAxis(glm::radians(turn * dt), kUp) * body.rotation());

    vec3 fwd = body.forward();
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : kForward;
    // Still turned into what it slid along: it rolls along it instead, so the
    // obstacle takes the speed that went into it once, on meeting it, and not
    // again every step while the bike swings round.
    vec3 dir = fwd;
    float into = glm::dot(fwd, wall_normal_) * (speed_ < 0 ? -1.0f : 1.0f);
    if (blocked_for_ > 0 && into < 0) {
        vec3 along = fwd - wall_normal_ * glm::dot(fwd, wall_normal_);
        if (glm::length(along) > 0.05f) dir = glm::normalize(along);
    }

    float rolled = speed_ * dt;
    if (auto* pw = world().service<PhysicsWorld>()) {
        MotorShape shape = motor_shape_of(body);
        if (!object().get_component<CapsuleCollider>()) shape = {0.4f, 1.6f, {0, 0.8f, 0}};
        if (grounded_ || !ground_below(*pw, body, shape))
            fall_speed_ = grounded_ ? 1.0f : 0.0f;
        else
            fall_speed_ += gravity * dt;
        MoveResult r =
            move_and_slide(*pw, body, shape, dir * rolled + vec3(0, -fall_speed_ * dt, 0),
                           grounded_ ? groundSnap : 0);
        grounded_ = r.grounded;
        if (r.vertical_hit) fall_speed_ = 0;
        vec3 flat_moved{r.moved.x, 0, r.moved.z};
        float went = glm::length(flat_moved);
        rolled = std::copysign(went, speed_);
        if (r.blocked) {
            blocked_for_ = kBlockedMemory;
            if (glm::length(r.wall_normal) > 0.5f) wall_normal_ = r.wall_normal;
            // Only the part of the motion that went into the obstacle is lost.
            if (went < std::abs(speed_ * dt)) speed_ = rolled / dt;
        } else {
            blocked_for_ = std::max(0.0f, blocked_for_ - dt);
        }
        // Swing round to ride along the obstacle rather than into it.
        if (blocked_for_ > 0 && went > 1e-4f && glm::dot(flat_moved / went, fwd) < 0.9999f) {
            vec3 heading = speed_ < 0 ? -flat_moved / went : flat_moved / went;
            if (glm::dot(heading, fwd) > 0.05f)
                body.set_rotation(
                    rotate_towards(body.rotation(), look_rotation(heading, kUp), alignSpeed * dt));
        }
    } else {
        body.set_position(body.position() + fwd * rolled);
    }

    if (wheelRadius > 0 && rolled != 0 && glm::length(wheelAxis) > 1e-6f) {
        quat spin = glm::angleAxis(rolled / wheelRadius, glm::normalize(wheelAxis));
        for (auto& w : wheels)
            if (Object* wheel = w.try_get())
                wheel->set_local_rotation(wheel->local_rotation() * spin);
    }
}

}  // namespace zd
