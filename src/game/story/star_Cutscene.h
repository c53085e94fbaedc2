#pragma once
// Starts the story's opening cutscene as soon as chapter one shows it.
#include "engine/anim/cutscene_player.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class star_Cutscene : public Component {
  public:
    CompRef<CutscenePlayer> Starting_Scene;

    static void describe(ClassBuilder<star_Cutscene>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
