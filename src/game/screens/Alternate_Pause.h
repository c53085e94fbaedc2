#pragma once
// A second controls overlay that its own pause and resume buttons hide and
// show alongside the in-game screens.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Alternate_Pause : public Component {
  public:
    ObjectRef controls;

    static void describe(ClassBuilder<Alternate_Pause>& c) {
        c.field("controls", &Alternate_Pause::controls)
            .op("Pause", &Alternate_Pause::Pause)
            .op("Resume", &Alternate_Pause::Resume);
    }

    void Pause() { controls.set_active(false); }
    void Resume() { controls.set_active(true); }
};

}  // namespace zd::game
