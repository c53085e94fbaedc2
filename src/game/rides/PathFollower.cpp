/*
 * Drives its object along the track in FollowVertMid::Instance at that track's TrainSpeed,
 * advancing two waypoints at a time and turning to the next.
 */
#include "game/rides/PathFollower.h"

#include "engine/core/object.h"
#include "game/rides/FollowVertMid.h"

namespace zd::game {

void PathFollower::on_physics_step() {
    FollowVertMid* track = FollowVertMid::Instance;
    if (!track) return;
    const auto& points = track->wayPoints;
    const auto count = static_cast<std::int32_t>(points.size());
    // A track too short for the loop's bounds is a content error: stand still.
    if (count <= 20 || wps < 0 || wps >= count) return;
    Object& self = object();
    if (glm::length(self.position() - points[static_cast<std::size_t>(wps)]) < 2.0f) {
        // With 100 points, 78 is followed by 80, and 80 by 2. After a change wps is at most count
        // - 19, so it stays a valid index.
        if (wps >= count - 20) wps = 0;
        wps += 2;
    }
    target = points[static_cast<std::size_t>(wps)];
    Speed = track->TrainSpeed;
    self.set_position(self.position() + self.forward() * (Speed * time().smooth_delta));
    const vec3 look = target - self.position();
    if (glm::length(look) > 1e-5f) {
        rotation = look_rotation(look);
        // clamp01(15) is 1, so the turn is completed at once.
        self.set_rotation(slerp(self.rotation(), rotation, clamp01(15.0f)));
    }
}

}  // namespace zd::game
