/*
 * Loads the main menu scene kDelay seconds after the component first becomes active.
 */
#include "game/flow/Splash.h"

#include "game/flow/scenes.h"

namespace zd::game {

void Splash::describe(ClassBuilder<Splash>& c) {
    c.op("MainMenu", &Splash::MainMenu);
}

void Splash::on_first_active() {
    // The operation is found by name, so this string must match the one in describe.
    invoke("MainMenu", kDelay);
}

void Splash::MainMenu() {
    load_scene(world(), scenes::kMainMenu);
}

}  // namespace zd::game
