/*
 * Turns the object's pose and the lens fields into left-handed view and projection matrices, and
 * picks the camera to render from.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace zd {

namespace {
std::uint64_t g_enable_counter = 0;
}

// Counting starts at 1, so 0 means never enabled.
void Camera::on_enabled() { enabled_order_ = ++g_enable_counter; }

mat4 Camera::view_matrix() const {
    const Object& o = object();
    vec3 eye = o.position();
    return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

mat4 Camera::projection_matrix(float aspect) const {
    float n = std::max(near, 1e-4f);
    // The projection divides by far minus near, so far stays above near: near 5 with far 2 gives
    // 5.001.
    float f = std::max(far, n + 1e-3f);
    return glm::perspectiveLH(glm::radians(std::clamp(fov, 1.0f, 179.0f)), aspect > 0 ? aspect : 1.0f, n, f);
}

void Camera::describe(ClassBuilder<Camera>& c) {
    c.field("fov", &Camera::fov)
        .field("near", &Camera::near)
        .field("far", &Camera::far)
        .field("clear_colour", &Camera::clear_colour)
        .field("depth", &Camera::depth);
}

Camera* active_camera(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.find_components<Camera>()) {
        if (!c->active_and_enabled()) continue;
        // Depths 0, 1, 1 enabled in order 3, 1, 2 pick the last one.
        if (!best || c->depth > best->depth || (c->depth == best->depth && c->enabled_order() > best->enabled_order()))
            best = c;
    }
    return best;
}

}  // namespace zd
