/*
 * Sets up the world for a run and answers the actions a script asks of it. The constructor
 * registers classes and adds the services; start() then does the steps that can fail, opening the
 * settings store and loading a scene, and leaves the reason in error_. Of the script actions only
 * store() acts, while the others return a refusal text.
 */
#include "app/session.h"

#include <cstdlib>
#include <filesystem>

#include "engine/input/input.h"
#include "engine/object/screen.h"
#include "engine/scene/scene_manager.h"
#include "engine/system/system.h"
#include "engine/audio/audio_mixer.h"
#include "engine/nav/nav_mesh.h"
#include "engine/store/data_dir.h"
#include "engine/store/settings_store.h"

namespace zd::app {

// The option wins over ZOODAY_CONTENT, which wins over the directory compiled in; without that,
// "content" is relative to the working directory. A variable that is set but empty counts as
// unset.
std::string resolve_content_dir(const Options& o) {
    if (!o.content_dir.empty()) return o.content_dir;
    if (const char* env = std::getenv("ZOODAY_CONTENT"); env && *env) return env;
#ifdef ZD_SOURCE_CONTENT_DIR
    return ZD_SOURCE_CONTENT_DIR;
#else
    return "content";
#endif
}

Session::Session(const Options& options) : options_(options), world_(std::make_unique<World>()) {
    register_all_classes();
    // Seeded before any service or scene exists, so whatever they draw from this generator follows
    // from options.seed.
    world_->random().reseed(options.seed);
    // Input first: every later service sees this frame's events.
    world_->add_service<Input>();
    auto& screen = world_->add_service<Screen>();
    screen.width = options.width;
    screen.height = options.height;
    screen.headless = options.headless;
    // Only created here; start() opens it on the data directory.
    world_->add_service<SettingsStore>(*world_);
    world_->add_service<SceneManager>(resolve_content_dir(options));
    // Navigation bakes are cached with the content they come from.
    world_->add_service<NavMesh>().set_cache_dir(std::filesystem::path(resolve_content_dir(options)) / "navcache");
    world_->add_service<AudioMixer>();  // silent until the window gives it a device
    auto& sys = world_->add_service<System>(*world_);
    sys.headless = options.headless;
}

// The body runs while world_ still exists; the members are destroyed after it, when both trace
// outputs are already off.
Session::~Session() {
    // Tearing the world down is not part of the run's story.
    world_->trace().set_output(nullptr);
    world_->trace().set_capture(false);
}

// Call once after construction. The store is opened ahead of the scene, so a store that fails to
// open ends the start with no scene loaded.
bool Session::start() {
    std::filesystem::path data = options_.data_dir.empty() ? default_data_dir() : std::filesystem::path(options_.data_dir);
    world_->service<System>()->data_dir = data;
    StoreOpenResult opened = world_->service<SettingsStore>()->open(data);
    if (!opened) {
        error_ = opened.message;
        return false;
    }
    // The built-in scene returns before the SceneManager is asked for anything, so it needs no
    // scene list.
    if (options_.builtin_scene) {
        build_test_scene(*world_);
        return true;
    }
    auto* scenes = world_->service<SceneManager>();
    // A scene named in the options is taken as it is; the content's first scene is asked for only
    // when none was given.
    std::string first = options_.scene.empty() ? scenes->first_scene() : options_.scene;
    if (first.empty()) {
        error_ = "the content lists no scenes (build.json)";
        return false;
    }
    if (!scenes->load_now(*world_, first)) {
        error_ = "cannot load the scene " + first;
        return false;
    }
    return true;
}

// A non-empty string means failure to the caller, so these texts serve as the reason shown.
std::string Session::press(Object&) { return "no user interface in this build"; }
std::string Session::pointer_down(Object&) { return "no user interface in this build"; }
std::string Session::pointer_up(Object&) { return "no user interface in this build"; }
std::string Session::slide(Object&, float) { return "no user interface in this build"; }
std::string Session::choose(Object&, int) { return "no user interface in this build"; }
std::string Session::enter(Object&) { return "no physics in this build"; }
std::string Session::leave(Object&) { return "no physics in this build"; }
// The empty string returned at the end is the success value.
std::string Session::store(const std::string& key, const std::string& value) {
    if (!world_->service<SettingsStore>()->set_from_text(key, value)) return "the settings store did not take the write";
    return {};
}
Object* Session::find_bound_button(std::string_view, std::string_view) { return nullptr; }

}  // namespace zd::app
