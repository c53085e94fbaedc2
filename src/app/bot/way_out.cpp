#include "app/bot/way_out.h"

#include <cmath>

#include "engine/nav/nav_mesh.h"
#include "engine/object/object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/world/h004_openDoor_S.h"

namespace zd::app::bot {

namespace {

constexpr float kRadius = 0.25f, kHeight = 1.2f,
                kLift = 0.7f;  // a child's body, clear of the floor

bool clear(PhysicsWorld& physics, const Object& body, vec3 from, vec3 to) {
    QueryFilter filter;
    filter.triggers = false;
    filter.ignore = &body;
    const vec3 up(0, kLift, 0);
    auto hit = physics.sweep_capsule(kRadius, kHeight, from + up, to + up, filter);
    return !hit;
}

}  // namespace

std::optional<vec3> way_out(World& world, Object& body, vec3 goal, vec3 want) {
    auto* physics = world.service<PhysicsWorld>();
    auto* nav = world.service<NavMesh>();
    if (!physics || !nav || !nav->ready()) return std::nullopt;
    const vec3 from = body.position();
    want.y = 0;
    const float base = glm::length(want) > 1e-4f ? std::atan2(want.z, want.x) : 0.0f;
    // Straight on, then ever further round: 0, +45, -45, +90, ... 180 degrees.
    for (int k = 0; k < 8; ++k) {
        const float turn = float((k + 1) / 2) * (k % 2 ? 1.0f : -1.0f) * 0.7853982f;
        const vec3 d(std::cos(base + turn), 0, std::sin(base + turn));
        const vec3 end = from + d * kStepAside;
        if (!clear(*physics, body, from, end)) continue;
        NavPath path;
        if (nav->find_path(end, goal, path) == NavPathStatus::Invalid) continue;
        // The path's next turn from there, as the walk would head for it.
        vec3 next = goal;
        for (std::size_t i = 1; i < path.corners.size(); ++i) {
            vec3 v = path.corners[i] - end;
            v.y = 0;
            if (glm::length(v) > 0.3f) {
                next = path.corners[i];
                break;
            }
        }
        vec3 on = next - end;
        on.y = 0;
        if (glm::length(on) > 2.0f) on = glm::normalize(on) * 2.0f;
        if (clear(*physics, body, end, end + on)) return d;
    }
    return std::nullopt;
}

Object* door_label_ahead(World& world, Object& body, vec3 dir) {
    auto* physics = world.service<PhysicsWorld>();
    dir.y = 0;
    if (!physics || glm::length(dir) < 1e-4f) return nullptr;
    const vec3 from = body.position();
    QueryFilter filter;
    filter.ignore = &body;  // triggers too: the door parts are trigger boxes with a solid leaf
    const vec3 up(0, kLift, 0);
    auto hit = physics->sweep_capsule(kRadius, kHeight, from + up,
                                      from + up + glm::normalize(dir) * kStepAside, filter);
    if (!hit || !hit->collider) return nullptr;
    const Object& touched = hit->collider->object();
    for (auto* finder : world.find_components<game::h004_openDoor_S>()) {
        if (!finder->active_and_enabled()) continue;
        for (std::size_t i = 0; i < finder->allDoor.size() && i < finder->keyNumbers.size(); ++i) {
            const Object* part = finder->allDoor[i].try_get();
            Object* label = finder->keyNumbers[i].try_get();
            if (!part || !label || !label->active_in_hierarchy()) continue;
            if (&touched == part || touched.is_descendant_of(part) ||
                part->is_descendant_of(&touched))
                return label;
        }
    }
    return nullptr;
}

}  // namespace zd::app::bot
