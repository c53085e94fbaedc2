#pragma once
// Keeps its object at a fixed offset from another, taken once, moving after
// the frame's updates so the followed object has already moved. It never
// turns: only the position follows.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Camera_Follow : public Component {
  public:
    ObjectRef player;

    static void describe(ClassBuilder<Camera_Follow>& c) { c.field("player", &Camera_Follow::player); }

  protected:
    void on_first_active() override;
    void on_after_frame() override;

  private:
    vec3 offset{0};
};

}  // namespace zd::game
