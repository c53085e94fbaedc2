#pragma once
// The scenes the flow moves between, and loading one by name.
#include <string_view>

#include "engine/core/world.h"

namespace zd::game {

namespace scenes {
inline constexpr std::string_view kMainMenu = "Main_Menu";
inline constexpr std::string_view kMainGameplay = "Main_Gameplay";
}  // namespace scenes

// At the end of this frame; the current scene stays (with a log line) when
// there is no scene manager.
void load_scene(World& world, std::string_view name);

}  // namespace zd::game
