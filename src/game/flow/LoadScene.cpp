/*
 * Passes the scene name held in its field to load_scene when Load is called.
 */
#include "game/flow/LoadScene.h"

#include "game/flow/scenes.h"

namespace zd::game {

void LoadScene::describe(ClassBuilder<LoadScene>& c) {
    c.field("sceneName", &LoadScene::sceneName).op("Load", &LoadScene::Load);
}

void LoadScene::Load() {
    load_scene(world(), sceneName);
}

}  // namespace zd::game
