#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// The grown-ups' corner: the parental gate and the player's own settings.
void register_game_settings(Registry& registry);

}  // namespace zd::game
