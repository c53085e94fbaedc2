#pragma once
// An arrow that keeps its forward axis on a target, world up kept up.
#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/reflect/registry.h"

namespace zd::game {

class Pointer : public Component {
  public:
    ObjectRef target;

    static void describe(ClassBuilder<Pointer>& c) { c.field("target", &Pointer::target); }

  protected:
    void on_frame() override;
};

}  // namespace zd::game
