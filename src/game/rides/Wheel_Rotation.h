#pragma once
// Spins its object about its own x axis at a steady 250 degrees a second of
// game time, whatever the frame rate.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class Wheel_Rotation : public Component {
  public:
    float rotationleft = 360;
    float rotationspeed = 250;

    static void describe(ClassBuilder<Wheel_Rotation>& c) {
        c.field("rotationleft", &Wheel_Rotation::rotationleft)
            .field("rotationspeed", &Wheel_Rotation::rotationspeed);
    }

  protected:
    void on_frame() override;
};

}  // namespace zd::game
