#pragma once
// Walks the player body with the axes "Horizontal" and "Vertical" (keyboard,
// script or the on-screen joystick, which all feed the same axes), relative
// to the camera's heading. Walls stop it and it slides along them; gravity
// pulls it onto walkable ground.
#include "engine/controllers/kinematic_motor.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd {

class ThirdPersonController : public Component {
  public:
    float speed = 4;        // metres per second at full stick
    float turnSpeed = 720;  // degrees per second while turning to face the motion
    float gravity = 20;
    float groundSnap = 0.3f;    // how far below it looks for ground to stay on
    ObjectRef cameraTransform;  // its heading turns the stick; empty = world axes
    // The on-screen controls overlay: while it is set and hidden, the body
    // takes no input (the game hides it during its scripted sequences).
    ObjectRef controls;

    static void describe(ClassBuilder<ThirdPersonController>& c) {
        c.field("speed", &ThirdPersonController::speed)
            .field("turnSpeed", &ThirdPersonController::turnSpeed)
            .field("gravity", &ThirdPersonController::gravity)
            .field("groundSnap", &ThirdPersonController::groundSnap)
            .field("cameraTransform", &ThirdPersonController::cameraTransform)
            .field("controls", &ThirdPersonController::controls);
    }

    bool grounded() const { return grounded_; }
    float current_speed() const { return current_speed_; }  // horizontal, metres per second
    // Moves by hand (input ignored); the same collision rules apply.
    MoveResult move(vec3 motion);

  protected:
    void on_first_active() override;
    void on_frame() override;

  private:
    void step(float dt, vec2 stick);
    float fall_speed_ = 0;
    bool grounded_ = false;
    float current_speed_ = 0;
};

}  // namespace zd
