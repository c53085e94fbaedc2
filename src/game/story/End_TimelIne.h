#pragma once
// The breakfast cutscene, one version per child, and its close: the set is
// cleared under a fade, play comes back with the next task, and the task
// completes. "TimeLineEnd" is started by the cutscene's end hook.
#include "engine/anim/cutscene_player.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class End_TimelIne : public Component {
  public:
    ObjectRef FadeImage;
    ObjectRef BoyTimeLineObjects;
    ObjectRef GirlTimeLineObjects;
    ObjectRef Boy;
    ObjectRef Girl;
    ObjectRef LastCheckpoint;
    ObjectRef PlayerCam;
    ObjectRef Controls;
    ObjectRef trails4;
    ObjectRef task3;
    ObjectRef task4;
    ObjectRef Subtitles;
    ObjectRef End_Object;
    ObjectRef iphoneImage;
    CompRef<CutscenePlayer> Boytimeline;
    CompRef<CutscenePlayer> Girltimeline;

    static void describe(ClassBuilder<End_TimelIne>& c);

    Sequence BoyTimeLine();
    Sequence GirlTimeLine();
    Sequence TimeLineEnd();

  protected:
    void on_first_active() override;

  private:
    Sequence play_version(ObjectRef child, ObjectRef set, CompRef<CutscenePlayer> player);
};

}  // namespace zd::game
