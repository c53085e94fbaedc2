#pragma once
// Opening of the ride to the zoo: the crowds set for the street, the opening
// set and the chosen child's group, a fade, then the chosen child on the
// bike with the first objective.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Level_Two_Manager : public Component {
  public:
    ObjectRef Starting_Objects;
    ObjectRef gamePlayObjects;
    ObjectRef OtherCharacters;
    ObjectRef Camera;
    ObjectRef Girls;
    ObjectRef Boys;
    ObjectRef BoyBike;
    ObjectRef girlBike;
    ObjectRef task;
    ObjectRef Fading;
    ObjectRef destination;
    ObjectRef population1;
    ObjectRef population2;

    static void describe(ClassBuilder<Level_Two_Manager>& c);

    Sequence Starting_Scene();

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
