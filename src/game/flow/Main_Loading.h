#pragma once
// The menu's loading bar: it fills a little every physics step, then hands
// over to mode selection. Nothing loads meanwhile; it gives the interstitial
// requested with Play its moment.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"

namespace zd::game {

class Main_Loading : public Component {
  public:
    static constexpr float kStep = 0.3f;
    static constexpr float kFull = 100.0f;

    CompRef<Slider> loadingSlider;
    ObjectRef ModeSelection;
    ObjectRef Menu;
    float current = 0;

    static void describe(ClassBuilder<Main_Loading>& c);

  protected:
    void on_physics_step() override;
};

}  // namespace zd::game
