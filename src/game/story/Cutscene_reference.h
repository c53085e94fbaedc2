#pragma once
// End hook of the skippable cutscene: starts its manager's close.
#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/reflect/registry.h"

namespace zd::game {

class Cutscene_reference : public Component {
  public:
    ObjectRef Manager;

    static void describe(ClassBuilder<Cutscene_reference>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
