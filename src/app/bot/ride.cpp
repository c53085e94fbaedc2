#include "app/bot/ride.h"

#include <algorithm>
#include <cmath>

#include "engine/controllers/bicycle_controller.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"

namespace zd::app::bot {

namespace {

vec3 flat(vec3 v) { return {v.x, 0, v.z}; }

// Signed angle in degrees from a to b in the ground plane, positive towards
// the side the bike turns with a positive steer.
float turn_angle(vec3 a, vec3 b) {
    a = flat(a);
    b = flat(b);
    if (glm::length(a) < 1e-4f || glm::length(b) < 1e-4f) return 0;
    a = glm::normalize(a);
    b = glm::normalize(b);
    float cross = a.z * b.x - a.x * b.z;
    return glm::degrees(std::atan2(cross, glm::dot(a, b)));
}

}  // namespace

bool BikeRider::steer(World& world, Object& rider, vec3 goal, Input& input) {
    auto* bike = rider.get_component<BicycleController>();
    if (!bike) return false;
    const float dt = world.time().delta;
    const vec3 from = rider.position();
    // Aim at the first turn of the path a few metres on, and look at the one
    // after it to slow down in time.
    vec3 aim = goal, after = goal;
    if (auto* nav = world.service<NavMesh>(); nav && nav->ready()) {
        NavPath path;
        if (nav->find_path(from, goal, path) != NavPathStatus::Invalid) {
            for (std::size_t i = 1; i < path.corners.size(); ++i)
                if (glm::length(flat(path.corners[i] - from)) > 2.5f) {
                    aim = path.corners[i];
                    after = i + 1 < path.corners.size() ? path.corners[i + 1] : aim;
                    break;
                }
            // The path turns tight round inside corners, where a wall ends:
            // take the turn wider, away from the corner.
            vec3 in = flat(aim - from), out = flat(after - aim);
            if (glm::length(in) > 1e-3f && glm::length(out) > 1e-3f) {
                vec3 wide = glm::normalize(in) - glm::normalize(out);
                if (glm::length(wide) > 0.2f) aim += glm::normalize(wide) * 2.5f;
            }
        }
    }
    const vec3 to_aim = flat(aim - from);
    const float err = turn_angle(rider.forward(), to_aim);
    const float speed = bike->speed();

    if (backing_off_ > 0) {
        backing_off_ -= dt;
        input.set_axis("Vertical", -1);
        input.set_axis("Horizontal", escape_steer_);
        return true;
    }
    // Pedalling against a wall: back off with the wheel turned the other way.
    stuck_for_ = std::abs(speed) < 0.4f ? stuck_for_ + dt : 0;
    if (stuck_for_ > 1.2f) {
        stuck_for_ = 0;
        backing_off_ = 1.0f;
        escape_steer_ = err > 0 ? -1.0f : 1.0f;
    }

    float want = 8;
    want = std::min(want, 8 - 5.5f * std::min(1.0f, std::abs(err) / 90.0f));
    const float corner = std::abs(turn_angle(to_aim, flat(after - aim)));
    if (corner > 40 && glm::length(to_aim) < 9) want = std::min(want, 4.5f);
    float pedal = speed < want - 0.3f ? 1.0f : speed > want + 0.8f ? -0.6f : 0.25f;
    input.set_axis("Vertical", pedal);
    input.set_axis("Horizontal", std::clamp(err / 30.0f, -1.0f, 1.0f));
    return true;
}

}  // namespace zd::app::bot
