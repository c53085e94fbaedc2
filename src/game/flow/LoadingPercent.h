#pragma once
// A label under a loading bar that reads its fill as a percentage
// ("Loading 45%"), so the player sees the load move.
#include <string>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace zd::game {

class LoadingPercent : public Component {
  public:
    CompRef<Slider> bar;
    CompRef<Text> label;
    std::string prefix = "Loading ";

    static void describe(ClassBuilder<LoadingPercent>& c);

  protected:
    void on_enabled() override;
    void on_disabled() override;

  private:
    void show(float normalized);
    int subscription_ = 0;
    CompRef<Slider> watched_;
};

}  // namespace zd::game
