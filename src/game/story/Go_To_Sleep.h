#pragma once
// Going to bed ends the story: the sleeping child, the sleeping pictures, the
// closing picture, then the win screen.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Go_To_Sleep : public Component {
  public:
    ObjectRef controls;
    ObjectRef task4;
    ObjectRef fadimage;
    ObjectRef sleepingboy;
    ObjectRef sleepinggirl;
    ObjectRef interact_button;
    ObjectRef trails;
    ObjectRef gameplay;
    ObjectRef the_End;
    ObjectRef SleepCam;
    ObjectRef sleepImages;
    ObjectRef uimanager;

    static void describe(ClassBuilder<Go_To_Sleep>& c);

    void Interaction();
    Sequence Sleep();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
