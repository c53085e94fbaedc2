/*
 * Loads scenes by name and swaps them into the world. load and load_async only record a request;
 * end_frame does the work, running a pending load in full or else moving the asynchronous one
 * forward by one step. Both routes turn the name into a plan, build it with a SceneBuilder and
 * finish in activate, which destroys the old roots that are not persistent before the new ones
 * come to life. A new request replaces the one still waiting, so pending_ and async_ are not both
 * set by these calls.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/trace/log.h"

namespace zd {

namespace {

constexpr float kLoadedProgress = 0.9f;  // everything built; only activation is left
constexpr float kPlannedProgress = 0.1f;
constexpr std::size_t kMaxLoggedErrors = 20;

}  // namespace

// Names are appended to scenes as they are read, so a false result can still leave the valid ones
// there. A bad entry does not stop the loop, and a list holding only bad entries also gets the "at
// least one scene" error.
bool read_build_list(ContentStore& store, std::vector<std::string>& scenes, ContentErrors& errors) {
    std::string err;
    DocumentPtr doc = store.document("build.json", err);
    if (!doc) {
        errors.push_back({"build.json", "", "", "", err});
        return false;
    }
    const auto& j = doc->value;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        errors.push_back({"build.json", "", "", "", "expects {\"scenes\": [scene names]}"});
        return false;
    }
    bool ok = true;
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) {
            errors.push_back({"build.json", "", "", "scenes", "scene names are strings"});
            ok = false;
            continue;
        }
        scenes.push_back(s.get<std::string>());
    }
    if (scenes.empty()) {
        errors.push_back({"build.json", "", "", "scenes", "the build needs at least one scene"});
        ok = false;
    }
    return ok;
}

struct SceneManager::Async {
    std::string name;
    std::shared_ptr<SceneLoad> op;
    std::unique_ptr<SceneBuilder> builder;
};

SceneManager::SceneManager(std::filesystem::path content_dir) : store_(std::move(content_dir)) {
    ContentErrors errors;
    if (!read_build_list(store_, build_, errors))
        for (auto& e : errors) log_error("scene list: " + e.text());
}

SceneManager::~SceneManager() = default;

bool SceneManager::has_scene(std::string_view name) const {
    return ContentStore::safe_name(name) && name.find('/') == std::string_view::npos &&
           store_.exists(SceneCompiler::scene_file_name(name));
}

ScenePlanPtr SceneManager::plan_for(const std::string& name, std::string& error) {
    ContentErrors errors;
    auto plan = compiler_.scene(name, errors);
    if (!plan) {
        // Keeps the log readable: 25 errors give 20 lines and then "(5 more errors)".
        std::size_t shown = std::min(errors.size(), kMaxLoggedErrors);
        for (std::size_t i = 0; i < shown; ++i) error += (i ? "\n" : "") + errors[i].text();
        if (errors.size() > shown) error += "\n(" + std::to_string(errors.size() - shown) + " more errors)";
        if (error.empty()) error = "unknown error";
    }
    return plan;
}

void SceneManager::fail(const std::string& name, const std::string& error) {
    log_error("cannot load scene '" + name + "'; the current scene stays:\n" + error);
}

void SceneManager::cancel_async(const std::string& why) {
    if (!async_) return;
    // The caller may still hold op after async_ is gone, so the outcome is written into it before
    // the reset. The builder is null until the first step has made a plan.
    if (async_->builder) async_->builder->abandon();
    async_->op->failed_ = true;
    async_->op->done_ = true;
    async_->op->error_ = why;
    async_.reset();
}

void SceneManager::load(std::string name) {
    cancel_async("replaced by a load of '" + name + "'");
    pending_ = std::make_unique<std::string>(std::move(name));
}

std::shared_ptr<const SceneLoad> SceneManager::load_async(std::string name) {
    cancel_async("replaced by a load of '" + name + "'");
    pending_.reset();
    auto op = std::make_shared<SceneLoad>();
    op->scene_ = name;
    async_ = std::make_unique<Async>(Async{std::move(name), op, nullptr});
    return op;
}

bool SceneManager::activate(World& world, SceneBuilder& builder, const std::string& name) {
    auto roots = builder.finish();
    // Tested before anything old is destroyed, so a failure here leaves the current scene whole. A
    // plan without nodes has no roots either and passes.
    if (roots.empty() && !builder.plan().nodes.empty()) {
        fail(name, "objects of the new scene were destroyed while it loaded");
        return false;
    }
    // Collected first, so that nothing is destroyed while world.roots() is being walked.
    std::vector<Object*> old;
    for (auto& r : world.roots())
        if (!r->persistent() && !builder.is_root(r.get())) old.push_back(r.get());
    for (Object* o : old) world.destroy_immediate(o);
    // Set before the new objects come to life, so code they run already reads the new name from
    // current_scene().
    current_ = name;
    if (world.trace().enabled()) world.trace().emit("scene", {{"name", name}});
    for (Object* r : roots)
        if (r) world.bring_to_life(r);
    return true;
}

bool SceneManager::load_now(World& world, const std::string& name) {
    std::string error;
    auto plan = plan_for(name, error);
    if (!plan) {
        fail(name, error);
        return false;
    }
    SceneBuilder builder(world, plan);
    return activate(world, builder, name);
}

void SceneManager::step_async(World& world) {
    Async& a = *async_;
    if (!a.builder) {
        std::string error;
        auto plan = plan_for(a.name, error);
        if (!plan) {
            fail(a.name, error);
            a.op->failed_ = true;
            a.op->done_ = true;
            a.op->error_ = error;
            async_.reset();
            return;
        }
        a.builder = std::make_unique<SceneBuilder>(world, plan);
        a.op->progress_ = kPlannedProgress;
        return;
    }
    if (!a.builder->built()) {
        a.builder->build(per_frame_);
        // Maps the built fraction onto 0.1 to 0.9; half built gives 0.1 + 0.8 * 0.5 = 0.5.
        a.op->progress_ = kPlannedProgress + (kLoadedProgress - kPlannedProgress) * a.builder->fraction();
        return;
    }
    // Everything exists and the game has seen 0.9 for a frame: activate, no hold.
    auto op = a.op;
    // Everything needed is moved into locals because the reset below ends the life of a. Clearing
    // async_ before activate also means that a load requested while the new objects wake is
    // neither cancelled here nor lost.
    auto builder = std::move(a.builder);
    std::string name = a.name;
    async_.reset();
    op->done_ = true;
    if (activate(world, *builder, name)) {
        op->progress_ = 1.0f;
    } else {
        op->failed_ = true;
        op->error_ = "objects of the new scene were destroyed while it loaded";
    }
}

void SceneManager::end_frame(World& world) {
    if (pending_) {
        // Taken out and cleared before loading, so a load requested by the waking scene stays
        // pending for the next end_frame.
        std::string name = std::move(*pending_);
        pending_.reset();
        load_now(world, name);
        return;
    }
    // A loading scene waits, like the rest of play, while something covers the game.
    if (async_ && !world.held()) step_async(world);
}

}  // namespace zd
