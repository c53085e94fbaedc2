#include "app/run/session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <type_traits>
#include <variant>

#include "engine/adnet/ad_network.h"
#include "engine/adnet/ad_views.h"
#include "engine/adnet/rating_dialog.h"
#include "engine/adnet/rating_prompt.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/data_dir.h"
#include "engine/store/settings_store.h"
#include "engine/system/system.h"
#include "engine/trace/log.h"
#include "engine/ui/gui.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/ads/AdIds.h"
#include "game/core/button_sounds.h"
#include "game/core/player_settings.h"
#include "game/settings/Parental_Gate.h"

namespace zd::app {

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
    std::string bad_watch;  // the command line has checked them
    watches_.parse(options.watch, bad_watch);
    world_->random().reseed(options.seed);
    // Input first: every later service sees this frame's events.
    world_->add_service<Input>();
    world_->add_service<UiSystem>(*world_);
    world_->add_service<Gui>(*world_);
    auto& screen = world_->add_service<Screen>();
    screen.width = options.width;
    screen.height = options.height;
    screen.headless = options.headless;
    world_->add_service<SettingsStore>(*world_);
    // Before any scene: colliders join the simulation when they are enabled.
    world_->add_service<PhysicsWorld>();
    world_->add_service<SceneManager>(resolve_content_dir(options));
    // The content ships its walking-mesh bakes (make navcache); a bake of
    // changed content is kept in the data folder's cache (see start()), never
    // in the content folder.
    world_->add_service<NavMesh>().set_shipped_dir(std::filesystem::path(resolve_content_dir(options)) / "navcache");
    world_->add_service<AudioMixer>();  // silent until the window gives it a device
    world_->add_service<game::ButtonSounds>(*world_);
    auto& sys = world_->add_service<System>(*world_);
    sys.headless = options.headless;
    // The rating dialog's "Rate Now" goes through the same safe opener as every link.
    world_->add_service<RatingPrompt>([w = world_.get()](const std::string& url) {
        if (System* s = w->service<System>()) s->open_url(url);
    });
}

Session::~Session() {
    // Tearing the world down is not part of the run's story.
    world_->trace().set_output(nullptr);
    world_->trace().set_capture(false);
}

bool Session::start() {
    std::filesystem::path data = options_.data_dir.empty() ? default_data_dir() : std::filesystem::path(options_.data_dir);
    world_->service<System>()->data_dir = data;
    world_->service<NavMesh>()->set_cache_dir(data / "navcache");
    // A store that cannot be used now has said so and plays on in memory; only
    // another game on the same folder stops this one.
    StoreOpenResult opened = world_->service<SettingsStore>()->open(data);
    if (opened.status == StoreOpenResult::Status::Locked) {
        error_ = opened.message;
        return false;
    }
    if (auto* store = world_->service<SettingsStore>()) {
        for (const std::string& k : store->keys()) {
            auto v = store->get(k);
            if (!v) continue;
            store_at_open_ += " " + k + "=" +
                              std::visit(
                                  [](const auto& x) -> std::string {
                                      if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                                          return x;
                                      else
                                          return std::to_string(x);
                                  },
                                  *v);
        }
    }
    // Ad identifiers, store prefixes and links are build settings shipped with the content.
    game::AdIds::load((std::filesystem::path(resolve_content_dir(options_)) / "settings" / "build.json").string());
    world_->service<System>()->app_id = game::AdIds::ApplicationId();
    start_ad_network(data);
    // The grown-ups' volumes from the last run, before anything sounds.
    game::apply_volumes(*world_);
    if (options_.builtin_scene) {
        build_test_scene(*world_);
        return true;
    }
    auto* scenes = world_->service<SceneManager>();
    std::string first = options_.scene.empty() ? scenes->first_scene() : options_.scene;
    if (first.empty()) {
        error_ = "the content lists no scenes (build.json)";
        return false;
    }
    build_rating_dialog(*world_, *world_->service<RatingPrompt>());
    game::build_parental_gate(*world_);
    if (!scenes->load_now(*world_, first)) {
        error_ = "cannot load the scene " + first;
        return false;
    }
    return true;
}

void Session::start_ad_network(const std::filesystem::path& data) {
    // --ads FILE, else adnet.json in the data folder, else the defaults: every request filled.
    adnet::AdConfig config;
    std::string file = options_.ads;
    if (file.empty() && std::filesystem::exists(data / "adnet.json")) file = (data / "adnet.json").string();
    if (!file.empty()) {
        std::string error;
        config = adnet::load_ad_config(file, error);
        if (!error.empty()) log_error(error + "; the ad network fills every request");
    }
    if (config.seed == 0) config.seed = options_.seed;
    auto& net = world_->add_service<adnet::AdNetwork>(*world_, std::move(config));
    net.set_close_delay(game::AdIds::safety().fullScreenCloseDelay);
    // A window shows ads; headless they are events that close by themselves.
    if (!options_.headless) adnet::build_ad_views(*world_, net);
}

namespace {

std::string ui_outcome(const UiResult& r) { return r ? std::string() : r.reason; }

}  // namespace

std::string Session::press(Object& target) {
    // Text standing in the world (a door's number) is tapped where it shows.
    if (const TextMesh* text = target.get_component<TextMesh>(); text && !target.get_component<Selectable>()) {
        const Camera* cam = active_camera(*world_);
        const Screen* screen = world_->service<Screen>();
        auto place = cam && screen ? place_text(*text, *cam, screen->width, screen->height) : std::nullopt;
        if (!place) return target.path() + " is not in view";
        return ui_outcome(world_->service<UiSystem>()->tap(place->centre));
    }
    return ui_outcome(world_->service<UiSystem>()->press(target));
}
std::string Session::pointer_down(Object& target, vec2 offset) {
    return ui_outcome(world_->service<UiSystem>()->pointer_down(target, offset));
}
std::string Session::pointer_drag(Object& target, vec2 offset) {
    return ui_outcome(world_->service<UiSystem>()->pointer_drag(target, offset));
}
std::string Session::pointer_up(Object& target, std::optional<vec2> offset) {
    return ui_outcome(world_->service<UiSystem>()->pointer_up(target, offset));
}

std::string Session::tap(vec2 at) { return ui_outcome(world_->service<UiSystem>()->tap(at)); }

void Session::after_frame() {
    watches_.sample(*world_);
    Input* input = world_->service<Input>();
    if (input && input->key_pressed("Escape")) {
        if (Object* pause = find_bound_button("Ui_Manager", "pause_Button")) press(*pause);
    }
}
std::string Session::slide(Object& target, float value) {
    return ui_outcome(world_->service<UiSystem>()->slide(target, value));
}
std::string Session::choose(Object& target, int index) {
    return ui_outcome(world_->service<UiSystem>()->choose(target, index));
}
namespace {

// The trigger a script means by an object: its own, else the first under it.
Collider* trigger_of(Object& o) {
    for (Collider* c : o.get_components_in_children<Collider>())
        if (c->isTrigger && c->active_and_enabled()) return c;
    return nullptr;
}

// The solid shape that stands for the player body in trigger tests.
Collider* body_shape(Object& player) {
    for (Collider* c : player.get_components_in_children<Collider>())
        if (!c->isTrigger && c->active_and_enabled()) return c;
    return nullptr;
}

// Places the body so that its shape's centre lands on goal. The physics
// world sees the move at its next step, and the trigger events follow from it.
void place_body(Object& player, Collider* shape, vec3 goal) {
    vec3 from = shape ? shape->world_center() : player.position();
    player.set_position(player.position() + (goal - from));
    if (auto* rb = player.get_component<Rigidbody>()) rb->set_velocity(vec3(0));
}

}  // namespace

std::string Session::enter(Object& target) {
    Collider* trigger = trigger_of(target);
    if (!trigger) return target.path() + " has no enabled trigger";
    Object* player = world_->find_with_tag("Player");
    if (!player) return "no active object tagged Player";
    if (!world_->service<PhysicsWorld>()) return "no physics in this run";
    place_body(*player, body_shape(*player), trigger->world_center());
    return {};
}

std::string Session::leave(Object& target) {
    Collider* trigger = trigger_of(target);
    if (!trigger) return target.path() + " has no enabled trigger";
    Object* player = world_->find_with_tag("Player");
    if (!player) return "no active object tagged Player";
    if (!world_->service<PhysicsWorld>()) return "no physics in this run";
    Collider* shape = body_shape(*player);
    vec3 centre = trigger->world_center();
    vec3 from = shape ? shape->world_center() : player->position();
    // Step out sideways, on the side the body is already on, until the two
    // boxes around the shapes are apart with a little room to spare.
    vec3 dir = from - centre;
    dir.y = 0;
    dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : vec3(1, 0, 0);
    vec3 room = trigger->world_half_extents() + (shape ? shape->world_half_extents() : vec3(0)) + vec3(0.25f);
    float t = 1e9f;
    if (std::abs(dir.x) > 1e-4f) t = std::min(t, room.x / std::abs(dir.x));
    if (std::abs(dir.z) > 1e-4f) t = std::min(t, room.z / std::abs(dir.z));
    vec3 goal = centre + dir * t;
    goal.y = from.y;
    place_body(*player, shape, goal);
    return {};
}
std::string Session::store(const std::string& key, const std::string& value) {
    // Like the game's own writes: a value that cannot be saved is held for the
    // run and the store has logged why, so the script goes on.
    world_->service<SettingsStore>()->set_from_text(key, value);
    return {};
}
Object* Session::find_bound_button(std::string_view cls, std::string_view op) {
    return world_->service<UiSystem>()->find_bound_button(cls, op);
}

}  // namespace zd::app
