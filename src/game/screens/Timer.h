#pragma once
// A countdown label: shows the whole seconds left as m:ss and starts
// "LevelFailed" on a Ui_Manager once it has run a second past zero. Counts in
// game time, so it stands still behind every frozen screen.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

namespace zd::game {

class Timer : public Component {
  public:
    ObjectRef Ui_manager;
    bool islevelfailed = false;
    CompRef<Text> timerLabel;
    float time = 0;  // seconds left
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t time2 = 0;  // whole seconds left, as of the previous frame

    static void describe(ClassBuilder<Timer>& c);

  protected:
    void on_first_active() override;
    void on_frame() override;
};

}  // namespace zd::game
