#pragma once
// The cheetah's view: like the stags' cage view, but the cheetah is told to
// go to its food while the view is open.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Zoo_Task1 : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef Gameplay;
    ObjectRef cheetah;
    ObjectRef Task3;
    ObjectRef CageCam;
    ObjectRef Exit_View;
    ObjectRef Task2;
    ObjectRef Elephant_Task;
    ObjectRef MoreTime;
    ObjectRef endbtn;
    ObjectRef ContinueBtn;

    static void describe(ClassBuilder<Zoo_Task1>& c);

    void Interact_Functions();
    void More_Time();
    void Earn_Time();
    void Exit_View_Function();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;

  private:
    void set_food(bool on);
};

}  // namespace zd::game
