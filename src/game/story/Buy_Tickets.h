#pragma once
// The ticket booth at the zoo gate: both children turn to the seller, three
// lines of talk, the tickets change hands with a sparkle at the chosen child,
// then the way on to the gate opens.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Buy_Tickets : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef secondDestination;
    ObjectRef Task2;
    ObjectRef Task3;
    ObjectRef TicketMan;
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef sub1;
    ObjectRef sub2;
    ObjectRef sub3;
    ObjectRef Controls;
    ObjectRef stars;
    CompRef<Animator> anim;

    static void describe(ClassBuilder<Buy_Tickets>& c);

    void Interact_Functions();
    Sequence Buytickets();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
