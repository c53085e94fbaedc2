#pragma once
// The fruit stall: walking up to it starts the talk with the seller; the
// prompt then buys the food, both children take a bag, and the feeding tasks
// open.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Fruit_Shop : public Component {
  public:
    ObjectRef Task4;
    ObjectRef Gameplay;
    ObjectRef Task5;
    ObjectRef InteractButton;
    ObjectRef Feed_Animals;
    ObjectRef Sub1;
    ObjectRef Sub2;
    ObjectRef Sub3;
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef seller;
    ObjectRef HandBagBoy;
    ObjectRef HandBagGirl;
    ObjectRef Stars;
    CompRef<Animator> anim;

    static void describe(ClassBuilder<Fruit_Shop>& c);

    void Interact_Function();
    Sequence Buy_Food();
    Sequence Take_Food();

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd::game
