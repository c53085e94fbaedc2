#include "app/bot/stick.h"

#include "engine/controllers/third_person_controller.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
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

// Where the body should head next: the first turn of the navigation path
// that is not already underfoot (the path starts, and may turn, right at
// the body), or the goal itself without a usable path.
vec3 next_waypoint(World& world, vec3 from, vec3 goal) {
    auto* nav = world.service<NavMesh>();
    if (!nav || !nav->ready()) return goal;
    NavPath path;
    if (nav->find_path(from, goal, path) == NavPathStatus::Invalid) return goal;
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        vec3 d = path.corners[i] - from;
        d.y = 0;
        if (glm::length(d) > 0.3f) return path.corners[i];
    }
    return goal;
}

void push_stick(Input& input, vec2 stick) {
    input.set_axis("Horizontal", stick.x);
    input.set_axis("Vertical", stick.y);
}

}  // namespace zd::app::bot
