#pragma once
// Development shortcuts: straight into a chapter, without menus or loading bar.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class Testing : public Component {
  public:
    void Level1();
    void Level2();
    void Level3();

    static void describe(ClassBuilder<Testing>& c);

  private:
    void play(int chapter);
};

}  // namespace zd::game
