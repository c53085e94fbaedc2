#pragma once
// Turns the end of the bicycle ride back into walking play: the chosen
// character appears, the ride goes away and the next objective shows. Runs
// when the previous task shows its object.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Final_Task : public Component {
  public:
    ObjectRef Cyclegameplay;
    ObjectRef fadeimage;
    ObjectRef boy;
    ObjectRef girl;
    ObjectRef task2;
    ObjectRef taskobjects;

    static void describe(ClassBuilder<Final_Task>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
