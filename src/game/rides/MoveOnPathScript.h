#pragma once
// Walks its object along a looping route: straight at the current waypoint,
// turning smoothly towards it, on to the next once within reach. Enabling
// and disabling it is how the story starts and stops a walker; it keeps its
// waypoint across a stop.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "game/rides/EditorPathScript.h"

namespace zd::game {

class MoveOnPathScript : public Component {
  public:
    CompRef<EditorPathScript> PathToFollow;
    std::int32_t CurrentWayPointID = 0;
    float speed = 0;
    float reachDistance = 1.0f;
    float rotationSpeed = 5.0f;
    vec3 last_Position{0};
    vec3 current_Position{0};

    static void describe(ClassBuilder<MoveOnPathScript>& c);

  protected:
    void on_first_active() override;
    void on_frame() override;

  private:
    bool warned_ = false;
};

}  // namespace zd::game
