#pragma once
// What the story bot notices of the view as it plays: the camera that draws
// standing inside solid scenery (a wall, a hedge, a shop), which a player
// would see as the inside of a box.
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace zd {
class World;
}

namespace zd::app::bot {

class CameraCheck {
  public:
    // Looks at the drawing camera once; returns a line for the transcript
    // when it has just gone inside a collider (once per stay inside), or "".
    std::string look(World& world);
    int times_inside() const { return times_inside_; }

  private:
    ObjectRef inside_of_;  // the collider's object the camera is in, while it is
    int times_inside_ = 0;
};

}  // namespace zd::app::bot
