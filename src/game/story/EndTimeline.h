#pragma once
// A cutscene the player may skip: the skip button and the cutscene's own end
// hook both run the same close, which fades back to play and the first task
// without counting a task.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class EndTimeline : public Component {
  public:
    ObjectRef CutsceneObjects;
    ObjectRef Fading;
    ObjectRef GamePlay;
    ObjectRef task1;
    ObjectRef Subtitles;
    ObjectRef Skip_Button;
    ObjectRef Task1Objects;
    CompRef<Animator> anim;  // taken from Fading when the close starts

    static void describe(ClassBuilder<EndTimeline>& c);

    void Skip();
    Sequence StopCutScene();
};

}  // namespace zd::game
