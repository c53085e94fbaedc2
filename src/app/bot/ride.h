#pragma once
// How the story bot rides a bike: along the walking mesh's path to a goal,
// through the same axes a player's keys or joystick move (vertical pedals
// and brakes, horizontal steers), slowing for turns and backing off walls.
#include "engine/core/math.h"

namespace zd {
class Input;
class Object;
class World;
}  // namespace zd

namespace zd::app::bot {

class BikeRider {
  public:
    // Sets the axes for one frame of riding rider towards goal. False (and
    // nothing set) when rider is not on a bike.
    bool steer(World& world, Object& rider, vec3 goal, Input& input);

  private:
    float stuck_for_ = 0;    // seconds pedalling without getting anywhere
    float backing_off_ = 0;  // seconds left of reversing away from a wall
    float escape_steer_ = 0;
};

}  // namespace zd::app::bot
