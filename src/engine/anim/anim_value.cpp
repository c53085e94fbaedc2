/*
 * Turns JSON animation tracks into typed targets and keys, mixes key values, and moves them to and
 * from live objects. parse_target runs first, because parse_curve reads each key by the type,
 * width and asset kind it settled. At run time a TargetBinding finds the object, component and
 * field for a target, caches them, and reads or writes through that cache. An AnimValue carries a
 * type that says which of its members counts: n, b, i or asset. The parsers report bad input by
 * returning false with a message in error.
 */
#include "engine/anim/anim_value.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/trace/log.h"

namespace zd {

namespace {

// Components with no registered "enabled" field still have the engine's own flag.
constexpr std::string_view kEnabledFlag = "enabled";

// Gives 0 to 15 for a digit of either case ('c' and 'C' are both 12), and -1 for any other
// character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Position and colour letters share the same four slots, whatever the field is. The caller must
// check the result against the width of its own target.
int sub_index(std::string_view s) {
    if (s == "x" || s == "r") return 0;
    if (s == "y" || s == "g") return 1;
    if (s == "z" || s == "b") return 2;
    if (s == "w" || s == "a") return 3;
    return -1;
}

// How a registered field kind is animated: its value type and components.
bool field_shape(const FieldInfo& f, ValueType& type, int& dims, bool& colour) {
    colour = false;
    switch (f.kind) {
        case FieldKind::Float:
            type = ValueType::Number, dims = 1;
            return true;
        case FieldKind::Vec2:
            type = ValueType::Number, dims = 2;
            return true;
        case FieldKind::Vec3:
            type = ValueType::Number, dims = 3;
            return true;
        case FieldKind::Vec4:
            type = ValueType::Number, dims = 4;
            return true;
        case FieldKind::Colour:
            type = ValueType::Number, dims = 4, colour = true;
            return true;
        case FieldKind::Bool:
            // Zero dims means there are no parts to address, so parse_target turns down a suffix
            // such as ".x" on these kinds.
            type = ValueType::Bool, dims = 0;
            return true;
        case FieldKind::Int:
        // Enums are keyed by their whole-number value, not by name.
        case FieldKind::Enum:
            type = ValueType::Int, dims = 0;
            return true;
        case FieldKind::Asset:
            type = ValueType::Asset, dims = 0;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Numbers mix linearly: 2 and 6 at w = 0.25 give 2 + 4 * 0.25 = 3. Types that have no halfway
// value switch from a to b at w = 0.5, as does a pair of different types. Weights outside 0 to 1
// act as the nearer end.
AnimValue blend(const AnimValue& a, const AnimValue& b, float w) {
    // The ends return the input itself, so a full weight gives exactly b with no rounding.
    if (w >= 1) return b;
    if (w <= 0) return a;
    if (a.type == ValueType::Number && b.type == ValueType::Number) {
        AnimValue out = b;
        out.n = a.n + (b.n - a.n) * w;
        return out;
    }
    return w >= 0.5f ? b : a;
}

// Looks only at the first dims numbers, since the slots after them mean nothing for a narrower
// target. The comparison is exact, with no tolerance, and values of different types are never
// equal.
bool same_value(const AnimValue& a, const AnimValue& b, int dims) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case ValueType::Number:
            for (int k = 0; k < dims; ++k)
                if (a.n[k] != b.n[k]) return false;
            return true;
        case ValueType::Bool:
            return a.b == b.b;
        case ValueType::Int:
            return a.i == b.i;
        case ValueType::Asset:
            return a.asset == b.asset;
    }
    return false;
}

AnimValue Curve::sample(float t) const {
    AnimValue v;
    sample_into(t, v);
    return v;
}

// Builds one string per distinct target, with the kind as its number. The y of a position on "Arm"
// ends in ".1", while the whole position has no such ending, so the two count as different
// targets.
std::string AnimTarget::key() const {
    std::string k =
        path + "|" + std::to_string(static_cast<int>(kind)) + "|" + component + "|" + field;
    if (sub >= 0) k += "." + std::to_string(sub);
    return k;
}

// Fills out from a number, a list or a colour string. Since out is reset first and may be partly
// filled on failure, use it only when the result is true.
bool parse_numbers(const nlohmann::json& j, int dims, bool colour, vec4& out, std::string& error) {
    // Colours start at 1 in every slot so that a missing alpha means opaque.
    out = colour ? vec4(1) : vec4(0);
    if (dims == 1) {
        // A width of one takes a bare number, not a list of one; this also covers a single channel
        // of a colour.
        if (!j.is_number()) {
            error = "expects a number, got " + j.dump();
            return false;
        }
        out[0] = j.get<float>();
        return true;
    }
    if (colour && j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Seven or nine characters leave six or eight digits after the '#', so the pairs below
        // never run past the end.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            bool ok = true;
            for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    out[static_cast<int>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) return true;
        }
        error = "expects a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"";
        return false;
    }
    // The length must match exactly, except that a colour may leave out alpha.
    bool size_ok =
        j.is_array() && (j.size() == static_cast<std::size_t>(dims) || (colour && j.size() == 3));
    if (size_ok)
        for (auto& e : j)
            if (!e.is_number()) size_ok = false;
    if (!size_ok) {
        error = colour ? "expects a colour [r, g, b], [r, g, b, a] or \"#rrggbb\", got " + j.dump()
                       : "expects " + std::to_string(dims) + " numbers, got " + j.dump();
        return false;
    }
    // Runs to the list's own length, not to dims, so a three-part colour keeps the alpha of 1 set
    // at the top.
    for (std::size_t k = 0; k < j.size(); ++k) out[static_cast<int>(k)] = j[k].get<float>();
    return true;
}

// Accepts two forms: a built-in "property" of the object, or a "component" with a "field". If both
// are present, "property" wins and the others are not looked at. The field form checks the
// registry, so component classes must be registered before tracks are parsed.
bool parse_target(const nlohmann::json& j, AnimTarget& out, std::string& error) {
    if (!j.is_object()) {
        error = "a track must be an object";
        return false;
    }
    // Clears what an earlier parse left, so a reused target does not keep its old sub or asset
    // kind.
    out = {};
    if (j.contains("path")) {
        if (!j["path"].is_string()) {
            error = "\"path\" must be a string";
            return false;
        }
        out.path = j["path"].get<std::string>();
    }
    // Cuts at the first dot: "position.x" gives "position" and "x". Without a dot the whole name
    // is the base and the suffix is empty; "a.b.c" leaves "b.c", which sub_index does not know.
    auto split = [](const std::string& name, std::string& base) {
        std::size_t dot = name.find('.');
        base = name.substr(0, dot);
        return dot == std::string::npos ? std::string() : name.substr(dot + 1);
    };
    if (j.contains("property")) {
        if (!j["property"].is_string()) {
            error = "\"property\" must be a string";
            return false;
        }
        // base is declared before sub because split writes into it while sub is being initialised.
        std::string base, sub = split(j["property"].get<std::string>(), base);
        if (base == "position")
            out.kind = AnimTarget::Kind::Position;
        else if (base == "rotation")
            out.kind = AnimTarget::Kind::Rotation;
        else if (base == "scale")
            out.kind = AnimTarget::Kind::Scale;
        else if (base == "active")
            out.kind = AnimTarget::Kind::Active;
        else {
            error = "unknown property \"" + base + "\" (position, rotation, scale or active)";
            return false;
        }
        if (out.kind == AnimTarget::Kind::Active) {
            out.type = ValueType::Bool, out.dims = 0;
            if (!sub.empty()) {
                error = "\"active\" has no components";
                return false;
            }
            return true;
        }
        out.type = ValueType::Number, out.dims = 3;
        if (!sub.empty()) {
            out.sub = sub_index(sub);
            // sub_index also knows a fourth slot ("w" or "a"), which these three-part values lack.
            if (out.sub < 0 || out.sub > 2) {
                error = "unknown component \"" + sub + "\" of " + base + " (x, y or z)";
                return false;
            }
            // One part is keyed by one number, so the keys for "position.x" look like [0, 5], not
            // [0, [5, 0, 0]].
            out.dims = 1;
        }
        return true;
    }
    if (!j.contains("component") || !j["component"].is_string() || !j.contains("field") ||
        !j["field"].is_string()) {
        error = "a track needs a \"property\", or a \"component\" and a \"field\"";
        return false;
    }
    out.kind = AnimTarget::Kind::Field;
    out.component = j["component"].get<std::string>();
    // The part before the dot goes straight into out.field and the suffix comes back.
    std::string sub = split(j["field"].get<std::string>(), out.field);
    const ClassInfo* info = Registry::global().find(out.component);
    if (!info) {
        error = "unknown component class \"" + out.component + "\"";
        return false;
    }
    const FieldInfo* f = info->field(out.field);
    if (!f) {
        // Reached only when the class registers no field of this name. "enabled" is then taken as
        // the engine's flag, which TargetBinding recognises later by its missing field.
        if (out.field == kEnabledFlag && sub.empty()) {
            out.type = ValueType::Bool, out.dims = 0;
            return true;
        }
        error = out.component + " has no field \"" + out.field + "\"";
        return false;
    }
    bool colour = false;
    // Lists are refused whatever they hold, which is why the binding can use element 0 for every
    // field it touches.
    if (f->is_array || !field_shape(*f, out.type, out.dims, colour)) {
        error = out.component + "." + out.field + " is a " +
                (f->is_array ? "list" : field_kind_name(f->kind)) + ", which cannot be animated";
        return false;
    }
    // parse_curve passes this to the loader to say which kind of asset a key must be.
    if (f->kind == FieldKind::Asset) out.asset_kind = f->target;
    if (!sub.empty()) {
        // Types other than numbers get -1, so any suffix on them fails. On a two-part vector "z"
        // gives 2, which is not below dims and fails as well.
        out.sub = out.type == ValueType::Number ? sub_index(sub) : -1;
        if (out.sub < 0 || out.sub >= out.dims) {
            error = "unknown component \"" + sub + "\" of " + out.component + "." + out.field;
            return false;
        }
        out.dims = 1;
    }
    return true;
}

// The target must come from a successful parse_target. Parsing stops at the first bad key, and the
// keys read before it stay in out, so drop the curve when this returns false.
bool parse_curve(const nlohmann::json& keys, const AnimTarget& target, const AssetLoader& load,
                 Curve& out, std::string& error) {
    out.keys.clear();
    if (!keys.is_array() || keys.empty()) {
        error = "\"keys\" must be a non-empty list of [time, value]";
        return false;
    }
    bool colour = false;
    // A plain four-part vector and a colour look alike in the target, so the registry is asked
    // again. Only a whole colour accepts the "#rrggbb" form; a single channel has dims 1 and takes
    // a number.
    if (target.kind == AnimTarget::Kind::Field && target.sub < 0 && target.dims == 4) {
        const ClassInfo* info = Registry::global().find(target.component);
        const FieldInfo* f = info ? info->field(target.field) : nullptr;
        colour = f && f->kind == FieldKind::Colour;
    }
    for (auto& k : keys) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
            error = "a key must be [time, value], got " + k.dump();
            return false;
        }
        Key key;
        key.t = k[0].get<float>();
        // Times may repeat but not go back: 0, 1, 1, 2 passes and 0, 2, 1 fails. Equal times keep
        // their order in the list.
        if (!std::isfinite(key.t) || (!out.keys.empty() && key.t < out.keys.back().t)) {
            error = "key times must be finite and in order, got " + k[0].dump();
            return false;
        }
        const auto& v = k[1];
        key.v.type = target.type;
        std::string e;
        switch (target.type) {
            case ValueType::Number:
                if (!parse_numbers(v, target.dims, colour, key.v.n, e)) {
                    error = "key at " + k[0].dump() + ": " + e;
                    return false;
                }
                break;
            case ValueType::Bool:
                if (!v.is_boolean()) {
                    error = "key at " + k[0].dump() + ": expects true or false, got " + v.dump();
                    return false;
                }
                key.v.b = v.get<bool>();
                break;
            case ValueType::Int:
                // 2.0 is refused here, because JSON stores it as a floating-point number.
                if (!v.is_number_integer()) {
                    error = "key at " + k[0].dump() + ": expects a whole number, got " + v.dump();
                    return false;
                }
                key.v.i = v.get<int>();
                break;
            case ValueType::Asset:
                // A null key is valid and leaves the asset empty; it needs no loader.
                if (!v.is_null()) {
                    if (!load) {
                        error = "key at " + k[0].dump() +
                                ": asset keys need an asset database to load from";
                        return false;
                    }
                    key.v.asset = load(target.asset_kind, v, e);
                    // The loader signals failure by returning nothing, with its reason in e.
                    if (!key.v.asset) {
                        error = "key at " + k[0].dump() + ": " + e;
                        return false;
                    }
                }
                break;
        }
        out.keys.push_back(std::move(key));
    }
    return true;
}

// A leading '/' searches the whole world and ignores base; any other path is looked up from base.
Object* resolve_path(Object& base, std::string_view path) {
    if (!path.empty() && path.front() == '/') return base.world().find(path);
    return base.find_relative(path);
}

// Finds the target once and then answers from the cache, looking again when the object or
// component has gone. A failed search returns null and is tried afresh on the next call, so an
// object created later is still picked up. The warning is logged only once per binding, as warned_
// is not cleared here.
Object* TargetBinding::resolve(Object& base, const AnimTarget& target, const OwnerName& owner) {
    Object* obj = object_.try_get();
    if (!obj) {
        // The cached component belonged to the object that is gone.
        component_ = nullptr;
        obj = resolve_path(base, target.path);
        if (!obj) {
            if (!warned_) log_warning(owner() + ": no object at \"" + target.path + "\"");
            warned_ = true;
            return nullptr;
        }
        object_ = obj;
        // The remembered rotation was written to the previous object and says nothing about this
        // one.
        wrote_rotation_ = false;
    }
    if (target.kind != AnimTarget::Kind::Field) return obj;
    // A component can go while its object stays, so its life record is checked before the plain
    // pointer is used again.
    if (component_ && !comp_life_->alive) component_ = nullptr;
    if (!component_) {
        Component* c = obj->get_component(target.component);
        if (!c) {
            if (!warned_)
                log_warning(owner() + ": \"" + target.path + "\" has no " + target.component);
            warned_ = true;
            return nullptr;
        }
        component_ = c;
        comp_life_ = c->life();
        // Stays null when the class registers no such field; the reader and writer take that as
        // the sign for the engine's enabled flag.
        field_ = c->class_info() ? c->class_info()->field(target.field) : nullptr;
    }
    return obj;
}

// Writes through the cache, so resolve must have just succeeded for the same target. Returns false
// when the field is of a kind it cannot write.
bool TargetBinding::write_found(Object& obj, const AnimTarget& target, const AnimValue& v) {
    // Lays the keyed value over the current one: a single part replaces only its own axis. With y
    // keyed to 5, (1, 2, 3) becomes (1, 5, 3).
    auto put = [&](vec3 cur) {
        if (target.sub >= 0)
            cur[target.sub] = v.n[0];
        else
            cur = vec3(v.n);
        return cur;
    };
    switch (target.kind) {
        case AnimTarget::Kind::Position: {
            const vec3 now = obj.local_position(), want = put(now);
            // The setter is skipped when nothing would change, so a held key does not touch the
            // object each time.
            if (want != now) obj.set_local_position(want);
            return true;
        }
        case AnimTarget::Kind::Scale: {
            const vec3 now = obj.local_scale(), want = put(now);
            if (want != now) obj.set_local_scale(want);
            return true;
        }
        case AnimTarget::Kind::Rotation:  // write() sees to these
            write_rotation(obj, target, v);
            return true;
        case AnimTarget::Kind::Active:
            if (obj.active_self() != v.b) obj.set_active(v.b);
            return true;
        case AnimTarget::Kind::Field:
            break;
    }
    if (!field_) {
        if (target.field != kEnabledFlag) return false;
        component_->set_enabled(v.b);
        return true;
    }
    // The accessor gives an untyped address, so each cast below must match the storage that
    // belongs to the field's kind.
    void* elem = field_->access->element(field_->access->member(*component_), 0);
    switch (field_->kind) {
        case FieldKind::Float:
            *static_cast<float*>(elem) = v.n[0];
            break;
        case FieldKind::Vec2: {
            auto& dst = *static_cast<vec2*>(elem);
            if (target.sub >= 0)
                dst[target.sub] = v.n[0];
            else
                dst = vec2(v.n);
            break;
        }
        case FieldKind::Vec3: {
            auto& dst = *static_cast<vec3*>(elem);
            if (target.sub >= 0)
                dst[target.sub] = v.n[0];
            else
                dst = vec3(v.n);
            break;
        }
        case FieldKind::Vec4: {
            auto& dst = *static_cast<vec4*>(elem);
            if (target.sub >= 0)
                dst[target.sub] = v.n[0];
            else
                dst = v.n;
            break;
        }
        case FieldKind::Colour: {
            auto& dst = *static_cast<Colour*>(elem);
            // Lists the channels in the order of sub_index, so that slot 3 is alpha.
            float* parts[4] = {&dst.r, &dst.g, &dst.b, &dst.a};
            if (target.sub >= 0)
                *parts[target.sub] = v.n[0];
            else
                dst = {v.n[0], v.n[1], v.n[2], v.n[3]};
            break;
        }
        case FieldKind::Bool:
            *static_cast<bool*>(elem) = v.b;
            break;
        case FieldKind::Int:
        case FieldKind::Enum:
            *static_cast<std::int32_t*>(elem) = v.i;
            break;
        case FieldKind::Asset:
            field_->access->set_asset(elem, v.asset);
            break;
        default:
            return false;
    }
    // These stores bypass any setter, so the accessor is told once the new value is in place.
    field_->access->written();
    return true;
}

// Keeps the angles along with the rotation the object reports afterwards. wrote_rot_ is read back
// rather than computed, so it matches what the object really holds.
void TargetBinding::write_rotation(Object& obj, const AnimTarget& target, const AnimValue& v) {
    // A whole rotation is set from the keyed angles; a single angle edits the current ones.
    vec3 angles = vec3(v.n);
    if (target.sub >= 0) {
        angles = obj.local_euler();
        angles[target.sub] = v.n[0];
    }
    obj.set_local_euler(angles);
    wrote_rotation_ = true;
    wrote_angles_ = angles;
    wrote_rot_ = obj.local_rotation();
}

// The counterpart of write_found: a value read here has the layout that a write expects. If the
// target cannot be resolved, out is left untouched.
bool TargetBinding::read(Object& base, const AnimTarget& target, AnimValue& out,
                         const OwnerName& owner) {
    Object* found = resolve(base, target, owner);
    if (!found) return false;
    Object& obj = *found;
    out = {};
    out.type = target.type;
    // A single part goes to slot 0, whichever axis it came from, because that is where
    // parse_numbers puts a lone number and where write_found looks for it.
    auto take = [&](vec4 all) {
        if (target.sub >= 0)
            out.n[0] = all[target.sub];
        else
            out.n = all;
    };
    switch (target.kind) {
        case AnimTarget::Kind::Position:
            // Narrower values are padded with zeros to four slots; only the first dims of them
            // carry meaning.
            take(vec4(obj.local_position(), 0));
            return true;
        case AnimTarget::Kind::Scale:
            take(vec4(obj.local_scale(), 0));
            return true;
        case AnimTarget::Kind::Rotation:
            take(vec4(obj.local_euler(), 0));
            return true;
        case AnimTarget::Kind::Active:
            out.b = obj.active_self();
            return true;
        case AnimTarget::Kind::Field:
            break;
    }
    if (!field_) {
        // Without a registered field only the enabled flag can be read, the same rule as for
        // writing.
        if (target.field != kEnabledFlag) return false;
        out.b = component_->enabled();
        return true;
    }
    void* elem = field_->access->element(field_->access->member(*component_), 0);
    switch (field_->kind) {
        case FieldKind::Float:
            out.n[0] = *static_cast<float*>(elem);
            break;
        case FieldKind::Vec2:
            take(vec4(*static_cast<vec2*>(elem), 0, 0));
            break;
        case FieldKind::Vec3:
            take(vec4(*static_cast<vec3*>(elem), 0));
            break;
        case FieldKind::Vec4:
            take(*static_cast<vec4*>(elem));
            break;
        case FieldKind::Colour: {
            auto& c = *static_cast<Colour*>(elem);
            take(vec4(c.r, c.g, c.b, c.a));
            break;
        }
        case FieldKind::Bool:
            out.b = *static_cast<bool*>(elem);
            break;
        case FieldKind::Int:
        case FieldKind::Enum:
            out.i = *static_cast<std::int32_t*>(elem);
            break;
        case FieldKind::Asset:
            out.asset = field_->access->get_asset(elem);
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace zd
