#pragma once
// Rides a bike rig: the vertical axis pedals (forward) and brakes (back, then
// a slow reverse), the horizontal axis steers, and a bike only turns while it
// rolls. Static colliders stop it; it rides along walls it meets at a slant.
// The wheels spin with the distance covered.
#include <vector>

#include "engine/controllers/kinematic_motor.h"
#include "engine/object/component.h"
#include "engine/reflect/registry.h"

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
    ObjectRef controls;  // as for the character: hidden overlay = no input
    ObjectRef leanBody;  // the rider and frame, tilted into turns
    float leanAngle = 14;  // degrees at full steer and full speed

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
            .field("leanAngle", &BicycleController::leanAngle);
    }

    float speed() const { return speed_; }  // along the bike's facing, negative backwards
    float lean() const { return lean_; }
    bool grounded() const { return grounded_; }

  protected:
    void on_first_active() override;
    void on_frame() override;

  private:
    void step(float dt, float pedal, float steer);
    float speed_ = 0;
    float fall_speed_ = 0;
    bool grounded_ = false;
    bool handlebar_rest_known_ = false;
    quat handlebar_rest_{1, 0, 0, 0};
    float lean_ = 0;  // degrees, positive to the right
    quat lean_rest_{1, 0, 0, 0};
};

}  // namespace zd
