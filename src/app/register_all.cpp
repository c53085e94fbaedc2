#include "engine/reflect/registry.h"
#include "app/session.h"
#include "engine/audio/register.h"
#include "engine/nav/register.h"
#include "engine/render/register.h"

// Each module registers its component classes here, once per run.
namespace zd::app {

void register_test_scene_classes(Registry& r);

void register_all_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    // engine modules
    register_audio(r);
    register_nav(r);
    register_render(r);
    register_render_assets();
    // game subsystems
    register_test_scene_classes(r);
    r.resolve_targets();
}

}  // namespace zd::app
