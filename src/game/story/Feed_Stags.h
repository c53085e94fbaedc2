#pragma once
// Feeding the stags: the chosen child throws food over the fence, the screen
// fades, and the injured-stag cutscene plays behind the task-complete screen.
// The cutscene's end hook (Emd_StagCutscene) brings play back through
// "Start_Gameplay" and opens the call to the doctor.
#include "engine/anim/animator.h"
#include "engine/anim/cutscene_player.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Feed_Stags : public Component {
  public:
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef fruit;
    ObjectRef throwPositionBoy;
    ObjectRef throwPositionGirl;
    ObjectRef controls;
    ObjectRef interaction_button;
    ObjectRef Task6;
    ObjectRef Task7;
    ObjectRef Call_Doctor;
    ObjectRef Fading;
    ObjectRef CutscenObjects;
    ObjectRef gameplay;
    ObjectRef GirlBag;
    ObjectRef BoyBag;
    CompRef<Animator> anim;
    CompRef<CutscenePlayer> InjuredStag;

    static void describe(ClassBuilder<Feed_Stags>& c);

    void Interaction();
    Sequence Throw();
    Sequence Start_Gameplay();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
