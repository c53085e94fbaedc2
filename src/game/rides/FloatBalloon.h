#pragma once
// Keeps a balloon afloat: each physics step its rigid body is pushed along
// its own up by one more than its weight, so it rises gently and tilts with
// the body.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"

namespace zd::game {

class FloatBalloon : public Component {
  public:
    CompRef<Rigidbody> rigidbody;

    static void describe(ClassBuilder<FloatBalloon>& c) { c.field("rigidbody", &FloatBalloon::rigidbody); }

  protected:
    void on_first_active() override;
    void on_physics_step() override;
};

}  // namespace zd::game
