#pragma once
// Drives one creature's animator from the keyboard: the top-row keys 1 to 5
// raise "Attack1", "Attack2", "Attack3", "TakeDamage" and "Dead" (the state
// machine lowers them again), and the movement axes feed the floats "h" and
// "v" every frame.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class OozeController : public Component {
  public:
    static void describe(ClassBuilder<OozeController>&) {}

  protected:
    void on_first_active() override;
    void on_frame() override;

  private:
    CompRef<Animator> animator;
    bool attack1 = false;
    bool attack2 = false;
    bool attack3 = false;
    bool takeDamage = false;
    bool dead = false;
};

}  // namespace zd::game
