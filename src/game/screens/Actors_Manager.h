#pragma once
// Shows the group of objects that belongs to the character chosen on the
// selection screen.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Actors_Manager : public Component {
  public:
    ObjectRef Girls;
    ObjectRef Boys;

    static void describe(ClassBuilder<Actors_Manager>& c) {
        c.field("Girls", &Actors_Manager::Girls).field("Boys", &Actors_Manager::Boys);
    }

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
