#include "app/bot/stick.h"

#include "engine/controllers/third_person_controller.h"
#include "engine/input/input.h"
#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/render/camera.h"

namespace zd::app::bot {

vec2 stick_towards(World& world, Object& player, vec3 dir) {
    dir.y = 0;
    if (glm::length(dir) < 1e-4f) return vec2(0);
    dir = glm::normalize(dir);
    vec3 fwd = kForward;
    if (auto* walker = player.get_component<ThirdPersonController>()) {
        if (Object* cam = walker->cameraTransform.try_get()) fwd = cam->forward();
    } else if (Camera* cam = active_camera(world)) {
        fwd = cam->object().forward();
    }
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-3f ? glm::normalize(fwd) : kForward;
    vec3 right = glm::cross(vec3(0, 1, 0), fwd);
    return {glm::dot(dir, right), glm::dot(dir, fwd)};
}

void push_stick(Input& input, vec2 stick) {
    input.set_axis("Horizontal", stick.x);
    input.set_axis("Vertical", stick.y);
}

}  // namespace zd::app::bot
