#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// Level_Manager, Ui_Manager, Timer, Actors_Manager and Alternate_Pause.
void register_game_screens(Registry& registry);

}  // namespace zd::game
