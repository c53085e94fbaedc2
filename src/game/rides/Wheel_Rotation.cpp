#include "game/rides/Wheel_Rotation.h"

#include "engine/core/object.h"

namespace zd::game {

void Wheel_Rotation::on_frame() {
    // The first frame also takes off a whole turn, which looks the same.
    object().rotate({rotationspeed * time().delta - rotationleft, 0, 0});
    rotationleft = 0;
}

}  // namespace zd::game
