/*
 * Swaps the opening cutscene for character selection through two delayed calls, with the fade
 * object on from start to end.
 */
#include "game/story/End_Cutscene.h"

namespace zd::game {

void End_Cutscene::describe(ClassBuilder<End_Cutscene>& c) {
    c.field("Starting_Cutscene", &End_Cutscene::Starting_Cutscene)
        .field("Character_Select", &End_Cutscene::Character_Select)
        .field("FadeOff", &End_Cutscene::FadeOff)
        .field("Character_Camera", &End_Cutscene::Character_Camera)
        .op("Endd_Cutscene", &End_Cutscene::Endd_Cutscene)
        .op("One", &End_Cutscene::One)
        .op("Two", &End_Cutscene::Two);
}

void End_Cutscene::on_first_active() {
    Endd_Cutscene();
}

void End_Cutscene::Endd_Cutscene() {
    FadeOff.set_active(true);
    // Both delays count from here: One swaps the sets at 2 seconds, and Two drops the fade at 6,
    // leaving 4 seconds of cover after the swap. The names are those registered with op.
    invoke("One", 2.0f);
    invoke("Two", 6.0f);
}

void End_Cutscene::One() {
    Starting_Cutscene.set_active(false);
    Character_Select.set_active(true);
    Character_Camera.set_active(true);
}

void End_Cutscene::Two() {
    FadeOff.set_active(false);
}

}  // namespace zd::game
