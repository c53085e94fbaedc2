/*
 * Fills the one global registry with the component classes of the engine and the game, and
 * registers the asset kinds beside them. The Session constructor calls it before adding any
 * service.
 */
#include "app/run/session.h"
#include "engine/anim/anim_assets.h"
#include "engine/anim/register.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/register.h"
#include "engine/controllers/register.h"
#include "engine/core/registry.h"
#include "engine/nav/register.h"
#include "engine/physics/register.h"
#include "engine/render/register.h"
#include "engine/scene/asset_database.h"
#include "engine/ui/register.h"
#include "game/ads/register.h"
#include "game/flow/register.h"
#include "game/rides/register.h"
#include "game/screens/register.h"
#include "game/settings/register.h"
#include "game/story/register.h"
#include "game/tasks/register.h"
#include "game/world/register.h"

// Each module registers its component classes here, once per run.
namespace zd::app {

// Defined beside the test scene, whose component class sits in an unnamed namespace and cannot be
// named from here.
void register_test_scene_classes(Registry& r);

void register_all_classes() {
    // The registry outlives a session, so a second Session in the same process returns early
    // instead of adding every class again.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    // engine modules
    register_physics(r);  // before the controllers, which build on its classes
    register_controllers(r);
    register_audio(r);
    register_nav(r);
    register_render(r);
    register_render_assets();
    register_ui(r);
    register_anim(r);
    register_anim_assets();
    register_asset_kind(AudioClip::kKind, [](const nlohmann::json& j, AssetContext&, std::string& error) {
        return std::static_pointer_cast<Asset>(AudioClip::from_json(j, &error));
    });
    // game subsystems
    register_test_scene_classes(r);
    game::register_game_ads(r);
    game::register_game_flow(r);
    game::register_game_screens(r);
    game::register_game_tasks(r);
    game::register_game_story(r);
    game::register_game_rides(r);
    game::register_game_world(r);
    game::register_game_settings(r);
    // Comes after every registration, so that it works on the full set of classes, whichever
    // module they belong to.
    r.resolve_targets();
}

}  // namespace zd::app
