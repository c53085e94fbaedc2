#include "app/bot/camera_check.h"

#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"

namespace zd::app::bot {

namespace {
// About a near plane: closer than this to a face the picture shows the inside.
constexpr float kProbe = 0.05f;
}  // namespace

std::string CameraCheck::look(World& world) {
    auto* pw = world.service<PhysicsWorld>();
    Camera* cam = active_camera(world);
    if (!pw || !cam) {
        inside_of_ = nullptr;
        return {};
    }
    QueryFilter f;
    f.triggers = false;
    f.dynamic_bodies = false;
    Object* in = nullptr;
    const vec3 at = cam->object().position();
    for (auto& p : pw->capsule_penetrations(kProbe, 2 * kProbe, at, f)) {
        // Only scenery counts: a body that moves (a child, a bike) walks past.
        if (p.collider->attached_rigidbody()) continue;
        in = &p.collider->object();
        break;
    }
    if (in == inside_of_.try_get()) return {};
    inside_of_ = in;
    if (!in) return {};
    ++times_inside_;
    char where[96];
    std::snprintf(where, sizeof where, " at (%.1f, %.1f, %.1f)", at.x, at.y, at.z);
    return "camera " + cam->object().path() + " inside " + in->path() + where;
}

}  // namespace zd::app::bot
