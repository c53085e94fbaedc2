#pragma once
// A water trap: the player body falling in fails the level. Two managers, so
// that one volume works under either of two sets of in-game screens; only the
// active one shows its level-failed screen.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Water_Detection : public Component {
  public:
    ObjectRef Manager1;
    ObjectRef Manager2;

    static void describe(ClassBuilder<Water_Detection>& c) {
        c.field("Manager1", &Water_Detection::Manager1)
            .field("Manager2", &Water_Detection::Manager2);
    }

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd::game
