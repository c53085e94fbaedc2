#pragma once
// End hook of the skippable cutscene: starts its manager's close.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Cutscene_reference : public Component {
  public:
    ObjectRef Manager;

    static void describe(ClassBuilder<Cutscene_reference>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
