#pragma once
// End hook of the breakfast cutscene: the cutscene switches it on at its last
// frame, and it starts the close on the cutscene's manager.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Test_Script : public Component {
  public:
    ObjectRef timeLineManager;

    static void describe(ClassBuilder<Test_Script>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
