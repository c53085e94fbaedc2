#include "engine/controllers/make_way.h"

#include <algorithm>
#include <cmath>

#include "engine/controllers/bicycle_controller.h"
#include "engine/controllers/kinematic_motor.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace zd {

namespace {
vec3 flat(vec3 v) {
    return {v.x, 0, v.z};
}
constexpr float kBikeLength = 1.0f;  // from the rig's origin to its front wheel, and a little
constexpr float kChest = 1.0f;       // where a side step is tested against the scenery
}  // namespace

bool MakeWay::blocked(vec3 from, vec3 to) {
    auto* pw = world().service<PhysicsWorld>();
    if (!pw) return false;
    const vec3 chest{0, kChest, 0};
    return pw->raycast(from + chest, to + chest, solid_world(object())).has_value();
}

void MakeWay::on_after_frame() {
    stepping_ = false;
    const float dt = time().delta;
    if (dt <= 0) return;
    for (BicycleController* bike : BicycleController::live(world())) {
        const Object& rig = bike->object();
        vec3 fwd = flat(rig.forward());
        if (glm::length(fwd) < 1e-4f) continue;
        fwd = glm::normalize(fwd);
        const vec3 me = object().position();
        const vec3 rel = flat(me - rig.position());
        const float speed = std::max(0.0f, bike->speed());
        const float ahead = glm::dot(rel, fwd);
        if (ahead < -kBikeLength || ahead > speed * lookAhead + kBikeLength) continue;
        const vec3 right = glm::cross(kUp, fwd);
        const float lateral = glm::dot(rel, right);
        if (std::abs(lateral) >= clearance) continue;
        // The nearer side first; with scenery there, the other side.
        const float near = lateral >= 0 ? 1.0f : -1.0f;
        const bool upon = ahead < 2 * kBikeLength && speed > 0.5f;
        bool found = false;
        vec3 to = me;
        for (float side : {near, -near}) {
            // To stand clearance off the bike's line on that side.
            const float need = clearance - side * lateral;
            // Right in front of a rolling bike there is no time to walk aside.
            const float step = upon ? need : std::min(need, sideSpeed * dt);
            to = me + right * (side * step);
            if (!blocked(me, me + right * (side * (need + 0.3f)))) {
                found = true;
                break;
            }
        }
        if (!found) continue;
        object().set_position(to);
        stepping_ = true;
    }
}

}  // namespace zd
