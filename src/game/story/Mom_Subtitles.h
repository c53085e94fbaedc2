#pragma once
// Asking Mom's permission: three subtitle lines, a look at the next station,
// Mom back in her place, then the task completes.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Mom_Subtitles : public Component {
  public:
    ObjectRef sub1;
    ObjectRef sub2;
    ObjectRef sub3;
    ObjectRef Controls;
    ObjectRef trials1;
    ObjectRef trials2;
    ObjectRef InteractButton;
    ObjectRef task1;
    ObjectRef Task2;
    ObjectRef Checkpoint2;
    ObjectRef Second_View;
    ObjectRef playerCam;
    ObjectRef Mom;
    CompRef<Animator> anim;  // Mom's, taken when the talk begins
    ObjectRef orignal;       // where Mom stands after the talk

    static void describe(ClassBuilder<Mom_Subtitles>& c);

    void Interact_Function();
    Sequence Moms_Permission();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

}  // namespace zd::game
