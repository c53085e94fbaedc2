/*
 * Adds the task components to the registry under the names that scene content gives as "class".
 */
#include "game/tasks/register.h"

#include "game/tasks/Collider_Script.h"
#include "game/tasks/Final_Checkpoint.h"
#include "game/tasks/Final_Task.h"
#include "game/tasks/Home_Checkpoint.h"
#include "game/tasks/Look_Inside.h"
#include "game/tasks/Task_Station.h"
#include "game/tasks/Trail.h"
#include "game/tasks/Trail_Path.h"
#include "game/tasks/Water_Detection.h"
#include "game/tasks/Zoo_Checkpoint.h"
#include "engine/render/sprite_renderer.h"

namespace zd::game {

// Each string is matched by content, so renaming one breaks the scenes that use it.
void register_game_tasks(Registry& registry) {
    registry.add<Home_Checkpoint>("Home_Checkpoint");
    registry.add<Zoo_Checkpoint>("Zoo_Checkpoint");
    registry.add<Final_Checkpoint>("Final_Checkpoint");
    registry.add<Final_Task>("Final_Task");
    registry.add<Water_Detection>("Water_Detection");
    registry.add<Collider_Script>("Collider_Script");
    registry.add<Look_Inside>("Look_Inside");
    registry.add<Trail>("Trail");
    // This name must equal the one Trail_Path::describe passes to set_expansion, or the expansion
    // is filed under a different class.
    registry.add<Trail_Path>("Trail_Path");
    registry.add<Task_Station>("Task_Station");
}

}  // namespace zd::game
