#pragma once
// Puts the build's top banner on screen while the object it sits on is
// shown, and hides it again when the object goes.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class AdmobBAnner : public Component {
  public:
    static void describe(ClassBuilder<AdmobBAnner>&) {}

  protected:
    void on_enabled() override;
    void on_disabled() override;
};

}  // namespace zd::game
