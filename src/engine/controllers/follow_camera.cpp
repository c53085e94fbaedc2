/*
 * Places the camera from whatever current_target() returns, which a subclass may override. With no
 * target the camera is left where it is. The last target joined decides between a jump through
 * snap() and easing towards desired().
 */
#include "engine/controllers/follow_camera.h"

#include <cmath>

#include "engine/object/object.h"
#include "engine/time/time.h"

namespace zd {

vec3 FollowCamera::desired(const Object& t) const {
    vec3 off = offset;
    if (followHeading) {
        vec3 fwd = t.forward();
        fwd.y = 0;
        if (glm::length(fwd) > 1e-4f) off = look_rotation(glm::normalize(fwd), kUp) * offset;
    }
    return t.position() + off;
}

void FollowCamera::snap() {
    Object* t = current_target();
    if (!t) return;
    object().set_position(desired(*t));
    object().look_at(t->position() + lookOffset);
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
    // Exponential easing keeps the pace independent of frame rate: smoothing 5 over 0.1 s closes
    // about 39% of the gap.
    float k = smoothing > 0 ? 1.0f - std::exp(-smoothing * dt) : 1.0f;
    object().set_position(lerp(object().position(), desired(*t), k));
    object().look_at(t->position() + lookOffset);
}

}  // namespace zd
