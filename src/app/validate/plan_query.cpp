/*
 * Looks things up in a compiled scene plan: components and values by name, relations between
 * nodes, and boxes in world space. Nodes are handled as indices into plan.nodes, and a negative
 * parent marks a root, where the upward walks end. world_matrices comes before the box functions,
 * which take a node together with its own matrix. Returned pointers lead into the plan, so they
 * last only as long as it does.
 */
#include "app/validate/plan_query.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/model_asset.h"

namespace zd::app::plan {

// Disabled components are returned too; a caller that cares checks enabled itself, as model_boxes
// does.
const PlanComponent* component(const PlanNode& n, std::string_view cls) {
    for (const PlanComponent& c : n.components)
        if (c.cls && c.cls->is_a(cls)) return &c;
    return nullptr;
}

const PlanValue* value(const PlanComponent& c, std::string_view field) {
    for (const PlanValue& v : c.values)
        if (v.field && v.field->name == field) return &v;
    return nullptr;
}

// A missing field or one of the wrong type arrives as an empty list, so it takes the fallback just
// as a list of two or four numbers does.
vec3 plain_vec3(const PlanComponent& c, std::string_view field, vec3 fallback) {
    auto xyz = plain<std::vector<float>>(c, field, {});
    return xyz.size() == 3 ? vec3(xyz[0], xyz[1], xyz[2]) : fallback;
}

// Built from the node upwards by prepending, so "Marker" under "Shop" gives "/Shop/Marker". A
// negative index gives an empty path.
std::string path_of(const ScenePlan& plan, int i) {
    std::string path;
    for (; i >= 0; i = plan.nodes[std::size_t(i)].parent)
        path = "/" + plan.nodes[std::size_t(i)].name + path;
    return path;
}

// Reads the node before testing anything, so i must be a valid index, unlike in path_of and
// is_under.
int root_of(const ScenePlan& plan, int i) {
    while (plan.nodes[std::size_t(i)].parent >= 0) i = plan.nodes[std::size_t(i)].parent;
    return i;
}

bool is_under(const ScenePlan& plan, int node, int ancestor) {
    for (; node >= 0; node = plan.nodes[std::size_t(node)].parent)
        if (node == ancestor) return true;
    return false;
}

// The loop ends on reaching the root, before its flag is looked at, so a root itself always gives
// true.
bool active_below_root(const ScenePlan& plan, int i) {
    for (; plan.nodes[std::size_t(i)].parent >= 0; i = plan.nodes[std::size_t(i)].parent)
        if (!plan.nodes[std::size_t(i)].active) return false;
    return true;
}

std::vector<mat4> world_matrices(const ScenePlan& plan) {
    std::vector<mat4> world(plan.nodes.size(), mat4(1));
    for (std::size_t i = 0; i < plan.nodes.size(); ++i) {
        const PlanNode& n = plan.nodes[i];
        // The rightmost matrix applies first: scale along the node's own axes, then turn, then
        // move. Another order would shear the node or shift its position.
        mat4 local = glm::translate(mat4(1), n.position) * glm::mat4_cast(n.rotation) *
                     glm::scale(mat4(1), n.scale);
        // Parents come before their children in the plan.
        world[i] = n.parent >= 0 ? world[std::size_t(n.parent)] * local : local;
    }
    return world;
}

// All eight corners are transformed because a rotation can make any of them the outermost: a unit
// cube turned 45 degrees about y becomes about 1.41 wide in x and z. The box starts inside out, so
// the first corner sets both ends.
Box world_box(const mat4& m, vec3 centre, vec3 size) {
    Box b{vec3(1e30f), vec3(-1e30f)};
    for (int corner = 0; corner < 8; ++corner) {
        vec3 off((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                 (corner & 4) ? 0.5f : -0.5f);
        vec3 p = world_point(m, centre + off * size);
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

namespace {

// A collider that leaves isTrigger out counts as solid.
const PlanComponent* enabled_collider(const PlanNode& n, bool trigger) {
    for (const PlanComponent& c : n.components)
        if (c.cls && c.enabled && c.cls->is_a("Collider") &&
            plain(c, "isTrigger", false) == trigger)
            return &c;
    return nullptr;
}

}  // namespace

std::optional<Box> solid_box(const PlanNode& n, const mat4& world) {
    const PlanComponent* c = enabled_collider(n, false);
    if (!c) return std::nullopt;
    vec3 centre = plain_vec3(*c, "center", vec3(0));
    if (c->cls->is_a("BoxCollider"))
        return world_box(world, centre, plain_vec3(*c, "size", vec3(1)));
    float r = plain(*c, "radius", 0.5f);
    // A capsule is never lower than its two round ends: radius 0.5 with height 0.6 gives 1. Any
    // other collider that is not a box is measured as a sphere.
    float h = c->cls->is_a("CapsuleCollider") ? std::max(plain(*c, "height", 2.0f), 2 * r) : 2 * r;
    return world_box(world, centre, vec3(2 * r, h, 2 * r));
}

// Searches for itself instead of using enabled_collider, which could stop at a trigger of another
// shape and miss a box trigger after it.
std::optional<Box> trigger_box(const PlanNode& n, const mat4& world) {
    for (const PlanComponent& c : n.components)
        if (c.cls && c.enabled && c.cls->is_a("BoxCollider") && plain(c, "isTrigger", false))
            return world_box(world, plain_vec3(c, "center", vec3(0)),
                             plain_vec3(c, "size", vec3(1)));
    return std::nullopt;
}

// Adds to out without clearing it, so boxes of several nodes can be gathered. Each part is taken
// as a unit cube placed by its matrix.
void model_boxes(const PlanNode& n, const mat4& world, std::vector<Box>& out) {
    const PlanComponent* renderer = component(n, "MeshRenderer");
    if (!renderer || !renderer->enabled) return;
    const PlanValue* model = value(*renderer, "model");
    if (!model) return;
    for (const auto& a : model->assets)
        if (auto* m = dynamic_cast<const ModelAsset*>(a.get()))
            for (const ModelPart& part : m->parts)
                out.push_back(world_box(world * part.matrix(), vec3(0), vec3(1)));
}

// world must come from world_matrices for this same plan, as both are read by one index. The first
// pass marks parents of a Marker, which saves searching for children per node.
std::vector<char> stations(const ScenePlan& plan, const std::vector<mat4>& world) {
    std::vector<char> has_marker(plan.nodes.size()), out(plan.nodes.size());
    for (const PlanNode& n : plan.nodes)
        if (n.parent >= 0 && n.name == "Marker") has_marker[std::size_t(n.parent)] = 1;
    for (std::size_t i = 0; i < plan.nodes.size(); ++i)
        out[i] = has_marker[i] && trigger_box(plan.nodes[i], world[i]);
    return out;
}

}  // namespace zd::app::plan
