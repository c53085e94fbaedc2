#pragma once
// Rides a bike rig: the vertical axis pedals (forward) and brakes (back, then
// a slow reverse), the horizontal axis steers, and a bike only turns while it
// rolls. What it meets (walls, kerbs, hedges, cars) takes away only the part
// of its motion that goes into the obstacle: met at a slant, the bike keeps
// the rest of its speed and swings round to ride along it. Stopped against
// something, it turns on the spot while the rider steers, so that it never
// needs backing off. The wheels spin with the distance covered.
#include <vector>

#include "engine/controllers/kinematic_motor.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd {

class BicycleController : public Component {
  public:
    float maxSpeed = 8;           // metres per second
    float acceleration = 3;       // pedalling, metres per second squared
    float brakeDeceleration = 6;  // holding back while rolling forward
    float coastDeceleration = 1;  // no input
    float reverseSpeed = 1.5f;
    float turnSpeed = 70;     // degrees per second at full steer, once rolling at turnFullSpeed
    float turnFullSpeed = 2;  // below this speed turning is gentler, at rest there is none
    float gravity = 20;
    float groundSnap = 0.3f;
    std::vector<ObjectRef> wheels;
    float wheelRadius = 0.35f;
    vec3 wheelAxis{1, 0, 0};  // in each wheel's local space
    ObjectRef handlebar;      // turns with the steer, up to steerAngle degrees
    float steerAngle = 25;
    ObjectRef controls;      // as for the character: hidden overlay = no input
    ObjectRef leanBody;      // the rider and frame, tilted into turns
    float leanAngle = 14;    // degrees at full steer and full speed
    float alignSpeed = 160;  // degrees per second it swings round to ride along what it slides on
    float pivotSpeed = 60;   // degrees per second it turns on the spot against an obstacle

    static void describe(ClassBuilder<BicycleController>& c) {
        c.field("maxSpeed", &BicycleController::maxSpeed)
            .field("acceleration", &BicycleController::acceleration)
            .field("brakeDeceleration", &BicycleController::brakeDeceleration)
            .field("coastDeceleration", &BicycleController::coastDeceleration)
            .field("reverseSpeed", &BicycleController::reverseSpeed)
            .field("turnSpeed", &BicycleController::turnSpeed)
            .field("turnFullSpeed", &BicycleController::turnFullSpeed)
            .field("gravity", &BicycleController::gravity)
            .field("groundSnap", &BicycleController::groundSnap)
            .field("wheels", &BicycleController::wheels)
            .field("wheelRadius", &BicycleController::wheelRadius)
            .field("wheelAxis", &BicycleController::wheelAxis)
            .field("handlebar", &BicycleController::handlebar)
            .field("steerAngle", &BicycleController::steerAngle)
            .field("controls", &BicycleController::controls)
            .field("leanBody", &BicycleController::leanBody)
            .field("leanAngle", &BicycleController::leanAngle)
            .field("alignSpeed", &BicycleController::alignSpeed)
            .field("pivotSpeed", &BicycleController::pivotSpeed);
    }

    float speed() const { return speed_; }  // along the bike's facing, negative backwards
    float lean() const { return lean_; }
    bool grounded() const { return grounded_; }
    // Touching an obstacle on the last step (the rider may turn on the spot).
    bool blocked() const { return blocked_for_ > 0; }
    // The bikes enabled and active in a world (people on foot make way for them).
    static std::vector<BicycleController*> live(const World& world);

  protected:
    void on_first_active() override;
    void on_frame() override;
    void on_enabled() override;
    void on_disabled() override;
    void on_destroyed() override;

  private:
    void step(float dt, float pedal, float steer);
    float speed_ = 0;
    float fall_speed_ = 0;
    bool grounded_ = false;
    float blocked_for_ = 0;  // seconds the last obstacle is still remembered
    vec3 wall_normal_{0};    // the last obstacle's, flat
    bool handlebar_rest_known_ = false;
    quat handlebar_rest_{1, 0, 0, 0};
    float lean_ = 0;  // degrees, positive to the right
    quat lean_rest_{1, 0, 0, 0};
};

}  // namespace zd
