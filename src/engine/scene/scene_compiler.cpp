// The scene compiler's first stage and its caches: a scene or prefab file
// read into the object tree of scene_spec.h, prefabs expanded (cycles, depth
// and size bounded), instance fields and overrides applied, then what
// components expand into written in. The plan is made by scene_planner.cpp.
#include "engine/scene/scene_compiler.h"

#include <algorithm>

#include "engine/scene/expansion.h"
#include "engine/scene/json_values.h"
#include "engine/scene/scene_spec.h"

namespace zd {

using nlohmann::json;

// Turns JSON objects into ObjectSpec trees. object reads one object, placing a prefab where asked,
// and hands its keys to patch, which calls object again for children and itself for overrides.
// expand is a separate later step, run by the caller on finished trees. Specs hold pointers into
// the JSON rather than copies, so the documents collected in docs_ must live as long as the specs
// are read.
class SpecExpander {
  public:
    SpecExpander(SceneCompiler& c, ContentErrors& errors, std::vector<DocumentPtr>& docs,
                 std::vector<std::string>& stack)
        : c_(c), errors_(errors), docs_(docs), stack_(stack) {}

    // Returns false when the object cannot be used, and the caller then drops it. Problems go into
    // errors_, whose growth is what makes the compile fail in the end.
    bool object(const json& j, const Document* doc, const std::string& parent_path, int depth,
                ObjectSpec& out) {
        if (!j.is_object()) {
            add_error(errors_, doc, parent_path, "", "",
                      std::string("an object must be a JSON object, got ") + j.type_name(), &j);
            return false;
        }
        if (depth > kMaxDepth) {
            add_error(errors_, doc, parent_path, "", "",
                      "objects are nested more than 64 levels deep", &j);
            return false;
        }
        auto name_it = j.find("name");
        bool has_name = name_it != j.end() && name_it->is_string();
        auto prefab_it = j.find("prefab");
        if (prefab_it != j.end()) {
            // Until the prefab is loaded an unnamed instance goes by the prefab's name in
            // brackets: a "fence" under /Yard is reported as /Yard/(fence).
            std::string path =
                parent_path + "/" +
                (has_name
                     ? name_it->get<std::string>()
                     : "(" + (prefab_it->is_string() ? prefab_it->get<std::string>() : "?") + ")");
            if (!prefab_it->is_string()) {
                add_error(errors_, doc, path, "", "", "\"prefab\" must be a prefab name",
                          &*prefab_it);
                return false;
            }
            auto pre = c_.prefab_spec(prefab_it->get_ref<const std::string&>(), stack_, errors_,
                                      doc ? doc->name : "", path);
            // The prefab's whole size is charged on each placement, not just once: a prefab of 40
            // objects placed three times adds 120.
            if (!pre || !count(pre->objects, doc, path)) return false;
            // A copy, because the cached spec is shared by the other placements and patch is about
            // to change this one.
            out = pre->root;
            // The object itself now belongs to the file that places it, while fields copied from
            // the prefab keep the document they were written in.
            out.doc = doc;
            out.at = &j;
            // The copied fields still point into the JSON of the prefab and of prefabs nested in
            // it, so those documents are kept as well.
            docs_.insert(docs_.end(), pre->docs.begin(), pre->docs.end());
            // The instance has taken the prefab root's name, so later messages can use it instead
            // of the bracketed form.
            if (!has_name) path = parent_path + "/" + out.name;
            return patch(j, doc, path, depth, out, true);
        }
        std::string path =
            parent_path + "/" + (has_name ? name_it->get<std::string>() : std::string("?"));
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
        // The size is read again on each turn, so components appended by an expansion are visited
        // and may expand in turn.
        for (std::size_t ci = 0; ci < o.components.size(); ++ci) {
            const ClassInfo* cls = c_.registry_.find(o.components[ci].cls);
            const Expansion* expansion = cls ? find_expansion(cls->name) : nullptr;
            // A class that is unknown, has no expansion or cannot be made is passed over without
            // an error here.
            if (!expansion || !cls->make) continue;
            const ComponentSpec cs = o.components[ci];  // the patch may add components
            // A scratch component, outside any world, that gives the expansion typed fields to
            // read: the class defaults with the spec's plain values written over them.
            std::unique_ptr<Component> copy = cls->make();
            // Fields that do not read keep their defaults here: the planner
            // reports them with everything else.
            for (const FieldSpec& fs : cs.fields) {
                const FieldInfo* f = cls->field(fs.name);
                // References, assets and bindings are not plain kinds, so the expansion sees those
                // at their defaults.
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
            // The expansion writes its result as JSON keys, the same form an instance in a file
            // has, so that patch can apply it unchanged. The document borrows the component's file
            // name for messages.
            auto keys = std::make_shared<Document>();
            keys->name = cs.doc ? cs.doc->name : std::string();
            keys->value = json::object();
            ExpansionError error;
            (*expansion)(*copy, keys->value, error);
            if (!error.message.empty()) {
                // At the field as the instance wrote it, where it names one.
                const Document* doc = cs.doc;
                const json* at = cs.at;
                // The field list holds one entry per name after merging, and that entry remembers
                // its own file, so an error may point into the prefab or into the scene, whichever
                // wrote the value last.
                for (const FieldSpec& fs : cs.fields)
                    if (fs.name == error.field) doc = fs.doc, at = fs.value;
                add_error(errors_, doc, path, cs.cls, error.field, error.message, at);
                continue;
            }
            // patch stores pointers into keys->value, so the document has to join the kept ones
            // before this scope ends.
            docs_.push_back(keys);
            // What it wrote has no lines of its own: a fault in it is one
            // fault of the component, reported once at the component.
            const std::size_t before = errors_.size();
            // Merging lets the expansion update a component the object already has; an "overrides"
            // key in its output would be reported as unknown.
            patch(keys->value, keys.get(), path, depth, o, true, false);
            if (errors_.size() > before) {
                // Keeps the first of the new errors and drops the others. With 2 errors before and
                // 5 after, 3 remain.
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
        // Comes after the object's own components, so children that an expansion has just added
        // are expanded too.
        for (ObjectSpec& child : o.children) expand(child, path, depth + 1);
    }

    // Applies the keys of j to out. For prefab instances and overrides
    // (merge), a component whose class out already has updates that one.
    bool patch(const json& j, const Document* doc, const std::string& path, int depth,
               ObjectSpec& out, bool merge, bool allow_overrides = true) {
        std::size_t before = errors_.size();
        const json* overrides = nullptr;
        std::string err;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            // "prefab" has already been dealt with by object before it called here.
            if (key == "prefab" || is_comment_key(key)) continue;
            if (key == "name") {
                if (v.is_string())
                    out.name = v.get<std::string>();
                else
                    add_error(errors_, doc, path, "", "", "\"name\" must be a string", &v);
            } else if (key == "tag") {
                if (v.is_string())
                    out.tag = v.get<std::string>();
                else
                    add_error(errors_, doc, path, "", "", "\"tag\" must be a string", &v);
            } else if (key == "active") {
                if (v.is_boolean())
                    out.active = v.get<bool>();
                else
                    add_error(errors_, doc, path, "", "", "\"active\" must be true or false", &v);
            } else if (key == "position") {
                if (!read_vec(v, &out.position.x, 3, err))
                    add_error(errors_, doc, path, "", "position", err, &v);
            } else if (key == "rotation") {
                if (!read_rotation(v, out.rotation, err))
                    add_error(errors_, doc, path, "", "rotation", err, &v);
            } else if (key == "scale") {
                if (!read_scale(v, out.scale, err))
                    add_error(errors_, doc, path, "", "scale", err, &v);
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
                    // The child is built apart and moved in only when it succeeded, so a half-read
                    // one does not end up in the tree.
                    if (object(chj, doc, path, depth + 1, child))
                        out.children.push_back(std::move(child));
                }
            } else if (key == "overrides" && allow_overrides) {
                // Put off until the loop is done, so that overrides can also reach children this
                // same object adds. Inside an override the key is not allowed and falls through to
                // the unknown-key error.
                overrides = &v;
            } else {
                add_error(errors_, doc, path, "", "", "unknown key '" + key + "'", &v);
            }
        }
        if (overrides) {
            if (!merge)
                add_error(errors_, doc, path, "", "", "\"overrides\" is only for prefab instances",
                          overrides);
            else if (!overrides->is_object())
                add_error(errors_, doc, path, "", "", "\"overrides\" must be an object", overrides);
            else
                for (auto it = overrides->begin(); it != overrides->end(); ++it) {
                    // Names are looked up in the tree as patched so far, so an earlier override
                    // that renames an object changes the path a later one needs.
                    ObjectSpec* target = descendant(out, it.key());
                    if (!target) {
                        add_error(errors_, doc, path, "", "",
                                  "override target '" + it.key() + "' is not in the prefab",
                                  &it.value());
                        continue;
                    }
                    if (!it.value().is_object()) {
                        add_error(errors_, doc, path + "/" + it.key(), "", "",
                                  "an override must be a JSON object", &it.value());
                        continue;
                    }
                    // Merging changes the target's components by class instead of adding second
                    // ones, and the last argument keeps overrides from nesting.
                    patch(it.value(), doc, path + "/" + it.key(), depth + 1, *target, true, false);
                }
        }
        return errors_.size() == before;
    }

  private:
    // Adds n to this expander's total and tells whether it is still within the limit. Going over
    // is reported once; since the total never shrinks, later calls fail quietly. prefab_spec uses
    // an expander of its own, starting at zero, and its total is charged here when the prefab is
    // placed.
    bool count(std::size_t n, const Document* doc, const std::string& path) {
        objects_ += n;
        if (objects_ <= kMaxObjects) return true;
        if (!over_budget_)
            add_error(errors_, doc, path, "", "",
                      "more than 250000 objects: prefabs placing each other too often?");
        over_budget_ = true;
        return false;
    }

    // Follows a path of child names down from root, or gives null when a step is missing.
    // "Gate/Hinge" takes "Gate" up to the slash at 4, goes on from 5 with "Hinge", finds no
    // further slash and stops there.
    static ObjectSpec* descendant(ObjectSpec& root, const std::string& rel) {
        ObjectSpec* cur = &root;
        std::size_t start = 0;
        while (cur && start <= rel.size()) {
            std::size_t slash = rel.find('/', start);
            std::string seg =
                rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // Empty and "." steps stay where they are, so "./Gate" and "Gate/" both lead to
            // "Gate".
            if (seg.empty() || seg == ".") {
            } else {
                ObjectSpec* next = nullptr;
                for (auto& ch : cur->children)
                    if (ch.name == seg) {
                        // Among siblings with the same name, the first one is taken.
                        next = &ch;
                        break;
                    }
                cur = next;
            }
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        // The root itself can be named just by "."; other paths that end up there, such as an
        // empty one or "/", count as not found.
        return cur == &root && rel != "." ? nullptr : cur;
    }

    // Reads one component entry and either merges it into the first component of the same class or
    // appends it. Bad keys inside it are reported, but the rest is still applied.
    void component(const json& cj, const Document* doc, const std::string& path, ObjectSpec& out,
                   bool merge) {
        if (!cj.is_object()) {
            add_error(errors_, doc, path, "", "",
                      std::string("a component must be a JSON object, got ") + cj.type_name(), &cj);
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
        // Errors about the component as a whole point at its class name, not at its opening brace.
        cs.at = &*cls_it;
        // Tells a written "enabled" from the default, so that an instance which leaves it out does
        // not undo the prefab's setting.
        bool has_enabled = false;
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            const std::string& key = it.key();
            if (key == "class" || is_comment_key(key)) continue;
            if (key == "enabled") {
                if (it.value().is_boolean()) {
                    cs.enabled = it.value().get<bool>();
                    has_enabled = true;
                } else {
                    add_error(errors_, doc, path, cs.cls, "", "\"enabled\" must be true or false",
                              &it.value());
                }
            } else if (key == "fields") {
                if (!it.value().is_object()) {
                    add_error(errors_, doc, path, cs.cls, "",
                              "\"fields\" must be an object of field names", &it.value());
                    continue;
                }
                // Values are kept as unread JSON with their document; whether they fit the field's
                // type is not checked here.
                for (auto f = it.value().begin(); f != it.value().end(); ++f)
                    cs.fields.push_back({f.key(), &f.value(), doc});
            } else {
                add_error(errors_, doc, path, cs.cls, "",
                          "unknown key '" + key + "' (fields go under \"fields\")", &it.value());
            }
        }
        // Without merge, two entries of one class stay two components. With it, the second goes
        // into the first.
        if (merge)
            for (auto& existing : out.components)
                if (existing.cls == cs.cls) {
                    if (has_enabled) existing.enabled = cs.enabled;
                    for (auto& f : cs.fields) {
                        auto same =
                            std::find_if(existing.fields.begin(), existing.fields.end(),
                                         [&](const FieldSpec& e) { return e.name == f.name; });
                        // The whole value is replaced, along with its document: an instance that
                        // writes an array of 2 over a prefab's array of 5 ends up with 2 elements.
                        if (same != existing.fields.end())
                            *same = f;
                        else
                            existing.fields.push_back(f);
                    }
                    return;
                }
        out.components.push_back(std::move(cs));
    }

    SceneCompiler& c_;
    ContentErrors& errors_;
    // Owned by the caller: the list of the prefab being cached, or the one handed on to
    // plan_roots.
    std::vector<DocumentPtr>& docs_;
    // The prefabs now being read, outermost first, shared with nested prefab_spec calls so that
    // they can detect cycles.
    std::vector<std::string>& stack_;
    std::size_t objects_ = 0;
    bool over_budget_ = false;
};

SceneCompiler::SceneCompiler(ContentStore& store, AssetDatabase& assets, Registry& registry)
    : store_(store), assets_(assets), registry_(registry) {}

SceneCompiler::~SceneCompiler() = default;

// Plans and prefab specs are held by shared pointers, so those already handed out stay valid; the
// next request compiles again.
void SceneCompiler::clear_cache() {
    scenes_.clear();
    prefabs_.clear();
}

// Gives the prefab's spec with nested prefabs placed but components not yet expanded, since an
// instance may still change the fields an expansion depends on. On failure it returns null with
// the reason in errors; where_file and where_path say who asked for it.
std::shared_ptr<const PrefabSpec> SceneCompiler::prefab_spec(std::string_view name,
                                                             std::vector<std::string>& stack,
                                                             ContentErrors& errors,
                                                             const std::string& where_file,
                                                             const std::string& where_path) {
    // Looking here before the cycle test hides no cycle: a prefab is cached only when finished,
    // and names on the stack are not.
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
    auto where = [&](std::string msg) {
        errors.push_back({where_file, where_path, "", "", std::move(msg)});
    };
    // If a places b and b places a, the stack holds a and b when a is asked for again, and the
    // message reads "a -> b -> a".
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
    // The store is not asked for a name that fails the check; doc_error then stays empty, which
    // picks the "not a content path" wording below.
    DocumentPtr doc = ContentStore::safe_name(file) ? store_.document(file, doc_error) : nullptr;
    if (!doc) {
        where("missing prefab '" + std::string(name) + "' (" + file + ": " +
              (doc_error.empty() ? "not a content path" : doc_error) + ")");
        return nullptr;
    }
    auto entry = std::make_shared<PrefabSpec>();
    entry->docs.push_back(doc);
    // Must be on the stack while the contents are read and off it again afterwards, or a second
    // placement beside this one would look like a cycle.
    stack.emplace_back(name);
    // errors may already hold entries from elsewhere in the scene, so success is judged by growth,
    // not by emptiness.
    std::size_t before = errors.size();
    SpecExpander ex(*this, errors, entry->docs, stack);
    bool ok = ex.object(doc->value, doc.get(), "", 0, entry->root);
    entry->objects = ex.objects();
    stack.pop_back();
    // A failed prefab is not cached: a cache hit returns without adding errors, so the failure
    // would go unreported.
    if (!ok || errors.size() != before) return nullptr;
    prefabs_.emplace(std::string(name), entry);
    return entry;
}

ScenePlanPtr SceneCompiler::scene(std::string_view name, ContentErrors& errors) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
    // Scene names must also be free of slashes, unlike the names prefab_spec takes.
    if (!ContentStore::safe_name(name) || name.find('/') != std::string_view::npos) {
        errors.push_back({"", "", "", "", "'" + std::string(name) + "' is not a scene name"});
        return nullptr;
    }
    // Comes back as a plan that can still be changed, so the name is set before it is cached and
    // shared as a ScenePlanPtr.
    auto plan = compile_file(scene_file_name(name), errors);
    if (!plan) return nullptr;
    plan->name = std::string(name);
    scenes_.emplace(std::string(name), plan);
    return plan;
}

// Bypasses the scene cache both ways, so each call compiles the file again; the prefabs it places
// still go through their cache.
ScenePlanPtr SceneCompiler::scene_file(std::string_view file, ContentErrors& errors) {
    return compile_file(file, errors);
}

std::shared_ptr<ScenePlan> SceneCompiler::compile_file(std::string_view file,
                                                       ContentErrors& errors) {
    std::string doc_error;
    DocumentPtr doc = store_.document(file, doc_error);
    if (!doc) {
        errors.push_back({std::string(file), "", "", "", doc_error});
        return nullptr;
    }
    const json& j = doc->value;
    // The order of the tests matters: indexing a const JSON object needs the key to exist.
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        errors.push_back(
            {doc->name, "", "", "", "a scene file is an object with an \"objects\" array"});
        return nullptr;
    }
    std::size_t before = errors.size();
    // Unknown keys make the compile fail at the end, but the objects are still read first so that
    // their errors show up in the same run.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && !is_comment_key(it.key()))
            errors.push_back({doc->name, "", "", "", "unknown key '" + it.key() + "'"});
    std::vector<DocumentPtr> docs{doc};
    std::vector<std::string> stack;
    // One expander serves all the roots, so the object limit holds for the scene as a whole.
    SpecExpander ex(*this, errors, docs, stack);
    std::vector<ObjectSpec> roots;
    for (auto& oj : j["objects"]) {
        ObjectSpec spec;
        if (ex.object(oj, doc.get(), "", 0, spec)) roots.push_back(std::move(spec));
    }
    // Starts after all roots are read and patched. It also runs when errors were found, adding
    // those of the expansions to the same report.
    for (ObjectSpec& r : roots) ex.expand(r, "", 0);
    // The planner gets a tree only when nothing has been reported, so it need not cope with
    // dropped objects.
    if (errors.size() != before) return nullptr;
    return plan_roots(registry_, assets_, roots, std::move(docs), doc->name, errors, true);
}

// Makes a plan of a single prefab as its own root. The plan itself is not cached, only the spec
// behind it.
ScenePlanPtr SceneCompiler::prefab(std::string_view name, ContentErrors& errors) {
    std::vector<std::string> stack;
    auto pre = prefab_spec(name, stack, errors, prefab_file_name(name), "");
    if (!pre) return nullptr;
    // The document list and the root are copied because expand adds to both, and the cached spec
    // must stay unexpanded for later placements.
    std::vector<DocumentPtr> docs = pre->docs;
    ObjectSpec root = pre->root;
    std::size_t before = errors.size();
    SpecExpander(*this, errors, docs, stack).expand(root, "", 0);
    if (errors.size() != before) return nullptr;
    return plan_roots(registry_, assets_, {root}, std::move(docs), prefab_file_name(name), errors,
                      false);
}

}  // namespace zd
