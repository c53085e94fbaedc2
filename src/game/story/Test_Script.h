#pragma once
// End hook of the breakfast cutscene: the cutscene switches it on at its last
// frame, and it starts the close on the cutscene's manager.
#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/reflect/registry.h"

namespace zd::game {

class Test_Script : public Component {
  public:
    ObjectRef timeLineManager;

    static void describe(ClassBuilder<Test_Script>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
