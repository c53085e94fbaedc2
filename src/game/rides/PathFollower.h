#pragma once
// Drives a train round the track: always facing the next target waypoint
// (every second one, from index 10, back to 2 near the end) and moving along
// its facing at the track's current speed, each physics step.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace zd::game {

class PathFollower : public Component {
  public:
    float Speed = 2;
    vec3 target{0};
    quat rotation{1, 0, 0, 0};
    std::int32_t wps = 10;

    static void describe(ClassBuilder<PathFollower>& c) {
        c.field("Speed", &PathFollower::Speed)
            .field("target", &PathFollower::target)
            .field("rotation", &PathFollower::rotation)
            .field("wps", &PathFollower::wps);
    }

  protected:
    void on_physics_step() override;
};

}  // namespace zd::game
