#pragma once
// At the stag enclosure: a wait panel until the doctor has arrived, then the
// prompt; pressing it plays the cure (the stag stands up, a sparkle) and
// opens the train ride.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Cure_Stag : public Component {
  public:
    ObjectRef controls;
    ObjectRef interaction_button;
    ObjectRef Task8;
    ObjectRef Task9;
    ObjectRef Fading;
    ObjectRef gameplay;
    ObjectRef Doctor_Checkpoint;
    ObjectRef Wait_panel;
    ObjectRef CureAnimation;
    ObjectRef Stag;
    ObjectRef FakeDoctor;
    ObjectRef Cube;
    ObjectRef stars;
    ObjectRef doctor;
    ObjectRef trainTask;
    ObjectRef CureStagCheckpoint;
    CompRef<Animator> anim;

    static void describe(ClassBuilder<Cure_Stag>& c);

    void Interaction();
    Sequence Cure();

  protected:
    void on_trigger_stay(Collider& body) override;
    void on_trigger_exit(Collider& body) override;
};

// A test control: plays its animator's state "a" forwards, then backwards.
class stag_test : public Component {
  public:
    CompRef<Animator> anim;
    std::int32_t count = 1;

    static void describe(ClassBuilder<stag_test>& c);
    void test();
};

}  // namespace zd::game
