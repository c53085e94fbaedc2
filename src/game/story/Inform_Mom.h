#pragma once
// Telling Mom: the station shuts itself off, the chosen child turns to face
// Mom, five subtitle lines, then the change-clothes station and the task
// completes.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Inform_Mom : public Component {
  public:
    ObjectRef boy;
    ObjectRef girl;
    ObjectRef sub1;
    ObjectRef sub2;
    ObjectRef sub3;
    ObjectRef sub4;
    ObjectRef sub5;
    ObjectRef interact_Button;
    ObjectRef controls;
    ObjectRef task3;
    ObjectRef task2;
    ObjectRef ChangeClothesTask;
    ObjectRef trails;
    ObjectRef playercam;

    static void describe(ClassBuilder<Inform_Mom>& c);

    void Interaction();
    Sequence Inform();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
