#pragma once
// A zoo animal that wanders its enclosure on the walking mesh: it picks a
// reachable point near it, walks there, stands a while and walks again. A
// task raises isThereAnyThingToEat to send it to EatingPosition, where it eats
// for a while before it wanders on. The logic ticks ten times a second of
// game time; only the behaviour timer runs every frame.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_types.h"

namespace zd {
class Animator;
class NavAgent;
}  // namespace zd

namespace zd::game {

class RandomMotion : public Component {
  public:
    enum class Behaviour : int {
        walking = 0,
        goingToEat = 1,
        eating = 2,
        idle = 3,
        // Declared for sleeping animals; nothing enters them yet, and a tick
        // in one of them changes nothing.
        goingToSleep = 4,
        idleForSleep = 5,
        sleeping = 6,
    };

    float MovementRang = 5;
    float minTimeToKeepSameBehaviour = 3;
    float MaxTimeToKeepSameBehaviour = 6;
    bool isThereAnyThingToEat = false;
    ObjectRef EatingPosition;
    float distanceForFood = 6;
    Behaviour myBehaviour = Behaviour::idle;
    float timer = 0;

    // How many wander candidates one SetNewPos tries before it gives up.
    static constexpr int kCandidates = 26;
    static constexpr float kTick = 0.1f;

    static void describe(ClassBuilder<RandomMotion>& c);

    vec3 target_position() const { return targetPosition; }
    int look_at_count() const { return lookatcount; }
    float previous_stopping_distance() const { return previousStoppingDistance; }

  protected:
    void on_created() override;
    void on_first_active() override;
    void on_enabled() override;
    void on_disabled() override;
    void on_frame() override;

  private:
    Sequence myUpdate();
    void tick();
    bool arrived() const;
    void SetNewPos(bool resetTimer);
    bool CalculateNewPath();
    vec3 RandomCircle(vec3 center, float radius);
    float random_duration();
    void set_anim(const char* param, bool on);

    NavAgent* agent = nullptr;
    NavPath navMeshPath;
    Animator* animator = nullptr;
    vec3 targetPosition{0};
    float previousStoppingDistance = 0;
    int lookatcount = 0;
};

}  // namespace zd::game
