#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// Splash, Main_Menu, Main_Loading, Loading_Gameplay, LoadScene,
// Chapter_Manager, Testing and the loading bars' LoadingPercent label.
void register_game_flow(Registry& registry);

}  // namespace zd::game
