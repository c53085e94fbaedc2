#pragma once
// A crowd area: the crowd object stays on while the marker body (tag
// "Collider") is inside its volume and switches off when it leaves.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class Population_Manager : public Component {
  public:
    static void describe(ClassBuilder<Population_Manager>&) {}

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
