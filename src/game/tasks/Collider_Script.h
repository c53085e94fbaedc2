#pragma once
// Swaps between two crowds each time the player passes through its volume.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Collider_Script : public Component {
  public:
    ObjectRef population1;
    ObjectRef population2;

    static void describe(ClassBuilder<Collider_Script>& c) {
        c.field("population1", &Collider_Script::population1)
            .field("population2", &Collider_Script::population2);
    }

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd::game
