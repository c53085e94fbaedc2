#pragma once
// What the scene compiler's two stages hand each other, internal to
// engine/scene: scene_compiler.cpp reads a file into the tree below, and
// scene_planner.cpp turns the tree into a plan (plan_roots).
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/content_error.h"
#include "engine/scene/content_store.h"
#include "engine/scene/json_position.h"
#include "engine/scene/scene_plan.h"

namespace zd {

// The object tree of a file with prefabs expanded and overrides applied,
// before anything is looked up in the class registration.
struct FieldSpec {
    std::string name;
    const nlohmann::json* value = nullptr;
    const Document* doc = nullptr;  // where this value was written (scene or prefab)
};

struct ComponentSpec {
    std::string cls;
    bool enabled = true;
    std::vector<FieldSpec> fields;
    const Document* doc = nullptr;
    const nlohmann::json* at = nullptr;  // where the component was written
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
    const nlohmann::json* at = nullptr;
};

struct PrefabSpec {
    ObjectSpec root;
    std::vector<DocumentPtr> docs;
    std::size_t objects = 0;  // in the expanded tree
};

// Deeper trees, more objects than this are a broken file, not a scene (a few
// prefabs placing each other many times would otherwise eat all memory).
inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMaxObjects = 250000;
inline constexpr std::size_t kMaxPrefabNesting = 16;

// at: the value the error is about, for its line and column in doc.
inline void add_error(ContentErrors& errors, const Document* doc, std::string object,
                      std::string component, std::string field, std::string message,
                      const nlohmann::json* at = nullptr) {
    ContentError e{doc ? doc->name : std::string(), std::move(object), std::move(component),
                   std::move(field), std::move(message)};
    if (doc && at) {
        TextPosition pos = position_in_text(doc->text, doc->value, at);
        e.line = pos.line;
        e.column = pos.column;
    }
    errors.push_back(std::move(e));
}

inline bool is_comment_key(const std::string& key) {
    return !key.empty() && key[0] == '_';
}

// Plans the expanded roots of one file: classes and fields looked up, values
// checked, assets loaded, references resolved (within the file when
// check_refs). Null when anything was wrong, every fault in errors.
std::shared_ptr<ScenePlan> plan_roots(Registry& reg, AssetDatabase& assets,
                                      const std::vector<ObjectSpec>& roots,
                                      std::vector<DocumentPtr> docs, const std::string& file,
                                      ContentErrors& errors, bool check_refs);

}  // namespace zd
