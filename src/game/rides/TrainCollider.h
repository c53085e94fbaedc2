#pragma once
// A marker at the end of an animated train's run: a train's front entering
// halts it where it is, and five seconds later it runs back the other way.
// Every body entering flips the direction of the next run.
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace zd::game {

class TrainCollider : public Component {
  public:
    ObjectRef Train;
    CompRef<Animator> anim;  // Train's, fetched when this first becomes active
    std::int32_t count = 1;

    static constexpr float kWait = 5.0f;

    static void describe(ClassBuilder<TrainCollider>& c);

    void Forward();
    void Reverse();

  protected:
    void on_first_active() override;
    void on_trigger_enter(Collider& body) override;

  private:
    void run_on(float from);
};

}  // namespace zd::game
