#pragma once
// Breakfast: the other child already sits at the table; pressing the prompt
// hands over to the breakfast cutscene of the chosen child.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Eat_Breakfast : public Component {
  public:
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef InteractButton;
    ObjectRef OldMom;
    ObjectRef newMom;
    ObjectRef Fadeimage;
    ObjectRef TimelineManager;

    static void describe(ClassBuilder<Eat_Breakfast>& c);

    void Interact_button();
    void Select_Dummy();

  protected:
    void on_first_active() override;
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
