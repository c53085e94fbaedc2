#pragma once
// Closes a story cutscene under a fade and returns to play with the next
// objective and the chosen child's group; the task completes.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Cutscene_Off : public Component {
  public:
    ObjectRef CutsceneObjects;
    ObjectRef Task2;
    ObjectRef Gameplay;
    ObjectRef FadeImage;
    ObjectRef Boys;
    ObjectRef Girls;
    ObjectRef subtitles;

    static void describe(ClassBuilder<Cutscene_Off>& c);

    Sequence End_Cutscene();

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
