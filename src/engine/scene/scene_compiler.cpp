#include "engine/scene/scene_compiler.h"

#include <algorithm>

#include "engine/scene/expansion.h"
#include "engine/scene/json_position.h"
#include "engine/scene/json_values.h"

namespace zd {

using nlohmann::json;

// The object tree of a file with prefabs expanded and overrides applied,
// before anything is looked up in the class registration.
struct FieldSpec {
    std::string name;
    const json* value = nullptr;
    const Document* doc = nullptr;  // where this value was written (scene or prefab)
};

struct ComponentSpec {
    std::string cls;
    bool enabled = true;
    std::vector<FieldSpec> fields;
    const Document* doc = nullptr;
    const json* at = nullptr;  // where the component was written
};

struct ObjectSpec {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    vec3 position{0};
    quat rotation{1, 0, 0, 0};
    vec3 scale{1};
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;
    const Document* doc = nullptr;  // where the object (or its prefab instance) was written
    const json* at = nullptr;
};

struct PrefabSpec {
    ObjectSpec root;
    std::vector<DocumentPtr> docs;
    std::size_t objects = 0;  // in the expanded tree
};

namespace {

// Deeper trees, more objects than this are a broken file, not a scene (a few
// prefabs placing each other many times would otherwise eat all memory).
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxObjects = 250000;
constexpr std::size_t kMaxPrefabNesting = 16;

// at: the value the error is about, for its line and column in doc.
void add_error(ContentErrors& errors, const Document* doc, std::string object, std::string component,
               std::string field, std::string message, const json* at = nullptr) {
    ContentError e{doc ? doc->name : std::string(), std::move(object), std::move(component), std::move(field),
                   std::move(message)};
    if (doc && at) {
        TextPosition pos = position_in_text(doc->text, doc->value, at);
        e.line = pos.line;
        e.column = pos.column;
    }
    errors.push_back(std::move(e));
}

bool is_comment_key(const std::string& key) { return !key.empty() && key[0] == '_'; }

}  // namespace

class SpecExpander {
public:
    SpecExpander(SceneCompiler& c, ContentErrors& errors, std::vector<DocumentPtr>& docs,
                 std::vector<std::string>& stack)
        : c_(c), errors_(errors), docs_(docs), stack_(stack) {}

    bool object(const json& j, const Document* doc, const std::string& parent_path, int depth, ObjectSpec& out) {
        if (!j.is_object()) {
            add_error(errors_, doc, parent_path, "", "", std::string("an object must be a JSON object, got ") + j.type_name(), &j);
            return false;
        }
        if (depth > kMaxDepth) {
            add_error(errors_, doc, parent_path, "", "", "objects are nested more than 64 levels deep", &j);
            return false;
        }
        auto name_it = j.find("name");
        bool has_name = name_it != j.end() && name_it->is_string();
        auto prefab_it = j.find("prefab");
        if (prefab_it != j.end()) {
            std::string path = parent_path + "/" +
                               (has_name ? name_it->get<std::string>()
                                         : "(" + (prefab_it->is_string() ? prefab_it->get<std::string>() : "?") + ")");
            if (!prefab_it->is_string()) {
                add_error(errors_, doc, path, "", "", "\"prefab\" must be a prefab name", &*prefab_it);
                return false;
            }
            auto pre = c_.prefab_spec(prefab_it->get_ref<const std::string&>(), stack_, errors_, doc ? doc->name : "", path);
            if (!pre || !count(pre->objects, doc, path)) return false;
            out = pre->root;
            out.doc = doc;
            out.at = &j;
            docs_.insert(docs_.end(), pre->docs.begin(), pre->docs.end());
            if (!has_name) path = parent_path + "/" + out.name;
            return patch(j, doc, path, depth, out, true);
        }
        std::string path = parent_path + "/" + (has_name ? name_it->get<std::string>() : std::string("?"));
        if (!has_name) {
            add_error(errors_, doc, path, "", "", "an object needs a \"name\" string", &j);
            return false;
        }
        if (!count(1, doc, path)) return false;
        out.doc = doc;
        out.at = &j;
        return patch(j, doc, path, depth, out, false);
    }

    std::size_t objects() const { return objects_; }

    // Writes in what components of the tree expand into (a trail's pieces, a
    // fence's colliders) once every instance has its final fields, so an
    // instance that changes a prefab's waypoints gets its own pieces, never
    // the prefab's as well.
    void expand(ObjectSpec& o, const std::string& parent_path, int depth) {
        const std::string path = parent_path + "/" + o.name;
        for (std::size_t ci = 0; ci < o.components.size(); ++ci) {
            const ClassInfo* cls = c_.registry_.find(o.components[ci].cls);
            const Expansion* expansion = cls ? find_expansion(cls->name) : nullptr;
            if (!expansion || !cls->make) continue;
            const ComponentSpec cs = o.components[ci];  // the patch may add components
            std::unique_ptr<Component> copy = cls->make();
            // Fields that do not read keep their defaults here: the planner
            // reports them with everything else.
            for (const FieldSpec& fs : cs.fields) {
                const FieldInfo* f = cls->field(fs.name);
                if (!f || !is_plain_kind(f->kind)) continue;
                void* m = f->access->member(*copy);
                std::string ignored;
                if (!f->is_array) {
                    read_plain(*f, *fs.value, f->access->element(m, 0), ignored);
                } else if (fs.value->is_array()) {
                    f->access->resize(m, fs.value->size());
                    for (std::size_t e = 0; e < fs.value->size(); ++e)
                        read_plain(*f, (*fs.value)[e], f->access->element(m, e), ignored);
                }
            }
            auto keys = std::make_shared<Document>();
            keys->name = cs.doc ? cs.doc->name : std::string();
            keys->value = json::object();
            ExpansionError error;
            (*expansion)(*copy, keys->value, error);
            if (!error.message.empty()) {
                // At the field as the instance wrote it, where it names one.
                const Document* doc = cs.doc;
                const json* at = cs.at;
                for (const FieldSpec& fs : cs.fields)
                    if (fs.name == error.field) doc = fs.doc, at = fs.value;
                add_error(errors_, doc, path, cs.cls, error.field, error.message, at);
                continue;
            }
            docs_.push_back(keys);
            // What it wrote has no lines of its own: a fault in it is one
            // fault of the component, reported once at the component.
            const std::size_t before = errors_.size();
            patch(keys->value, keys.get(), path, depth, o, true, false);
            if (errors_.size() > before) {
                errors_.resize(before + 1);
                ContentError& e = errors_.back();
                if (e.line == 0 && cs.doc && cs.at) {
                    TextPosition pos = position_in_text(cs.doc->text, cs.doc->value, cs.at);
                    e.file = cs.doc->name;
                    e.line = pos.line;
                    e.column = pos.column;
                }
            }
        }
        for (ObjectSpec& child : o.children) expand(child, path, depth + 1);
    }

    // Applies the keys of j to out. For prefab instances and overrides
    // (merge), a component whose class out already has updates that one.
    bool patch(const json& j, const Document* doc, const std::string& path, int depth, ObjectSpec& out, bool merge,
               bool allow_overrides = true) {
        std::size_t before = errors_.size();
        const json* overrides = nullptr;
        std::string err;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "prefab" || is_comment_key(key)) continue;
            if (key == "name") {
                if (v.is_string()) out.name = v.get<std::string>();
                else add_error(errors_, doc, path, "", "", "\"name\" must be a string", &v);
            } else if (key == "tag") {
                if (v.is_string()) out.tag = v.get<std::string>();
                else add_error(errors_, doc, path, "", "", "\"tag\" must be a string", &v);
            } else if (key == "active") {
                if (v.is_boolean()) out.active = v.get<bool>();
                else add_error(errors_, doc, path, "", "", "\"active\" must be true or false", &v);
            } else if (key == "position") {
                if (!read_vec(v, &out.position.x, 3, err)) add_error(errors_, doc, path, "", "position", err, &v);
            } else if (key == "rotation") {
                if (!read_rotation(v, out.rotation, err)) add_error(errors_, doc, path, "", "rotation", err, &v);
            } else if (key == "scale") {
                if (!read_scale(v, out.scale, err)) add_error(errors_, doc, path, "", "scale", err, &v);
            } else if (key == "components") {
                if (!v.is_array()) {
                    add_error(errors_, doc, path, "", "", "\"components\" must be an array", &v);
                    continue;
                }
                for (auto& cj : v) component(cj, doc, path, out, merge);
            } else if (key == "children") {
                if (!v.is_array()) {
                    add_error(errors_, doc, path, "", "", "\"children\" must be an array", &v);
                    continue;
                }
                for (auto& chj : v) {
                    ObjectSpec child;
                    if (object(chj, doc, path, depth + 1, child)) out.children.push_back(std::move(child));
                }
            } else if (key == "overrides" && allow_overrides) {
                overrides = &v;
            } else {
                add_error(errors_, doc, path, "", "", "unknown key '" + key + "'", &v);
            }
        }
        if (overrides) {
            if (!merge) add_error(errors_, doc, path, "", "", "\"overrides\" is only for prefab instances", overrides);
            else if (!overrides->is_object()) add_error(errors_, doc, path, "", "", "\"overrides\" must be an object", overrides);
            else
                for (auto it = overrides->begin(); it != overrides->end(); ++it) {
                    ObjectSpec* target = descendant(out, it.key());
                    if (!target) {
                        add_error(errors_, doc, path, "", "", "override target '" + it.key() + "' is not in the prefab", &it.value());
                        continue;
                    }
                    if (!it.value().is_object()) {
                        add_error(errors_, doc, path + "/" + it.key(), "", "", "an override must be a JSON object", &it.value());
                        continue;
                    }
                    patch(it.value(), doc, path + "/" + it.key(), depth + 1, *target, true, false);
                }
        }
        return errors_.size() == before;
    }

private:
    bool count(std::size_t n, const Document* doc, const std::string& path) {
        objects_ += n;
        if (objects_ <= kMaxObjects) return true;
        if (!over_budget_) add_error(errors_, doc, path, "", "", "more than 250000 objects: prefabs placing each other too often?");
        over_budget_ = true;
        return false;
    }

    static ObjectSpec* descendant(ObjectSpec& root, const std::string& rel) {
        ObjectSpec* cur = &root;
        std::size_t start = 0;
        while (cur && start <= rel.size()) {
            std::size_t slash = rel.find('/', start);
            std::string seg = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (seg.empty() || seg == ".") {
            } else {
                ObjectSpec* next = nullptr;
                for (auto& ch : cur->children)
                    if (ch.name == seg) {
                        next = &ch;
                        break;
                    }
                cur = next;
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return cur == &root && rel != "." ? nullptr : cur;
    }

    void component(const json& cj, const Document* doc, const std::string& path, ObjectSpec& out, bool merge) {
        if (!cj.is_object()) {
            add_error(errors_, doc, path, "", "", std::string("a component must be a JSON object, got ") + cj.type_name(), &cj);
            return;
        }
        auto cls_it = cj.find("class");
        if (cls_it == cj.end() || !cls_it->is_string()) {
            add_error(errors_, doc, path, "", "", "a component needs a \"class\" string", &cj);
            return;
        }
        ComponentSpec cs;
        cs.cls = cls_it->get<std::string>();
        cs.doc = doc;
        cs.at = &*cls_it;
        bool has_enabled = false;
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (key == "class" || is_comment_key(key)) continue;
            if (key == "enabled") {
                if (it.value().is_boolean()) {
                    cs.enabled = it.value().get<bool>();
                    has_enabled = true;
                } else {
                    add_error(errors_, doc, path, cs.cls, "", "\"enabled\" must be true or false", &it.value());
                }
            } else if (key == "fields") {
                if (!it.value().is_object()) {
                    add_error(errors_, doc, path, cs.cls, "", "\"fields\" must be an object of field names", &it.value());
                    continue;
                }
                for (auto f = it.value().begin(); f != it.value().end(); ++f) cs.fields.push_back({f.key(), &f.value(), doc});
            } else {
                add_error(errors_, doc, path, cs.cls, "", "unknown key '" + key + "' (fields go under \"fields\")", &it.value());
            }
        }
        if (merge)
            for (auto& existing : out.components)
                if (existing.cls == cs.cls) {
                    if (has_enabled) existing.enabled = cs.enabled;
                    for (auto& f : cs.fields) {
                        auto same = std::find_if(existing.fields.begin(), existing.fields.end(),
                                                 [&](const FieldSpec& e) { return e.name == f.name; });
                        if (same != existing.fields.end()) *same = f;
                        else existing.fields.push_back(f);
                    }
                    return;
                }
        out.components.push_back(std::move(cs));
    }

    SceneCompiler& c_;
    ContentErrors& errors_;
    std::vector<DocumentPtr>& docs_;
    std::vector<std::string>& stack_;
    std::size_t objects_ = 0;
    bool over_budget_ = false;
};

namespace {

// Flattens an expanded tree into a plan: classes and fields looked up,
// values checked, assets loaded, references resolved once every object is known.
class Planner {
public:
    Planner(Registry& reg, AssetDatabase& assets, ContentErrors& errors, bool check_refs)
        : reg_(reg), assets_(assets), errors_(errors), check_refs_(check_refs) {}

    void add_root(const ObjectSpec& spec) {
        int idx = add_node(spec, -1);
        roots_.push_back(idx);
    }

    void resolve() {
        for (auto& p : pending_) resolve_one(p);
    }

    ScenePlan& plan() { return plan_; }

private:
    struct Pending {
        int node, comp, value;
        std::size_t elem;
        std::string path;
        std::string cls;  // component refs: the class asked for; bindings: the component
        const json* binding = nullptr;
        const Document* doc;
        const json* at = nullptr;  // the reference as written
    };

    int add_node(const ObjectSpec& spec, int parent) {
        int idx = static_cast<int>(plan_.nodes.size());
        plan_.nodes.emplace_back();
        children_.emplace_back();
        if (parent >= 0) children_[static_cast<std::size_t>(parent)].push_back(idx);
        {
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

    std::string path_of(int node) const {
        std::string p;
        for (int n = node; n >= 0; n = plan_.nodes[static_cast<std::size_t>(n)].parent)
            p = "/" + plan_.nodes[static_cast<std::size_t>(n)].name + p;
        return p;
    }

    void add_component(int node, const ComponentSpec& cs) {
        const ClassInfo* cls = reg_.find(cs.cls);
        if (!cls) {
            add_error(errors_, cs.doc, path_of(node), cs.cls, "", "unknown component class '" + cs.cls + "'", cs.at);
            return;
        }
        if (!cls->make) {
            add_error(errors_, cs.doc, path_of(node), cs.cls, "", "'" + cs.cls + "' cannot be created (abstract class)", cs.at);
            return;
        }
        auto& comps = plan_.nodes[static_cast<std::size_t>(node)].components;
        int ci = static_cast<int>(comps.size());
        comps.push_back({cls, cs.enabled, {}});
        for (auto& fs : cs.fields) add_value(node, ci, *cls, fs);
    }

    PlanComponent& comp(int node, int ci) {
        return plan_.nodes[static_cast<std::size_t>(node)].components[static_cast<std::size_t>(ci)];
    }

    void add_value(int node, int ci, const ClassInfo& cls, const FieldSpec& fs) {
        const json* at = fs.value;  // the element in question, once elements are read
        auto err = [&](const std::string& label, const std::string& msg) {
            add_error(errors_, fs.doc, path_of(node), cls.name, label, msg, at);
        };
        const FieldInfo* f = cls.field(fs.name);
        if (!f) {
            err(fs.name, "unknown field");
            return;
        }
        const json& j = *fs.value;
        std::vector<const json*> elems;
        if (f->is_array) {
            if (!j.is_array()) {
                err(fs.name, std::string("expects an array of ") + field_kind_name(f->kind) + ", got " + j.type_name());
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
                        std::string where = e.is_object() ? (fs.doc ? fs.doc->name : std::string()) + "#" + path_of(node) + ":" + cls.name + "." + label : std::string();
                        a = assets_.load(f->target, e, msg, where);
                        if (!a) err(label, msg);
                    }
                    comp(node, ci).values[static_cast<std::size_t>(vi)].assets.push_back(std::move(a));
                    break;
                }
                case FieldKind::ObjectRef:
                case FieldKind::ComponentRef:
                case FieldKind::Binding: {
                    PlanValue& pv = comp(node, ci).values[static_cast<std::size_t>(vi)];
                    if (f->kind == FieldKind::Binding) pv.bindings.emplace_back();
                    else pv.refs.emplace_back();
                    reference(node, ci, vi, i, *f, e, label, fs.doc);
                    break;
                }
                default:
                    if (!read_plain(*f, e, nullptr, msg)) err(label, msg);
            }
        }
    }

    void reference(int node, int ci, int vi, std::size_t elem, const FieldInfo& f, const json& e,
                   const std::string& label, const Document* doc) {
        auto err = [&](const std::string& msg) {
            add_error(errors_, doc, path_of(node), comp(node, ci).cls->name, label, msg, &e);
        };
        if (e.is_null()) return;  // an empty reference
        Pending p{node, ci, vi, elem, {}, {}, nullptr, doc, &e};
        if (f.kind == FieldKind::ObjectRef) {
            if (!e.is_string()) return err(std::string("expects an object path or null, got ") + e.type_name());
            p.path = e.get<std::string>();
        } else if (f.kind == FieldKind::ComponentRef) {
            if (e.is_string()) {
                const std::string& s = e.get_ref<const std::string&>();
                std::size_t hash = s.rfind('#');
                p.path = s.substr(0, hash);
                if (hash != std::string::npos) p.cls = s.substr(hash + 1);
            } else if (e.is_object() && e.contains("object") && e["object"].is_string()) {
                p.path = e["object"].get<std::string>();
                if (auto c = e.find("component"); c != e.end()) {
                    if (!c->is_string()) return err("\"component\" must be a class name");
                    p.cls = c->get<std::string>();
                }
                for (auto it = e.begin(); it != e.end(); ++it)
                    if (it.key() != "object" && it.key() != "component")
                        return err("unknown key '" + it.key() + "' in a component reference");
            } else {
                return err(std::string("expects \"path\", \"path#Class\", {\"object\": path, \"component\": class} or null, got ") +
                           e.type_name());
            }
        } else {
            if (!e.is_object()) return err(std::string("expects a binding {\"target\", \"operation\"} or null, got ") + e.type_name());
            auto t = e.find("target");
            auto op = e.find("operation");
            if (t == e.end() || !t->is_string()) return err("a binding needs a \"target\" object path");
            if (op == e.end() || !op->is_string()) return err("a binding needs an \"operation\" name");
            if (auto c = e.find("component"); c != e.end() && !c->is_string()) return err("\"component\" must be a class name");
            for (auto it = e.begin(); it != e.end(); ++it)
                if (it.key() != "target" && it.key() != "operation" && it.key() != "component" && it.key() != "arg")
                    return err("unknown key '" + it.key() + "' in a binding");
            p.path = t->get<std::string>();
            p.binding = &e;
        }
        if (p.path.empty()) return err("an empty path; use null for no reference");
        pending_.push_back(std::move(p));
    }

    int resolve_path(int from, const std::string& path) const {
        if (!path.empty() && path[0] == '/') {
            std::size_t slash = path.find('/', 1);
            std::string root = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
            std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
            for (int r : roots_) {
                if (plan_.nodes[static_cast<std::size_t>(r)].name != root) continue;
                int n = walk(r, rest);
                if (n >= 0) return n;
            }
            return -1;
        }
        return walk(from, path);
    }

    int walk(int cur, const std::string& rel) const {
        std::size_t start = 0;
        while (cur >= 0 && start < rel.size()) {
            std::size_t slash = rel.find('/', start);
            std::string seg = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (seg == "..") {
                cur = plan_.nodes[static_cast<std::size_t>(cur)].parent;
            } else if (!seg.empty() && seg != ".") {
                int next = -1;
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
            if (comps[i].cls->is_a(want) && (also.empty() || comps[i].cls->is_a(also))) return static_cast<int>(i);
        return -1;
    }

    void resolve_one(const Pending& p) {
        PlanValue& v = comp(p.node, p.comp).values[static_cast<std::size_t>(p.value)];
        const FieldInfo& f = *v.field;
        std::string label = f.is_array ? f.name + "[" + std::to_string(p.elem) + "]" : f.name;
        auto err = [&](const std::string& msg) {
            add_error(errors_, p.doc, path_of(p.node), comp(p.node, p.comp).cls->name, label, msg, p.at);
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
            std::string want = p.cls.empty() ? f.target : p.cls;
            int c = find_component(target, want, f.target);
            if (c < 0) return err("no " + want + " component on " + path_of(target) + " ('" + p.path + "')");
            v.refs[p.elem] = {target, c};
        } else {
            resolve_binding(p, target, v.bindings[p.elem], err);
        }
    }

    template <class Err>
    void resolve_binding(const Pending& p, int target, PlanBinding& b, Err&& err) {
        const json& e = *p.binding;
        b.target = {target, -1};
        b.operation = e["operation"].get<std::string>();
        if (auto c = e.find("component"); c != e.end()) b.component = c->get<std::string>();
        auto& comps = plan_.nodes[static_cast<std::size_t>(target)].components;
        const OperationInfo* op = nullptr;
        if (!b.component.empty()) {
            int c = find_component(target, b.component, {});
            if (c < 0) return err("binding target " + path_of(target) + " has no " + b.component + " component");
            op = comps[static_cast<std::size_t>(c)].cls->operation(b.operation);
            if (!op) return err("binding: " + b.component + " on " + path_of(target) + " has no operation '" + b.operation + "'");
        } else {
            for (auto& c : comps)
                if ((op = c.cls->operation(b.operation))) break;
            if (!op) return err("binding: no component on " + path_of(target) + " has the operation '" + b.operation + "'");
        }
        auto a = e.find("arg");
        if (a == e.end() || a->is_null()) return;
        std::string msg;
        switch (op->arg) {
            case ArgKind::None: return err("operation '" + b.operation + "' takes no argument");
            case ArgKind::Bool:
                if (!a->is_boolean()) return err("operation '" + b.operation + "' takes true or false");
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
                if (!read_float(*a, x, msg)) return err("argument of '" + b.operation + "': " + msg);
                b.arg = x;
                return;
            }
            case ArgKind::String:
                if (!a->is_string()) return err("operation '" + b.operation + "' takes a string");
                b.arg = a->get<std::string>();
                return;
            case ArgKind::Object: return err("object arguments cannot be given in a scene binding");
        }
    }

    Registry& reg_;
    AssetDatabase& assets_;
    ContentErrors& errors_;
    bool check_refs_;
    ScenePlan plan_;
    std::vector<std::vector<int>> children_;
    std::vector<int> roots_;
    std::vector<Pending> pending_;
};

}  // namespace

SceneCompiler::SceneCompiler(ContentStore& store, AssetDatabase& assets, Registry& registry)
    : store_(store), assets_(assets), registry_(registry) {}

SceneCompiler::~SceneCompiler() = default;

void SceneCompiler::clear_cache() {
    scenes_.clear();
    prefabs_.clear();
}

std::shared_ptr<const PrefabSpec> SceneCompiler::prefab_spec(std::string_view name, std::vector<std::string>& stack,
                                                             ContentErrors& errors, const std::string& where_file,
                                                             const std::string& where_path) {
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
    auto where = [&](std::string msg) { errors.push_back({where_file, where_path, "", "", std::move(msg)}); };
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
        std::string chain;
        for (auto& s : stack) chain += s + " -> ";
        where("prefab cycle: " + chain + std::string(name));
        return nullptr;
    }
    if (stack.size() >= kMaxPrefabNesting) {
        where("prefabs nested more than 16 deep");
        return nullptr;
    }
    std::string file = prefab_file_name(name);
    std::string doc_error;
    DocumentPtr doc = ContentStore::safe_name(file) ? store_.document(file, doc_error) : nullptr;
    if (!doc) {
        where("missing prefab '" + std::string(name) + "' (" + file + ": " + (doc_error.empty() ? "not a content path" : doc_error) + ")");
        return nullptr;
    }
    auto entry = std::make_shared<PrefabSpec>();
    entry->docs.push_back(doc);
    stack.emplace_back(name);
    std::size_t before = errors.size();
    SpecExpander ex(*this, errors, entry->docs, stack);
    bool ok = ex.object(doc->value, doc.get(), "", 0, entry->root);
    entry->objects = ex.objects();
    stack.pop_back();
    if (!ok || errors.size() != before) return nullptr;
    prefabs_.emplace(std::string(name), entry);
    return entry;
}

ScenePlanPtr SceneCompiler::scene(std::string_view name, ContentErrors& errors) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
    if (!ContentStore::safe_name(name) || name.find('/') != std::string_view::npos) {
        errors.push_back({"", "", "", "", "'" + std::string(name) + "' is not a scene name"});
        return nullptr;
    }
    auto plan = compile_file(scene_file_name(name), errors);
    if (!plan) return nullptr;
    plan->name = std::string(name);
    scenes_.emplace(std::string(name), plan);
    return plan;
}

namespace {

std::shared_ptr<ScenePlan> plan_roots(Registry& reg, AssetDatabase& assets, const std::vector<ObjectSpec>& roots,
                        std::vector<DocumentPtr> docs, const std::string& file, ContentErrors& errors,
                        bool check_refs) {
    reg.resolve_targets();
    std::size_t before = errors.size();
    Planner planner(reg, assets, errors, check_refs);
    for (auto& r : roots) planner.add_root(r);
    planner.resolve();
    if (errors.size() != before) return nullptr;
    auto plan = std::make_shared<ScenePlan>(std::move(planner.plan()));
    plan->name = file;
    plan->file = file;
    plan->documents = std::move(docs);
    return plan;
}

}  // namespace

ScenePlanPtr SceneCompiler::scene_file(std::string_view file, ContentErrors& errors) { return compile_file(file, errors); }

std::shared_ptr<ScenePlan> SceneCompiler::compile_file(std::string_view file, ContentErrors& errors) {
    std::string doc_error;
    DocumentPtr doc = store_.document(file, doc_error);
    if (!doc) {
        errors.push_back({std::string(file), "", "", "", doc_error});
        return nullptr;
    }
    const json& j = doc->value;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        errors.push_back({doc->name, "", "", "", "a scene file is an object with an \"objects\" array"});
        return nullptr;
    }
    std::size_t before = errors.size();
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && !is_comment_key(it.key()))
            errors.push_back({doc->name, "", "", "", "unknown key '" + it.key() + "'"});
    std::vector<DocumentPtr> docs{doc};
    std::vector<std::string> stack;
    SpecExpander ex(*this, errors, docs, stack);
    std::vector<ObjectSpec> roots;
    for (auto& oj : j["objects"]) {
        ObjectSpec spec;
        if (ex.object(oj, doc.get(), "", 0, spec)) roots.push_back(std::move(spec));
    }
    for (ObjectSpec& r : roots) ex.expand(r, "", 0);
    if (errors.size() != before) return nullptr;
    return plan_roots(registry_, assets_, roots, std::move(docs), doc->name, errors, true);
}

ScenePlanPtr SceneCompiler::prefab(std::string_view name, ContentErrors& errors) {
    std::vector<std::string> stack;
    auto pre = prefab_spec(name, stack, errors, prefab_file_name(name), "");
    if (!pre) return nullptr;
    std::vector<DocumentPtr> docs = pre->docs;
    ObjectSpec root = pre->root;
    std::size_t before = errors.size();
    SpecExpander(*this, errors, docs, stack).expand(root, "", 0);
    if (errors.size() != before) return nullptr;
    return plan_roots(registry_, assets_, {root}, std::move(docs), prefab_file_name(name), errors, false);
}

}  // namespace zd
