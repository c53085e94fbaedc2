// The scene compiler's second stage: an expanded tree flattened into a plan.
// Every class and field is looked up in the registration, every value read
// and checked, assets loaded, and references resolved once every object of
// the file is known; each fault is one ContentError at the value written.
#include <algorithm>

#include "engine/scene/json_values.h"
#include "engine/scene/scene_spec.h"

namespace zd {

using nlohmann::json;

namespace {

// Flattens an expanded tree into a plan: classes and fields looked up,
// values checked, assets loaded, references resolved once every object is known.
class Planner {
  public:
    // With check_refs false, only a path that finds no object goes unreported. When the object is
    // found, its components and operations are still checked.
    Planner(Registry& reg, AssetDatabase& assets, ContentErrors& errors, bool check_refs)
        : reg_(reg), assets_(assets), errors_(errors), check_refs_(check_refs) {}

    // Every root must be added before resolve is called, because a reference may name an object
    // that comes later in the file.
    void add_root(const ObjectSpec& spec) {
        int idx = add_node(spec, -1);
        roots_.push_back(idx);
    }

    void resolve() {
        for (auto& p : pending_) resolve_one(p);
    }

    ScenePlan& plan() { return plan_; }

  private:
    // A reference whose form was accepted and whose target is still to be found. The slot to fill
    // is held as indexes, not as a pointer, because the vectors of the plan keep growing until the
    // last root is added.
    struct Pending {
        int node, comp, value;
        std::size_t elem;
        std::string path;
        std::string cls;  // component refs: the class asked for; bindings: the component
        const json* binding = nullptr;
        const Document* doc;
        const json* at = nullptr;  // the reference as written
    };

    // Numbers objects in depth-first order: a root with children A and C, where A holds B, gives
    // root 0, A 1, B 2, C 3. A parent therefore has a lower index than its children. children_
    // grows together with plan_.nodes, so one index serves both.
    int add_node(const ObjectSpec& spec, int parent) {
        int idx = static_cast<int>(plan_.nodes.size());
        plan_.nodes.emplace_back();
        children_.emplace_back();
        if (parent >= 0) children_[static_cast<std::size_t>(parent)].push_back(idx);
        {
            // This reference must not outlive the block: adding children below can reallocate
            // plan_.nodes and leave it dangling.
            PlanNode& n = plan_.nodes.back();
            n.name = spec.name;
            n.tag = spec.tag;
            n.active = spec.active;
            n.position = spec.position;
            n.rotation = spec.rotation;
            n.scale = spec.scale;
            n.parent = parent;
            n.doc = spec.doc;
            n.at = spec.at;
        }
        for (auto& cs : spec.components) add_component(idx, cs);
        for (auto& ch : spec.children) add_node(ch, idx);
        return idx;
    }

    // Climbs the parent links and puts each name in front, so B under A under Root gives
    // "/Root/A/B". It needs only the ancestors' names and parents, which are set before components
    // are added, so errors can use it while the tree is still being flattened.
    std::string path_of(int node) const {
        std::string p;
        for (int n = node; n >= 0; n = plan_.nodes[static_cast<std::size_t>(n)].parent)
            p = "/" + plan_.nodes[static_cast<std::size_t>(n)].name + p;
        return p;
    }

    // A class that is unknown or cannot be created drops the whole component, and its fields are
    // not looked at. Later component indexes shift down by one, which does no harm because the
    // error keeps the plan from being returned.
    void add_component(int node, const ComponentSpec& cs) {
        const ClassInfo* cls = reg_.find(cs.cls);
        if (!cls) {
            add_error(errors_, cs.doc, path_of(node), cs.cls, "",
                      "unknown component class '" + cs.cls + "'", cs.at);
            return;
        }
        if (!cls->make) {
            add_error(errors_, cs.doc, path_of(node), cs.cls, "",
                      "'" + cs.cls + "' cannot be created (abstract class)", cs.at);
            return;
        }
        auto& comps = plan_.nodes[static_cast<std::size_t>(node)].components;
        int ci = static_cast<int>(comps.size());
        // The entry goes in before its fields are read, since add_value and reference reach it
        // through its index.
        comps.push_back({cls, cs.enabled, {}});
        for (auto& fs : cs.fields) add_value(node, ci, *cls, fs);
    }

    PlanComponent& comp(int node, int ci) {
        return plan_.nodes[static_cast<std::size_t>(node)].components[static_cast<std::size_t>(ci)];
    }

    void add_value(int node, int ci, const ClassInfo& cls, const FieldSpec& fs) {
        const json* at = fs.value;  // the element in question, once elements are read
        // Captures at by reference: errors raised before the loop point at the whole value, those
        // inside it at the element being read.
        auto err = [&](const std::string& label, const std::string& msg) {
            add_error(errors_, fs.doc, path_of(node), cls.name, label, msg, at);
        };
        const FieldInfo* f = cls.field(fs.name);
        if (!f) {
            err(fs.name, "unknown field");
            return;
        }
        const json& j = *fs.value;
        // A scalar becomes a list of one, so a single loop handles both cases. An empty array
        // gives count 0 and no entries.
        std::vector<const json*> elems;
        if (f->is_array) {
            if (!j.is_array()) {
                err(fs.name, std::string("expects an array of ") + field_kind_name(f->kind) +
                                 ", got " + j.type_name());
                return;
            }
            for (auto& e : j) elems.push_back(&e);
        } else {
            elems.push_back(&j);
        }
        PlanComponent& pc = comp(node, ci);
        int vi = static_cast<int>(pc.values.size());
        pc.values.emplace_back();
        PlanValue& v = pc.values.back();
        v.field = f;
        v.value = fs.value;
        v.count = elems.size();
        std::string msg;
        for (std::size_t i = 0; i < elems.size(); ++i) {
            const json& e = *elems[i];
            at = &e;
            std::string label = f->is_array ? fs.name + "[" + std::to_string(i) + "]" : fs.name;
            switch (f->kind) {
                case FieldKind::Asset: {
                    std::shared_ptr<Asset> a;
                    if (!e.is_null()) {
                        // An inline asset is named after its place, for messages.
                        std::string where = e.is_object()
                                                ? (fs.doc ? fs.doc->name : std::string()) + "#" +
                                                      path_of(node) + ":" + cls.name + "." + label
                                                : std::string();
                        a = assets_.load(f->target, e, msg, where);
                        if (!a) err(label, msg);
                    }
                    // Pushed for a null or failed asset too, as a null pointer, so that assets[i]
                    // keeps matching element i.
                    comp(node, ci).values[static_cast<std::size_t>(vi)].assets.push_back(
                        std::move(a));
                    break;
                }
                case FieldKind::ObjectRef:
                case FieldKind::ComponentRef:
                case FieldKind::Binding: {
                    // The slot is added before the reference is checked, so refs[i] or bindings[i]
                    // belongs to element i whatever happens. For ["A", null, "B"] there are three
                    // slots but only two pending references, and the middle one keeps node -1.
                    PlanValue& pv = comp(node, ci).values[static_cast<std::size_t>(vi)];
                    if (f->kind == FieldKind::Binding)
                        pv.bindings.emplace_back();
                    else
                        pv.refs.emplace_back();
                    reference(node, ci, vi, i, *f, e, label, fs.doc);
                    break;
                }
                default:
                    // Only checks the value. The plan keeps the JSON itself through v.value.
                    if (!read_plain(*f, e, nullptr, msg)) err(label, msg);
            }
        }
    }

    // Checks only the form of a reference and queues it; finding the target waits for resolve.
    // Each early return leaves the slot as it was created, which for null is the intended empty
    // reference.
    void reference(int node, int ci, int vi, std::size_t elem, const FieldInfo& f, const json& e,
                   const std::string& label, const Document* doc) {
        auto err = [&](const std::string& msg) {
            add_error(errors_, doc, path_of(node), comp(node, ci).cls->name, label, msg, &e);
        };
        if (e.is_null()) return;  // an empty reference
        Pending p{node, ci, vi, elem, {}, {}, nullptr, doc, &e};
        if (f.kind == FieldKind::ObjectRef) {
            if (!e.is_string())
                return err(std::string("expects an object path or null, got ") + e.type_name());
            p.path = e.get<std::string>();
        } else if (f.kind == FieldKind::ComponentRef) {
            if (e.is_string()) {
                const std::string& s = e.get_ref<const std::string&>();
                // Splits at the last '#', so "Doors/A#1#Door" means object "Doors/A#1" and class
                // "Door". Without a '#' the whole string is the path, and the class stays empty so
                // that the field's own class is used.
                std::size_t hash = s.rfind('#');
                p.path = s.substr(0, hash);
                if (hash != std::string::npos) p.cls = s.substr(hash + 1);
            } else if (e.is_object() && e.contains("object") && e["object"].is_string()) {
                // This form takes the path as it stands, so an object name containing '#' needs no
                // class after it.
                p.path = e["object"].get<std::string>();
                if (auto c = e.find("component"); c != e.end()) {
                    if (!c->is_string()) return err("\"component\" must be a class name");
                    p.cls = c->get<std::string>();
                }
                for (auto it = e.begin(); it != e.end(); ++it)
                    if (it.key() != "object" && it.key() != "component")
                        return err("unknown key '" + it.key() + "' in a component reference");
            } else {
                return err(std::string("expects \"path\", \"path#Class\", {\"object\": path, "
                                       "\"component\": class} or null, got ") +
                           e.type_name());
            }
        } else {
            if (!e.is_object())
                return err(
                    std::string("expects a binding {\"target\", \"operation\"} or null, got ") +
                    e.type_name());
            // The types of target, operation and component are settled here, so resolve_binding
            // can read them without checking again. The type of "arg" has to wait until the
            // operation is known.
            auto t = e.find("target");
            auto op = e.find("operation");
            if (t == e.end() || !t->is_string())
                return err("a binding needs a \"target\" object path");
            if (op == e.end() || !op->is_string())
                return err("a binding needs an \"operation\" name");
            if (auto c = e.find("component"); c != e.end() && !c->is_string())
                return err("\"component\" must be a class name");
            for (auto it = e.begin(); it != e.end(); ++it)
                if (it.key() != "target" && it.key() != "operation" && it.key() != "component" &&
                    it.key() != "arg")
                    return err("unknown key '" + it.key() + "' in a binding");
            p.path = t->get<std::string>();
            p.binding = &e;
        }
        // walk would take an empty path to mean the object holding the reference. That object is
        // written as "." instead.
        if (p.path.empty()) return err("an empty path; use null for no reference");
        pending_.push_back(std::move(p));
    }

    // A path starting with '/' begins at a root, any other at the object that holds the reference.
    // "/Level/Door/Knob" splits into root "Level" and rest "Door/Knob".
    int resolve_path(int from, const std::string& path) const {
        if (!path.empty() && path[0] == '/') {
            std::size_t slash = path.find('/', 1);
            std::string root =
                path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
            std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
            // Roots may share a name, so the search goes on until the rest of the path is found
            // too. If only the second "Level" has a Door, "/Level/Door" leads there, while plain
            // "/Level" gives the first.
            for (int r : roots_) {
                if (plan_.nodes[static_cast<std::size_t>(r)].name != root) continue;
                int n = walk(r, rest);
                if (n >= 0) return n;
            }
            return -1;
        }
        return walk(from, path);
    }

    // Follows rel one segment at a time and returns the node reached, or -1. Empty segments and
    // "." stay in place, so "A//B" and "A/B/" both reach B.
    int walk(int cur, const std::string& rel) const {
        std::size_t start = 0;
        while (cur >= 0 && start < rel.size()) {
            std::size_t slash = rel.find('/', start);
            std::string seg =
                rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (seg == "..") {
                // Above a root this gives -1, which ends the loop as not found.
                cur = plan_.nodes[static_cast<std::size_t>(cur)].parent;
            } else if (!seg.empty() && seg != ".") {
                int next = -1;
                // Among siblings of the same name the first one is taken, and the walk does not
                // come back to try the others.
                for (int ch : children_[static_cast<std::size_t>(cur)])
                    if (plan_.nodes[static_cast<std::size_t>(ch)].name == seg) {
                        next = ch;
                        break;
                    }
                cur = next;
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return cur;
    }

    // The first component of node that is a `want` (and a `also`, when given).
    int find_component(int node, const std::string& want, const std::string& also) const {
        auto& comps = plan_.nodes[static_cast<std::size_t>(node)].components;
        for (std::size_t i = 0; i < comps.size(); ++i)
            if (comps[i].cls->is_a(want) && (also.empty() || comps[i].cls->is_a(also)))
                return static_cast<int>(i);
        return -1;
    }

    void resolve_one(const Pending& p) {
        // Holding references into the plan is fine here, because nothing is added to its nodes,
        // components or values during resolve.
        PlanValue& v = comp(p.node, p.comp).values[static_cast<std::size_t>(p.value)];
        const FieldInfo& f = *v.field;
        std::string label = f.is_array ? f.name + "[" + std::to_string(p.elem) + "]" : f.name;
        auto err = [&](const std::string& msg) {
            add_error(errors_, p.doc, path_of(p.node), comp(p.node, p.comp).cls->name, label, msg,
                      p.at);
        };
        int target = resolve_path(p.node, p.path);
        if (target < 0) {
            if (check_refs_) err("dangling reference '" + p.path + "': no such object");
            return;
        }
        if (f.kind == FieldKind::ObjectRef) {
            v.refs[p.elem] = {target, -1};
        } else if (f.kind == FieldKind::ComponentRef) {
            if (f.target.empty()) return err("the field's component class is not registered");
            // A class named in the reference narrows the choice but cannot widen it: the component
            // must also be of the field's class, which is passed as the second condition.
            std::string want = p.cls.empty() ? f.target : p.cls;
            int c = find_component(target, want, f.target);
            if (c < 0)
                return err("no " + want + " component on " + path_of(target) + " ('" + p.path +
                           "')");
            v.refs[p.elem] = {target, c};
        } else {
            resolve_binding(p, target, v.bindings[p.elem], err);
        }
    }

    // Fills b with the target object and the names of the component and operation. The operation
    // found serves only to prove that it exists and to check the argument; target.component stays
    // -1.
    template <class Err>
    void resolve_binding(const Pending& p, int target, PlanBinding& b, Err&& err) {
        const json& e = *p.binding;
        b.target = {target, -1};
        b.operation = e["operation"].get<std::string>();
        if (auto c = e.find("component"); c != e.end()) b.component = c->get<std::string>();
        auto& comps = plan_.nodes[static_cast<std::size_t>(target)].components;
        const OperationInfo* op = nullptr;
        if (!b.component.empty()) {
            // Only the first component of the named class is asked for the operation.
            int c = find_component(target, b.component, {});
            if (c < 0)
                return err("binding target " + path_of(target) + " has no " + b.component +
                           " component");
            op = comps[static_cast<std::size_t>(c)].cls->operation(b.operation);
            if (!op)
                return err("binding: " + b.component + " on " + path_of(target) +
                           " has no operation '" + b.operation + "'");
        } else {
            // Without a component name, the first component that has the operation decides, and
            // its argument kind is the one checked below. op is null after the loop when none has
            // it.
            for (auto& c : comps)
                if ((op = c.cls->operation(b.operation))) break;
            if (!op)
                return err("binding: no component on " + path_of(target) + " has the operation '" +
                           b.operation + "'");
        }
        auto a = e.find("arg");
        // A missing or null argument is accepted for every kind of operation and leaves b.arg at
        // its default.
        if (a == e.end() || a->is_null()) return;
        std::string msg;
        switch (op->arg) {
            case ArgKind::None:
                return err("operation '" + b.operation + "' takes no argument");
            case ArgKind::Bool:
                if (!a->is_boolean())
                    return err("operation '" + b.operation + "' takes true or false");
                b.arg = a->get<bool>();
                return;
            case ArgKind::Int: {
                std::int32_t i;
                if (!read_int(*a, i, msg)) return err("argument of '" + b.operation + "': " + msg);
                b.arg = static_cast<int>(i);
                return;
            }
            case ArgKind::Float: {
                float x;
                if (!read_float(*a, x, msg))
                    return err("argument of '" + b.operation + "': " + msg);
                b.arg = x;
                return;
            }
            case ArgKind::String:
                if (!a->is_string()) return err("operation '" + b.operation + "' takes a string");
                b.arg = a->get<std::string>();
                return;
            case ArgKind::Object:
                return err("object arguments cannot be given in a scene binding");
        }
    }

    Registry& reg_;
    AssetDatabase& assets_;
    ContentErrors& errors_;
    bool check_refs_;
    ScenePlan plan_;
    // Child indexes for each node, in file order. PlanNode stores only its parent, so walk needs
    // this to go downwards.
    std::vector<std::vector<int>> children_;
    std::vector<int> roots_;
    std::vector<Pending> pending_;
};

}  // namespace

std::shared_ptr<ScenePlan> plan_roots(Registry& reg, AssetDatabase& assets,
                                      const std::vector<ObjectSpec>& roots,
                                      std::vector<DocumentPtr> docs, const std::string& file,
                                      ContentErrors& errors, bool check_refs) {
    // Has to come before planning, because the fields' target classes are read when assets are
    // loaded and references resolved.
    reg.resolve_targets();
    // The caller's list may already hold errors from earlier work, so success means that none were
    // added here, not that the list is empty.
    std::size_t before = errors.size();
    Planner planner(reg, assets, errors, check_refs);
    for (auto& r : roots) planner.add_root(r);
    // Runs even when adding the roots found faults, so that one attempt also reports the bad
    // references.
    planner.resolve();
    if (errors.size() != before) return nullptr;
    auto plan = std::make_shared<ScenePlan>(std::move(planner.plan()));
    plan->name = file;
    plan->file = file;
    // The plan's raw JSON and Document pointers lead into these documents, so the plan must hold
    // them for as long as it lives. Moving the vector does not move the documents themselves.
    plan->documents = std::move(docs);
    return plan;
}

}  // namespace zd
