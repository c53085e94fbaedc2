/*
 * Sweeps a body-sized capsule a short way ahead and looks up what it touched in the paired part
 * and label lists of the door finders. The first active label whose part matches is returned.
 */
#include "app/bot/way_out.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/world/h004_openDoor_S.h"

namespace zd::app::bot {

namespace {

constexpr float kRadius = 0.25f, kHeight = 1.2f,
                kLift = 0.7f;  // a child's body, clear of the floor

}  // namespace

Object* door_label_ahead(World& world, Object& body, vec3 dir) {
    auto* physics = world.service<PhysicsWorld>();
    dir.y = 0;
    // Flattening dir can leave nothing of it, as when it points straight up, and normalising a
    // zero vector below would give no usable direction.
    if (!physics || glm::length(dir) < 1e-4f) return nullptr;
    const vec3 from = body.position();
    QueryFilter filter;
    filter.ignore = &body;  // triggers too: the door parts are trigger boxes with a solid leaf
    const vec3 up(0, kLift, 0);
    auto hit = physics->sweep_capsule(kRadius, kHeight, from + up,
                                      from + up + glm::normalize(dir) * kLookAhead, filter);
    if (!hit || !hit->collider) return nullptr;
    const Object& touched = hit->collider->object();
    for (auto* finder : world.find_components<game::h004_openDoor_S>()) {
        if (!finder->active_and_enabled()) continue;
        for (std::size_t i = 0; i < finder->allDoor.size() && i < finder->keyNumbers.size(); ++i) {
            const Object* part = finder->allDoor[i].try_get();
            Object* label = finder->keyNumbers[i].try_get();
            if (!part || !label || !label->active_in_hierarchy()) continue;
            // The collider hit may sit on the part, under it or above it, so both directions are
            // tried; of several matches the lowest index wins.
            if (&touched == part || touched.is_descendant_of(part) ||
                part->is_descendant_of(&touched))
                return label;
        }
    }
    return nullptr;
}

}  // namespace zd::app::bot
