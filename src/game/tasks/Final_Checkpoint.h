#pragma once
// The chapter's last station: the fade, then the win screen of its Ui_Manager.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Final_Checkpoint : public Component {
  public:
    ObjectRef Task;
    ObjectRef controls;
    ObjectRef fadIn;
    ObjectRef InteractButton;
    ObjectRef Ui_Manager;  // the object carrying the manager that shows the win screen

    static void describe(ClassBuilder<Final_Checkpoint>& c);

    void Interact_Functions();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
