#pragma once
// The station at the front door after the ride home: a fade, then the home
// tasks appear and the task completes.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Home_Checkpoint : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef Fading;
    ObjectRef Controls;
    ObjectRef Task;
    ObjectRef HomeTask;
    ObjectRef gameplay;
    ObjectRef population;

    static void describe(ClassBuilder<Home_Checkpoint>& c);

    void Interact_Function();
    void Home_Tasks();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
