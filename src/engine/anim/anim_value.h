#pragma once
// What clips and timelines animate: a value (numbers of one to four
// components, a bool, an int or an asset), keyed over time, written into an
// object's transform or into any registered field of one of its components.
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/handle.h"
#include "engine/object/math.h"
#include "engine/reflect/asset.h"

namespace zd {

class Object;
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
void assign_value(AnimValue& dst, const AnimValue& src);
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
    // The same into out, which a caller keeps from frame to frame.
    void sample_into(float t, AnimValue& out) const;
    float end_time() const { return keys.empty() ? 0 : keys.back().t; }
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

// Names who writes, for warnings; only called when there is something to warn about.
using OwnerName = std::function<std::string()>;

// The live end of a target in one world: the object and component it
// resolves to, found again whenever they go away. A transform that already
// holds what a write would give is left alone (no move is reported).
class TargetBinding {
  public:
    // Writes v; false when the target cannot be found (warned once).
    bool write(Object& base, const AnimTarget& target, const AnimValue& v, const OwnerName& owner);
    // The current value at the target (used to blend layers over what the scene holds).
    bool read(Object& base, const AnimTarget& target, AnimValue& out, const OwnerName& owner);
    void reset() {
        object_.reset(), component_ = nullptr, comp_life_.reset(), field_ = nullptr;
        wrote_rotation_ = false;
    }

  private:
    bool resolve(Object& base, const AnimTarget& target, const OwnerName& owner);
    void write_rotation(Object& obj, const AnimTarget& target, const AnimValue& v);
    ObjectRef object_;
    // The last rotation written: the keyed angles and the rotation they gave.
    // While both still hold, writing them again would change nothing.
    bool wrote_rotation_ = false;
    vec3 wrote_angles_{0};
    quat wrote_rot_{1, 0, 0, 0};
    Component* component_ = nullptr;
    std::weak_ptr<LifeToken> comp_life_;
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
