#pragma once
// Feeding the gorilla: the chosen child throws a fruit over the fence, the
// gorilla walks to it and eats, and the stags' feeding opens.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Feed_Goriila : public Component {
  public:
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef Gorilla;
    ObjectRef fruit;
    ObjectRef throwPositionBoy;
    ObjectRef throwPositionGirl;
    ObjectRef controls;
    ObjectRef interaction_button;
    ObjectRef Task5;
    ObjectRef Task6;
    ObjectRef Stags;
    CompRef<Animator> anim;

    static constexpr const char* kFoodTag = "Orange";

    static void describe(ClassBuilder<Feed_Goriila>& c);

    void Interaction();
    Sequence Throw();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
