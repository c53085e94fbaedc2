#pragma once
// Chapter one's opening after character selection: the chosen child, two
// imagination scenes, then control and the first task.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Level_1 : public Component {
  public:
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef imagination1;
    ObjectRef imagination2;
    ObjectRef Controls;
    ObjectRef trails;
    ObjectRef Fadeout;
    ObjectRef task1;
    ObjectRef Task1Objects;

    static void describe(ClassBuilder<Level_1>& c);

    Sequence Imaginations();

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
