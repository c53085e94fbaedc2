#include "engine/controllers/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/controllers/kinematic_motor.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace zd {

namespace {

constexpr float kSkin = 0.05f;

}  // namespace

vec3 FollowCamera::desired(const Object& t) const {
    vec3 off = offset;
    if (followHeading) {
        vec3 fwd = t.forward();
        fwd.y = 0;
        if (glm::length(fwd) > 1e-4f) off = look_rotation(glm::normalize(fwd), kUp) * offset;
    }
    return t.position() + off;
}

vec3 FollowCamera::clear_of_scenery(const Object& t, vec3 want) {
    pulled_in_ = false;
    auto* pw = collisionRadius > 0 ? world().service<PhysicsWorld>() : nullptr;
    if (!pw) return want;
    const float r = collisionRadius;
    const vec3 pivot = t.position() + lookOffset;
    const vec3 way = want - pivot;
    const float len = glm::length(way);
    if (len > 1e-4f) {
        if (auto hit = pw->sweep_capsule(r, 2 * r, pivot, want, solid_world(t))) {
            float keep = std::max(std::min(minDistance, len), hit->fraction * len - kSkin);
            want = pivot + way / len * keep;
            pulled_in_ = true;
        }
    }
    // Still inside something (the look point itself near a wall, or pulled in
    // no closer than minDistance): step out of it.
    for (int i = 0; i < 3; ++i) {
        auto pens = pw->capsule_penetrations(r, 2 * r, want, solid_world(t));
        if (pens.empty()) break;
        for (auto& p : pens) want += p.normal * (p.depth + kSkin);
        pulled_in_ = true;
    }
    return want;
}

void FollowCamera::place(const Object& t, vec3 at) {
    object().set_position(at);
    object().look_at(t.position() + lookOffset);
}

void FollowCamera::snap() {
    Object* t = current_target();
    if (!t) return;
    place(*t, clear_of_scenery(*t, desired(*t)));
    last_target_ = t;
}

void FollowCamera::on_after_frame() {
    Object* t = current_target();
    if (!t) return;
    // A new target (first frame, or the rig changed) is joined at once, not flown to.
    if (t != last_target_) {
        snap();
        return;
    }
    float dt = time().delta;
    float k = smoothing > 0 ? 1.0f - std::exp(-smoothing * dt) : 1.0f;
    // The ease goes out towards the resting place; pulling in is at once, so
    // that nothing ever stands between the camera and the target.
    place(*t, clear_of_scenery(*t, lerp(object().position(), desired(*t), k)));
}

}  // namespace zd
