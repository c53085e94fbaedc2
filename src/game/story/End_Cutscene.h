#pragma once
// End hook of the opening cutscene: under a fade, the cutscene set gives way
// to character selection and its camera.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class End_Cutscene : public Component {
  public:
    ObjectRef Starting_Cutscene;
    ObjectRef Character_Select;
    ObjectRef FadeOff;
    ObjectRef Character_Camera;

    static void describe(ClassBuilder<End_Cutscene>& c);

    void Endd_Cutscene();
    void One();
    void Two();

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
