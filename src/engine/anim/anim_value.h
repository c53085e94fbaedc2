#pragma once
// What clips and timelines animate: a value (numbers of one to four
// components, a bool, an int or an asset), keyed over time, written into an
// object's transform or into any registered field of one of its components.
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace zd {

class Component;
struct FieldInfo;

// Loads an asset of a kind from its reference in content ("materials/red").
// Clips only need it for keys of asset-valued fields (material swaps).
using AssetLoader = std::function<std::shared_ptr<Asset>(
    std::string_view kind, const nlohmann::json& ref, std::string& error)>;

enum class ValueType { Number, Bool, Int, Asset };

struct AnimValue {
    ValueType type = ValueType::Number;
    vec4 n{0};  // Number: the first `dims` components are used
    bool b = false;
    int i = 0;
    std::shared_ptr<Asset> asset;
};

// Numbers blend linearly; anything else switches to b past the halfway point.
AnimValue blend(const AnimValue& a, const AnimValue& b, float w);
// dst = src, touching the asset's count only when the asset differs.
inline void assign_value(AnimValue& dst, const AnimValue& src) {
    dst.type = src.type;
    dst.n = src.n;
    dst.b = src.b;
    dst.i = src.i;
    if (dst.asset != src.asset) dst.asset = src.asset;
}
bool same_value(const AnimValue& a, const AnimValue& b, int dims);

struct Key {
    float t = 0;
    AnimValue v;
};

// Keys sorted by time. Before the first key the curve reads the first value,
// after the last key the last value.
struct Curve {
    std::vector<Key> keys;
    bool step = false;  // hold each key's value until the next key (numbers only)

    AnimValue sample(float t) const;
    // The same into out, which a caller keeps from frame to frame (animators
    // sample every track each frame, so this one is inline).
    void sample_into(float t, AnimValue& out) const {
        const std::size_t n = keys.size();
        if (n == 0) return assign_value(out, {});
        const Key* k = keys.data();
        if (t <= k[0].t) return assign_value(out, k[0].v);
        if (t >= k[n - 1].t) return assign_value(out, k[n - 1].v);
        // The first key after t (the last one at most): most curves have a
        // handful of keys, so a walk beats halving.
        const Key* last = k + n - 1;
        const Key* b = k + 1;
        if (n <= 8)
            while (b < last && !(t < b->t)) ++b;
        else
            b = std::upper_bound(b, last, t, [](float x, const Key& key) { return x < key.t; });
        between(*(b - 1), *b, t, out);
    }
    float end_time() const { return keys.empty() ? 0 : keys.back().t; }

  private:
    // The value at t between two neighbouring keys, a.t <= t < b.t.
    void between(const Key& a, const Key& b, float t, AnimValue& out) const {
        if (step || a.v.type != ValueType::Number || b.t <= a.t) return assign_value(out, a.v);
        // blend() of two numbers, without a copy of the value.
        const float w = (t - a.t) / (b.t - a.t);
        if (w >= 1) return assign_value(out, b.v);
        if (w <= 0) return assign_value(out, a.v);
        if (b.v.type != ValueType::Number) return assign_value(out, w >= 0.5f ? b.v : a.v);
        assign_value(out, b.v);
        out.n = a.v.n + (b.v.n - a.v.n) * w;
    }
};

// Where a curve writes. A field target names a component by its registered
// class and one of its fields by scene name; "color.a" or "position.y" picks
// one component of a vector or colour.
struct AnimTarget {
    enum class Kind { Position, Rotation, Scale, Active, Field };
    std::string path;  // relative to the animated object; "" = the object itself
    Kind kind = Kind::Position;
    std::string component;  // Field: registered class name
    std::string field;      // Field: scene name, without the sub-selector
    int sub = -1;           // selected component of a vector or colour, or -1
    ValueType type = ValueType::Number;
    int dims = 3;            // Number: how many components the curve carries
    std::string asset_kind;  // Asset: the field's asset kind

    // A stable identity: two tracks on the same target write the same thing.
    std::string key() const;
};

// Reads "path", and "property" (position, rotation, scale, active) or
// "component" + "field", checking the field against the class registry.
bool parse_target(const nlohmann::json& j, AnimTarget& out, std::string& error);

// Reads the [[time, value], ...] keys for a target's value type.
bool parse_curve(const nlohmann::json& keys, const AnimTarget& target, const AssetLoader& load,
                 Curve& out, std::string& error);

// Reads a number, [x, y(, z(, w))], a colour [r, g, b(, a)] or "#rrggbb(aa)" into dims components.
bool parse_numbers(const nlohmann::json& j, int dims, bool colour, vec4& out, std::string& error);

// Names who writes, for warnings; only called when there is something to
// warn about. A plain function and what it names, so handing one to every
// write of every frame costs nothing.
struct OwnerName {
    std::string (*name)(const void* who) = nullptr;
    const void* who = nullptr;
    std::string operator()() const { return name ? name(who) : std::string(); }
};

// The live end of a target in one world: the object and component it
// resolves to, found again whenever they go away. A transform that already
// holds what a write would give is left alone (no move is reported).
class TargetBinding {
  public:
    // Writes v; false when the target cannot be found (warned once).
    bool write(Object& base, const AnimTarget& target, const AnimValue& v, const OwnerName& owner) {
        Object* obj = find(base, target, owner);
        return obj && write_to(*obj, target, v);
    }
    // The object the target is on, found again if need be; nullptr (warned
    // once) when it cannot be.
    Object* find(Object& base, const AnimTarget& target, const OwnerName& owner) {
        Object* obj = bound(target);
        return obj ? obj : resolve(base, target, owner);
    }
    // The object found before, while it lives.
    Object* found() const { return object_.try_get(); }
    // Writes v to obj, the object find() gave.
    bool write_to(Object& obj, const AnimTarget& target, const AnimValue& v) {
        if (target.kind != AnimTarget::Kind::Rotation) return write_found(obj, target, v);
        // The angles written last time, and the rotation they gave still in place.
        const bool same_keys =
            target.sub < 0 ? vec3(v.n) == wrote_angles_ : v.n[0] == wrote_angles_[target.sub];
        if (!(wrote_rotation_ && same_keys && obj.local_rotation() == wrote_rot_))
            write_rotation(obj, target, v);
        return true;
    }
    // A write of this target may wait until someone looks (Object::put_off_pose):
    // it sets the whole of a position, scale or rotation, or one coordinate
    // of a position or scale. One angle of a rotation edits the angles read
    // back from the rotation in place, so every such write has to happen.
    static bool can_wait(const AnimTarget& target) {
        return target.kind == AnimTarget::Kind::Position || target.kind == AnimTarget::Kind::Scale ||
               (target.kind == AnimTarget::Kind::Rotation && target.sub < 0);
    }
    // The current value at the target (used to blend layers over what the scene holds).
    bool read(Object& base, const AnimTarget& target, AnimValue& out, const OwnerName& owner);
    void reset() {
        object_.reset(), component_ = nullptr, comp_life_.reset(), field_ = nullptr;
        wrote_rotation_ = false;
    }

  private:
    // What was found before, while it lives: the object, and for a field
    // target its component too; otherwise nullptr.
    Object* bound(const AnimTarget& target) const {
        Object* obj = object_.try_get();
        if (obj && target.kind == AnimTarget::Kind::Field && !(component_ && comp_life_->alive))
            return nullptr;
        return obj;
    }
    // The object, found again when needed (nullptr, warned once, when it cannot be).
    Object* resolve(Object& base, const AnimTarget& target, const OwnerName& owner);
    bool write_found(Object& obj, const AnimTarget& target, const AnimValue& v);
    void write_rotation(Object& obj, const AnimTarget& target, const AnimValue& v);
    ObjectRef object_;
    // The last rotation written: the keyed angles and the rotation they gave.
    // While both still hold, writing them again would change nothing.
    bool wrote_rotation_ = false;
    vec3 wrote_angles_{0};
    quat wrote_rot_{1, 0, 0, 0};
    Component* component_ = nullptr;
    // The component's own token: it reads dead once the component is
    // destroyed, even while some handle elsewhere still holds it.
    Life comp_life_;
    const FieldInfo* field_ = nullptr;
    bool warned_ = false;
};

// "A/B" relative to base, or "/Root/A" from the world's roots.
Object* resolve_path(Object& base, std::string_view path);

// Makes an asset with run(asset, error); a failed run, or a JSON access that
// throws ("bad <what> data: ..."), gives nullptr with *error set.
template <class T, class Run>
std::shared_ptr<T> parse_asset(const char* what, std::string* error, Run run) {
    auto asset = std::make_shared<T>();
    std::string e;
    bool ok = false;
    try {
        ok = run(*asset, e);
    } catch (const std::exception& ex) {
        e = std::string("bad ") + what + " data: " + ex.what();
        ok = false;
    }
    if (!ok) {
        if (error) *error = e;
        return nullptr;
    }
    return asset;
}

}  // namespace zd
