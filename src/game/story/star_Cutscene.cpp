/*
 * Plays the Starting_Scene cutscene once, at first activation; with an empty ref nothing plays.
 */
#include "game/story/star_Cutscene.h"

namespace zd::game {

void star_Cutscene::describe(ClassBuilder<star_Cutscene>& c) {
    c.field("Starting_Scene", &star_Cutscene::Starting_Scene);
}

void star_Cutscene::on_first_active() {
    if (CutscenePlayer* p = Starting_Scene.get()) p->play();
}

}  // namespace zd::game
