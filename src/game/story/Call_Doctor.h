#pragma once
// Walking into it, the child tells the doctor about the hurt stag; the
// doctor sets off for the enclosure and the task is complete.
// Call_Doctor2: the longer telling, three lines, no task-complete screen.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Call_Doctor : public Component {
  public:
    ObjectRef Boy, Girl;
    ObjectRef controls;
    ObjectRef Task8;
    ObjectRef Task7;
    ObjectRef sub1, sub2;
    ObjectRef doctor;
    ObjectRef Doctor_Checkpoint;
    ObjectRef subtitles;
    CompRef<Animator> anim;

    static void describe(ClassBuilder<Call_Doctor>& c);
    Sequence Tell_Doctor();

  protected:
    void on_trigger_enter(Collider& body) override;
};

class Call_Doctor2 : public Component {
  public:
    ObjectRef Boy, Girl;
    ObjectRef controls;
    ObjectRef Task11;
    ObjectRef Task12;
    ObjectRef sub1, sub2, sub3;
    ObjectRef doctor;
    ObjectRef Doctor_Checkpoint;
    CompRef<Animator> anim;

    static void describe(ClassBuilder<Call_Doctor2>& c);
    Sequence Tell_Doctor();

  protected:
    void on_trigger_enter(Collider& body) override;
};

}  // namespace zd::game
