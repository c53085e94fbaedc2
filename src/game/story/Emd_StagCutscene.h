#pragma once
// End hook of the injured-stag cutscene: its last frame switches this object
// on, and the stags' feeding station fades back to play.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Emd_StagCutscene : public Component {
  public:
    ObjectRef Manager;
    ObjectRef thoughts;

    static void describe(ClassBuilder<Emd_StagCutscene>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
