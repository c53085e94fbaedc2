#include "engine/reflect/registry.h"
#include "app/session.h"

// Each module registers its component classes here, once per run.
namespace zd::app {

void register_test_scene_classes(Registry& r);

void register_all_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::global();
    // engine modules
    // game subsystems
    register_test_scene_classes(r);
    r.resolve_targets();
}

}  // namespace zd::app
