#pragma once
// The scene manager service: the build's scene list (content/build.json,
// first = the splash), loading by name at once (at the end of the frame) or
// asynchronously with progress, and replacing the old scene with the new one
// while objects marked persistent stay. A scene that fails to load leaves the
// current one running and logs why.
//
//   auto& scenes = world.add_service<SceneManager>(content_dir);
//   scenes.load("Main_Menu");                        // at the end of this frame
//   auto op = scenes.load_async("Main_Gameplay");    // op->progress(): 0 .. 0.9, then done
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/content_error.h"
#include "engine/scene/content_store.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_compiler.h"

namespace zd {

// The state of one asynchronous load, shared with whoever asked for it.
class SceneLoad {
public:
    const std::string& scene() const { return scene_; }
    // 0 while starting, up to 0.9 while loading; 0.9 means only activation is
    // left; 1 once the new scene is active.
    float progress() const { return progress_; }
    bool done() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    friend class SceneManager;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
};

// Reads content/build.json: {"scenes": ["Splash", ...]}.
bool read_build_list(ContentStore& store, std::vector<std::string>& scenes, ContentErrors& errors);

class SceneManager : public Service {
public:
    explicit SceneManager(std::filesystem::path content_dir);
    ~SceneManager() override;

    ContentStore& store() { return store_; }
    AssetDatabase& assets() { return assets_; }
    SceneCompiler& compiler() { return compiler_; }

    // In build order; the first is the one the game starts with.
    const std::vector<std::string>& build_scenes() const { return build_; }
    std::string first_scene() const { return build_.empty() ? std::string() : build_.front(); }
    const std::string& current_scene() const { return current_; }
    // A scene file exists for this name (it need not be in the build list).
    bool has_scene(std::string_view name) const;

    // Loads at the end of this frame, replacing any load in progress.
    void load(std::string name);
    // Starts loading over the next frames; the new scene replaces the old
    // one the moment loading completes.
    std::shared_ptr<const SceneLoad> load_async(std::string name);
    // Loads right now, outside the frame loop (start-up, tests). False and
    // logged when the scene cannot be loaded.
    bool load_now(World& world, const std::string& name);
    bool busy() const { return pending_ || async_ != nullptr; }

    // How many objects an asynchronous load builds per frame.
    void set_async_objects_per_frame(std::size_t n) { per_frame_ = n ? n : 1; }

    void end_frame(World& world) override;

private:
    struct Async;
    ScenePlanPtr plan_for(const std::string& name, std::string& error);
    bool activate(World& world, SceneBuilder& builder, const std::string& name);
    void fail(const std::string& name, const std::string& error);
    void cancel_async(const std::string& why);
    void step_async(World& world);

    ContentStore store_;
    AssetDatabase assets_{store_};
    SceneCompiler compiler_{store_, assets_};
    std::vector<std::string> build_;
    std::string current_;
    std::unique_ptr<std::string> pending_;
    std::unique_ptr<Async> async_;
    std::size_t per_frame_ = 256;
};

}  // namespace zd
