#pragma once
// A television that shows its first four pictures in turn, switching once
// more than 2 s of game time have passed. Until the first switch the
// pictures keep the states the scene gave them; pictures past the fourth are
// only ever switched off.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class TvSystem : public Component {
  public:
    std::vector<ObjectRef> Tvs;

    static void describe(ClassBuilder<TvSystem>& c) { c.field("Tvs", &TvSystem::Tvs); }

    std::int32_t next_picture() const { return tvIndex; }

  protected:
    void on_frame() override;

  private:
    static constexpr std::int32_t kCycle = 4;
    static constexpr float kShowSeconds = 2;

    std::int32_t tvIndex = 0;
    float sinceSwitch = 0;
};

}  // namespace zd::game
