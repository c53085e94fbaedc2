#pragma once
// Turns scene and prefab files into checked plans (see scene_plan.h).
// Every problem becomes a ContentError naming the file, object path,
// component and field; a plan is returned only when there is none.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/content_error.h"
#include "engine/scene/content_store.h"
#include "engine/scene/scene_plan.h"

namespace zd {

struct PrefabSpec;

class SceneCompiler {
public:
    SceneCompiler(ContentStore& store, AssetDatabase& assets, Registry& registry = Registry::global());
    ~SceneCompiler();

    // "scenes/<name>.json". Cached: the second call returns the same plan.
    ScenePlanPtr scene(std::string_view name, ContentErrors& errors);
    // Any scene-format file, not cached (tests, fuzzing).
    ScenePlanPtr scene_file(std::string_view file, ContentErrors& errors);
    // A prefab on its own, for the validator: references that leave the
    // prefab cannot be checked without an instance, so they are skipped.
    ScenePlanPtr prefab(std::string_view name, ContentErrors& errors);

    void clear_cache();
    std::size_t cached_scenes() const { return scenes_.size(); }

    static std::string scene_file_name(std::string_view scene) { return "scenes/" + std::string(scene) + ".json"; }
    static std::string prefab_file_name(std::string_view prefab) { return "prefabs/" + std::string(prefab) + ".json"; }

private:
    friend class SpecExpander;
    std::shared_ptr<ScenePlan> compile_file(std::string_view file, ContentErrors& errors);
    std::shared_ptr<const PrefabSpec> prefab_spec(std::string_view name, std::vector<std::string>& stack,
                                                  ContentErrors& errors, const std::string& where_file,
                                                  const std::string& where_path);

    ContentStore& store_;
    AssetDatabase& assets_;
    Registry& registry_;
    std::map<std::string, ScenePlanPtr, std::less<>> scenes_;
    std::map<std::string, std::shared_ptr<const PrefabSpec>, std::less<>> prefabs_;
};

}  // namespace zd
