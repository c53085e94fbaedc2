/*
 * Builds waypoints from a model's vertices when first active and offers the track through
 * Instance; without a model it only logs a warning.
 */
#include "game/rides/FollowVertMid.h"

#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/trace/log.h"

namespace zd::game {

FollowVertMid* FollowVertMid::Instance = nullptr;

void FollowVertMid::on_created() { Instance = this; }

void FollowVertMid::on_destroyed() {
    // A newer track may have taken Instance over; it must not be cleared then.
    if (Instance == this) Instance = nullptr;
}

void FollowVertMid::on_first_active() {
    auto* renderer = object().get_component<MeshRenderer>();
    track = renderer ? renderer->model : nullptr;
    if (!track) {
        log_warning(object().path() + ": FollowVertMid needs a model with vertices on its own object");
        return;
    }
    const std::size_t n = track->vertices.size();
    trackVerts = track->vertices;
    wayPoints.assign(n, vec3(0));
    // The first and last entries stay (0, 0, 0): with 5 vertices, only 1, 2 and 3 get a midpoint.
    for (currentWayPoint = 1; static_cast<std::size_t>(currentWayPoint) + 1 < n; ++currentWayPoint) {
        const auto i = static_cast<std::size_t>(currentWayPoint);
        wayPoints[i] = trackVerts[i] + (trackVerts[i + 1] - trackVerts[i]) * 0.5f;
    }
}

}  // namespace zd::game
