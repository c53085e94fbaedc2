#pragma once
// The first scene's timer: the main menu follows the splash after 8 s.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class Splash : public Component {
  public:
    static constexpr float kDelay = 8.0f;

    void MainMenu();

    static void describe(ClassBuilder<Splash>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
