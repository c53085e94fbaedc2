/*
 * Stores the active camera's object once, then copies its facing onto this object each frame while
 * the reference resolves.
 */
#include "game/world/h004_findCam.h"

#include "engine/core/object.h"
#include "engine/render/camera.h"

namespace zd::game {

void h004_findCam::on_first_active() {
    if (Camera* cam = active_camera(world())) Target = &cam->object();
}

void h004_findCam::on_frame() {
    if (const Object* cam = Target.try_get()) object().set_rotation(look_rotation(cam->forward(), cam->up()));
}

}  // namespace zd::game
