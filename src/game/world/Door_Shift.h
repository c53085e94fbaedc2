#pragma once
// The on-screen "Fire2" of the house: a control (a VirtualButton) shown only
// while the door finder has a label past 9 standing, the labels that digits
// reach with Fire2 held. Without a keyboard's Alt, a child holds it and types.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Door_Shift : public Component {
  public:
    ObjectRef finder;  // the object carrying h004_openDoor_S
    ObjectRef button;  // the control, shown and hidden here

    static void describe(ClassBuilder<Door_Shift>& c) {
        c.field("finder", &Door_Shift::finder).field("button", &Door_Shift::button);
    }

  protected:
    void on_frame() override;
};

}  // namespace zd::game
