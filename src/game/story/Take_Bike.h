#pragma once
// Taking the bike from the garage ends chapter one: the win screen follows.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Take_Bike : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef Controls;
    ObjectRef UIManager;
    ObjectRef fading;

    static void describe(ClassBuilder<Take_Bike>& c);

    void Interact_button();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
