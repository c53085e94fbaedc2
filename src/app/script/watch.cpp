/*
 * Splits each --watch spec into an object path and either a class field or the position, then
 * samples them against the running world. Every sample looks the object and component up again by
 * name, so nothing points into the world between calls. The registered field kind decides how raw
 * memory becomes JSON, and a value is emitted only when it differs from the last one kept in its
 * watch.
 */
#include "app/script/watch.h"

#include <iostream>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace zd::app {

// Watches are appended as they parse, so when a later spec is bad the earlier ones are already in
// list_.
bool Watches::parse(const std::vector<std::string>& specs, std::string& error) {
    for (const std::string& s : specs) {
        const auto hash = s.find('#');
        Watch w;
        // An empty spec has no '#', so the first test catches it before s[0] is read.
        if (hash == std::string::npos || hash == 0 || s[0] != '/') {
            error = "--watch " + s + ": expected /PATH#Class.field or /PATH#position";
            return false;
        }
        // "/Train#Engine.speed" gives path "/Train", cls "Engine" and field "speed". Both splits
        // take the first separator, so "A.b.c" would become class "A" and field "b.c".
        w.path = s.substr(0, hash);
        const std::string what = s.substr(hash + 1);
        if (what != "position") {
            const auto dot = what.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == what.size()) {
                error = "--watch " + s + ": expected /PATH#Class.field or /PATH#position";
                return false;
            }
            w.cls = what.substr(0, dot);
            w.field = what.substr(dot + 1);
        }
        list_.push_back(std::move(w));
    }
    return true;
}

namespace {

// Reads n floats in a row from v, so the caller passes the address of a vector's first component
// and its exact size.
nlohmann::json vec(const float* v, int n) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

// The value of a scalar field as JSON; nullopt for kinds a watch does not read.
std::optional<nlohmann::json> read(const FieldInfo& f, Component& c) {
    if (f.is_array) return std::nullopt;
    // The pointer is untyped: f.kind alone picks the cast, so each case must name the type the
    // field is stored as.
    void* m = f.access->member(c);
    switch (f.kind) {
        case FieldKind::Bool:
            return nlohmann::json(*static_cast<bool*>(m));
        case FieldKind::Int:
            return nlohmann::json(*static_cast<std::int32_t*>(m));
        case FieldKind::Float:
            return nlohmann::json(*static_cast<float*>(m));
        case FieldKind::String:
            return nlohmann::json(*static_cast<std::string*>(m));
        case FieldKind::Vec2:
            return vec(&static_cast<vec2*>(m)->x, 2);
        case FieldKind::Vec3:
            return vec(&static_cast<vec3*>(m)->x, 3);
        case FieldKind::Vec4:
            return vec(&static_cast<vec4*>(m)->x, 4);
        default:
            return std::nullopt;
    }
}

}  // namespace

void Watches::sample(World& world) {
    Trace& trace = world.trace();
    // Returning before any lookup leaves last untouched, so a value not yet emitted is still new
    // once the trace is enabled.
    if (!trace.enabled()) return;
    for (Watch& w : list_) {
        Object* o = world.find(w.path);
        // last survives the absence, so an object that returns with the same value causes no
        // event.
        if (!o) continue;
        std::optional<nlohmann::json> value;
        std::string problem;
        if (w.cls.empty()) {
            const vec3 p = o->position();
            value = vec(&p.x, 3);
        } else {
            Component* comp = nullptr;
            for (auto& c : o->components())
                if (c->class_info() && c->class_info()->is_a(w.cls)) {
                    comp = c.get();
                    break;
                }
            // f is null without a component too, which is why comp is tested first below.
            const FieldInfo* f = comp ? comp->class_info()->field(w.field) : nullptr;
            if (!comp)
                problem = "the object has no " + w.cls;
            else if (!f)
                problem = w.cls + " has no field " + w.field;
            else if (!(value = read(*f, *comp)))
                problem = w.cls + "." + w.field + " is not a single value";
        }
        if (!problem.empty()) {
            // reported is never cleared, so a watch prints one message even if its problem changes
            // later.
            if (!w.reported)
                std::cerr << "zooday: --watch " << w.path << "#" << w.cls << "." << w.field << ": "
                          << problem << "\n";
            w.reported = true;
            continue;
        }
        if (w.last && *w.last == *value) continue;
        w.last = value;
        trace.emit("watch",
                   {{"path", w.path},
                    {"field", w.cls.empty() ? std::string("position") : w.cls + "." + w.field},
                    {"value", *value}});
    }
}

}  // namespace zd::app
