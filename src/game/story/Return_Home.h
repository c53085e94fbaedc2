#pragma once
// Opening of the homeward chapter: the crowd swaps, the opening set plays,
// then the chosen child's bike and the first objective; the opening counts
// as a completed task.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Return_Home : public Component {
  public:
    ObjectRef Starting_Objects;
    ObjectRef gamePlayObjects;
    ObjectRef Camera;
    ObjectRef BoyBike;
    ObjectRef girlBike;
    ObjectRef task;
    ObjectRef Fading;
    ObjectRef destination;
    ObjectRef population1;
    ObjectRef population2;

    static void describe(ClassBuilder<Return_Home>& c);

    Sequence Starting_Scene();

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
