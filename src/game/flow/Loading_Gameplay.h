#pragma once
// The loading screen: loads the gameplay scene in the background and shows
// its progress; the new scene takes over the moment it is ready.
#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"

namespace zd::game {

class Loading_Gameplay : public Component {
  public:
    // The scene manager reports this once everything is built and only
    // activation is left, so the bar reads full there.
    static constexpr float kLoadedProgress = 0.9f;

    CompRef<Slider> sliderBar;

    Sequence LoadAsync();

    static void describe(ClassBuilder<Loading_Gameplay>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
