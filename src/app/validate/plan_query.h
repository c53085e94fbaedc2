#pragma once
// Reading a compiled scene plan the way the content checks of `zooday
// validate` need it: components and fields by name, paths, the hierarchy,
// and where things stand in the world (the plan holds local poses only).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/scene_plan.h"

namespace zd::app::plan {

// The node's first component of class cls (or of a class derived from it).
const PlanComponent* component(const PlanNode& n, std::string_view cls);
const PlanValue* value(const PlanComponent& c, std::string_view field);

// A plain field's value as given in the content, or fallback when it is left
// out (the class's default) or is not a T.
template <class T>
T plain(const PlanComponent& c, std::string_view field, T fallback) {
    const PlanValue* v = value(c, field);
    if (!v || !v->value) return fallback;
    try {
        return v->value->get<T>();
    } catch (const std::exception&) {
        return fallback;
    }
}
vec3 plain_vec3(const PlanComponent& c, std::string_view field, vec3 fallback);

std::string path_of(const ScenePlan& plan, int i);
int root_of(const ScenePlan& plan, int i);
// node is ancestor or lies below it.
bool is_under(const ScenePlan& plan, int node, int ancestor);
// Active in the plan from its root down, the root's own flag left out (a
// chapter's root is off until the chapter starts).
bool active_below_root(const ScenePlan& plan, int i);

// Each node's local-to-world matrix, in plan order.
std::vector<mat4> world_matrices(const ScenePlan& plan);
inline vec3 world_point(const mat4& m, vec3 local) {
    return vec3(m * vec4(local, 1));
}

// A world-aligned box.
struct Box {
    vec3 min{0}, max{0};
    bool contains_xz(vec3 p, float margin = 0) const {
        return p.x >= min.x - margin && p.x <= max.x + margin && p.z >= min.z - margin &&
               p.z <= max.z + margin;
    }
};
// The world-aligned box around a box of the given centre and size in the
// space of m.
Box world_box(const mat4& m, vec3 centre, vec3 size);

// The solid shape of a node's enabled collider that is not a trigger, as a
// world-aligned box; none for triggers, disabled ones and nodes without one.
std::optional<Box> solid_box(const PlanNode& n, const mat4& world);
// The world box of a node's box trigger, if it has an enabled one.
std::optional<Box> trigger_box(const PlanNode& n, const mat4& world);

// Which nodes are stations, in plan order: an object with a child named
// Marker (the ring on the ground) and an enabled box trigger of its own.
std::vector<char> stations(const ScenePlan& plan, const std::vector<mat4>& world);

// The parts of the models a node's MeshRenderer draws, as world boxes.
void model_boxes(const PlanNode& n, const mat4& world, std::vector<Box>& out);

}  // namespace zd::app::plan
