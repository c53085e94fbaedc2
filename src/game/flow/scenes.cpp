/*
 * Passes a scene name to the scene manager found in the world. Callers get no result, so a failed
 * request shows only in the log.
 */
#include "game/flow/scenes.h"

#include <string>

#include "engine/scene/scene_manager.h"
#include "engine/trace/log.h"

namespace zd::game {

void load_scene(World& world, std::string_view name) {
    if (SceneManager* s = world.service<SceneManager>())
        s->load(std::string(name));
    else
        log_error("no scene manager to load " + std::string(name));
}

}  // namespace zd::game
