#pragma once
// A short-lived effect (a burst of sparkles): its object removes itself half
// a second of game time after it first becomes active.
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class DestroyBlink : public Component {
  public:
    static constexpr float kLifetime = 0.5f;

    static void describe(ClassBuilder<DestroyBlink>&) {}

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
