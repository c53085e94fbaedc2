#pragma once
// Offers a look inside while the player body touches its solid object (no
// trigger: the player stands against it).
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Look_Inside : public Component {
  public:
    ObjectRef Look_Inside_Button;

    static void describe(ClassBuilder<Look_Inside>& c) {
        c.field("Look_Inside_Button", &Look_Inside::Look_Inside_Button);
    }

  protected:
    void on_collision_begin(Collider& body) override;
    void on_collision_end(Collider& body) override;
};

}  // namespace zd::game
