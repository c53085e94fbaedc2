#pragma once
// The station at the zoo gate: a fade, then the friends cutscene, whose end
// hands over to the next task.
#include "engine/anim/cutscene_player.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Zoo_Checkpoint : public Component {
  public:
    ObjectRef InteractButton;
    ObjectRef Fading;
    ObjectRef Controls;
    ObjectRef Task;
    ObjectRef Actors;
    ObjectRef CutsceneObjects;
    CompRef<CutscenePlayer> FriendsCutscene;

    static void describe(ClassBuilder<Zoo_Checkpoint>& c);

    void Interact_Function();
    void Cutscene_On();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
