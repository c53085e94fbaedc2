#pragma once
// At the crocodile pond: a wait panel until both friends have walked there,
// then the prompt; pressing it fades into the crocodile cutscene. The
// cutscene's end hook (Ending_timeline) brings play back and opens the selfie.
#include "engine/anim/animator.h"
#include "engine/anim/cutscene_player.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class Crocodile_Task : public Component {
  public:
    ObjectRef controls;
    ObjectRef interaction_button;
    ObjectRef Task10;
    ObjectRef Task11;
    ObjectRef Fading;
    ObjectRef gameplay;
    ObjectRef Checkpoint1;
    ObjectRef Checkpoint2;
    ObjectRef Wait_panel;
    ObjectRef CutsceneObjects;
    ObjectRef TaskObjects;
    ObjectRef Take_Selfies;
    ObjectRef subtitles;
    ObjectRef selfieButton;
    CompRef<CutscenePlayer> CrocCutscene;

    static void describe(ClassBuilder<Crocodile_Task>& c);

    void Interaction();
    void Ending();
    void One();
    void Two();
    Sequence Start_Cutscene();

  protected:
    void on_trigger_stay(Collider& body) override;

  private:
    CompRef<Animator> anim;  // the fade panel's
};

// End hook of the crocodile cutscene: its last frame switches this on.
class Ending_timeline : public Component {
  public:
    ObjectRef manager;

    static void describe(ClassBuilder<Ending_timeline>& c) { c.field("manager", &Ending_timeline::manager); }

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
