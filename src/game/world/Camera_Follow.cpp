/*
 * Measures the offset at first activation and adds it to the player's position after each frame,
 * if the player resolves.
 */
#include "game/world/Camera_Follow.h"

#include "engine/core/object.h"

namespace zd::game {

void Camera_Follow::on_first_active() {
    if (Object* p = player.get()) offset = object().position() - p->position();
}

void Camera_Follow::on_after_frame() {
    if (Object* p = player.try_get()) object().set_position(p->position() + offset);
}

}  // namespace zd::game
