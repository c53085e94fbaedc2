#pragma once
#include "engine/core/registry.h"

namespace zd::game {

// Target, Level_1, star_Cutscene, End_Cutscene, End_TimelIne, Test_Script,
// EndTimeline, Cutscene_reference, Cutscene_Off, Return_Home, Mom_Subtitles,
// Inform_Mom, Change_Clothes, Eat_Breakfast, Take_Bike and Go_To_Sleep.
void register_game_story(Registry& registry);

}  // namespace zd::game
