#pragma once
// A standard banner at the top while the object it sits on is shown.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class smallbanner : public Component {
  public:
    static void describe(ClassBuilder<smallbanner>&) {}

  protected:
    void on_enabled() override;
    void on_disabled() override;
};

}  // namespace zd::game
