/*
 * Turns a ScenePlan into objects of a World in two passes. create makes one unborn object for a
 * plan node with its components, plain fields and assets, and build runs it over the next nodes so
 * that the work can be spread over several calls. finish makes whatever is left and then fills
 * references and bindings, which need the whole set of objects. objects_ and components_ are
 * indexed like the plan's nodes, while roots_ and alive_ hold handles that show whether an object
 * still exists. If one has gone, finish calls abandon, after which the builder stays finished and
 * empty.
 */
#include "engine/scene/scene_builder.h"

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/scene/json_values.h"

namespace zd {

SceneBuilder::SceneBuilder(World& world, ScenePlanPtr plan) : world_(world), plan_(std::move(plan)) {
    objects_.resize(plan_->nodes.size(), nullptr);
    components_.resize(plan_->nodes.size());
}

// An empty plan counts as complete, which also avoids dividing by zero. With 3 of 12 nodes made
// the result is 0.25.
float SceneBuilder::fraction() const {
    if (plan_->nodes.empty()) return 1.0f;
    return static_cast<float>(next_) / static_cast<float>(plan_->nodes.size());
}

void SceneBuilder::create(std::size_t i) {
    const PlanNode& n = plan_->nodes[i];
    // A parent's node must come before its children's in the plan: the slot of a node not yet
    // created is null, and the child would then become a root.
    Object* parent = n.parent >= 0 ? objects_[static_cast<std::size_t>(n.parent)] : nullptr;
    Object* o = world_.create_unborn(n.name, parent);
    objects_[i] = o;
    alive_.emplace_back(o);
    if (!parent) roots_.emplace_back(o);
    o->set_tag(n.tag);
    if (!n.active) o->set_active_unborn(false);
    o->set_local_position(n.position);
    o->set_local_rotation(n.rotation);
    o->set_local_scale(n.scale);
    auto& comps = components_[i];
    comps.reserve(n.components.size());
    for (auto& pc : n.components) {
        Component* c = o->add_component(*pc.cls);
        // A null result is stored too, so that positions here keep matching the component indices
        // that PlanRef uses.
        comps.push_back(c);
        if (!c) continue;
        if (!pc.enabled) c->set_enabled(false);
        for (auto& v : pc.values) {
            const FieldInfo& f = *v.field;
            void* m = f.access->member(*c);
            // The array gets its final size first, as element is then asked for each index below
            // v.count.
            if (f.is_array) f.access->resize(m, v.count);
            if (f.kind == FieldKind::Asset) {
                for (std::size_t e = 0; e < v.count; ++e) f.access->set_asset(f.access->element(m, e), v.assets[e]);
            } else if (is_plain_kind(f.kind)) {
                std::string ignored;  // checked when the plan was made
                if (f.is_array)
                    for (std::size_t e = 0; e < v.count; ++e) read_plain(f, (*v.value)[e], f.access->element(m, e), ignored);
                else
                    read_plain(f, *v.value, f.access->element(m, 0), ignored);
            }
            f.access->written();
        }
    }
}

bool SceneBuilder::build(std::size_t n) {
    // Reports completion, so a caller looping until build returns true also stops after abandon.
    if (abandoned_) return true;
    for (std::size_t k = 0; k < n && next_ < plan_->nodes.size(); ++k) create(next_++);
    return built();
}

std::vector<Object*> SceneBuilder::finish() {
    if (abandoned_) return {};
    build(plan_->nodes.size());
    // Game code can reach unborn objects through World::find; if one went, give up.
    for (auto& r : alive_)
        if (r.empty()) {
            abandon();
            return {};
        }
    // A reference may point to a node later in the plan than its owner, so this pass starts once
    // the creation loop is through.
    for (std::size_t i = 0; i < plan_->nodes.size(); ++i) {
        const PlanNode& n = plan_->nodes[i];
        for (std::size_t ci = 0; ci < n.components.size(); ++ci) {
            Component* c = components_[i][ci];
            if (!c) continue;
            const PlanComponent& pc = n.components[ci];
            for (auto& v : pc.values) {
                const FieldInfo& f = *v.field;
                if (f.kind != FieldKind::ObjectRef && f.kind != FieldKind::ComponentRef && f.kind != FieldKind::Binding)
                    continue;
                HandleLabel label{&pc.cls->name, &f.name};
                void* m = f.access->member(*c);
                for (std::size_t e = 0; e < v.count; ++e) {
                    void* el = f.access->element(m, e);
                    if (f.kind == FieldKind::ObjectRef) {
                        const PlanRef& r = v.refs[e];
                        auto* ref = static_cast<ObjectRef*>(el);
                        *ref = ObjectRef(r.node >= 0 ? objects_[static_cast<std::size_t>(r.node)] : nullptr);
                        ref->set_label(label);
                    } else if (f.kind == FieldKind::ComponentRef) {
                        const PlanRef& r = v.refs[e];
                        ComponentRefBase* ref = f.access->comp_ref(el);
                        if (!ref) continue;
                        Component* target = r.node >= 0 ? components_[static_cast<std::size_t>(r.node)]
                                                                     [static_cast<std::size_t>(r.component)]
                                                        : nullptr;
                        // A target that the field does not accept is stored as null, just like a
                        // missing one.
                        ref->assign(target && f.access->accepts(target) ? target : nullptr);
                        ref->set_label(label);
                    } else {
                        const PlanBinding& pb = v.bindings[e];
                        auto* b = static_cast<Binding*>(el);
                        b->target = ObjectRef(pb.target.node >= 0 ? objects_[static_cast<std::size_t>(pb.target.node)] : nullptr);
                        b->target.set_label(label);
                        b->component = pb.component;
                        b->operation = pb.operation;
                        b->arg = pb.arg;
                    }
                }
            }
        }
    }
    std::vector<Object*> out;
    for (auto& r : roots_) out.push_back(r.try_get());
    return out;
}

void SceneBuilder::abandon() {
    // try_get gives null for a root that is already gone, so just the remaining ones are
    // destroyed.
    for (auto& r : roots_)
        if (Object* o = r.try_get()) world_.destroy_immediate(o);
    roots_.clear();
    alive_.clear();
    // Puts the count at its end, so built() is true, fraction() is 1 and no more nodes are
    // created.
    next_ = plan_->nodes.size();
    abandoned_ = true;
    std::fill(objects_.begin(), objects_.end(), nullptr);
    for (auto& c : components_) c.clear();
}

bool SceneBuilder::is_root(const Object* o) const {
    return std::any_of(roots_.begin(), roots_.end(), [o](const ObjectRef& r) { return r.try_get() == o; });
}

std::vector<Object*> instantiate_plan(World& world, const ScenePlanPtr& plan) {
    SceneBuilder b(world, plan);
    auto roots = b.finish();
    // Runs after finish, so objects wake with their references already filled. After an abandoned
    // build the list is empty and nothing is woken.
    for (Object* r : roots) world.bring_to_life(r);
    return roots;
}

}  // namespace zd
