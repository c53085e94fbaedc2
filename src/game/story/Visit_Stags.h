#pragma once
// The first zoo view: a camera looks into the stag enclosure. After a few
// seconds the view freezes behind the more-time panel; going on asks for an
// interstitial, leaving hands over to the cheetah's view.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Visit_Stags : public Component {
  public:
    ObjectRef Task1;
    ObjectRef Gameplay;
    ObjectRef Task2;
    ObjectRef CageCam;
    ObjectRef Exit_View;
    ObjectRef InteractButton;
    ObjectRef Visit_Cheetah;
    ObjectRef MoreTime;
    ObjectRef EndBtn;
    ObjectRef ContinueBtn;

    static void describe(ClassBuilder<Visit_Stags>& c);

    void Interact_Function();
    void More_Time();
    void Earn_Time();
    void Exit_View_Function();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
