#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// The rides and moving props.
void register_game_rides(Registry& registry);

}  // namespace zd::game
