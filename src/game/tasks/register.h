#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// Home_Checkpoint, Zoo_Checkpoint, Final_Checkpoint, Final_Task,
// Water_Detection, Collider_Script, Look_Inside and Trail.
void register_game_tasks(Registry& registry);

}  // namespace zd::game
