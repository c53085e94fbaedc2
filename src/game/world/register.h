#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// The ambient world: animals, doors and drawers, crowds, cameras and effects.
void register_game_world(Registry& registry);

}  // namespace zd::game
