#pragma once
// A one-off launch: a freshly made physics object (the thrown fruit) flies up
// and away in the direction the player faces.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd {
class Rigidbody;
}

namespace zd::game {

class Force : public Component {
  public:
    CompRef<Rigidbody> rigi;

    // Accelerations over one physics step (m/s^2, whatever the mass).
    static constexpr float kUp = 250;
    static constexpr float kForward = 500;

    static void describe(ClassBuilder<Force>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
