#pragma once
// Keeps a label square to the camera: it takes the camera that shows when
// the label first becomes active and turns with it every frame.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class h004_findCam : public Component {
  public:
    ObjectRef Target;

    static void describe(ClassBuilder<h004_findCam>& c) { c.field("Target", &h004_findCam::Target); }

  protected:
    void on_first_active() override;
    void on_frame() override;
};

}  // namespace zd::game
