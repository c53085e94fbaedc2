/*
 * Jumps straight to the gameplay scene for a fixed chapter, with each operation passing its number
 * to play.
 */
#include "game/flow/Testing.h"

#include "game/core/prefs.h"
#include "game/flow/scenes.h"

namespace zd::game {

void Testing::describe(ClassBuilder<Testing>& c) {
    c.op("Level1", &Testing::Level1).op("Level2", &Testing::Level2).op("Level3", &Testing::Level3);
}

void Testing::play(int chapter) {
    // Stored before the load is requested, so the gameplay scene finds the chapter when it opens.
    write_int(world(), keys::kLevel, chapter);
    load_scene(world(), scenes::kMainGameplay);
}

void Testing::Level1() {
    play(1);
}
void Testing::Level2() {
    play(2);
}
void Testing::Level3() {
    play(3);
}

}  // namespace zd::game
