#include "game/world/register.h"

#include "game/world/Camera_Follow.h"
#include "game/world/CustomPopulateScript.h"
#include "game/world/Pointer.h"
#include "game/world/Population_Manager.h"

namespace zd::game {

void register_game_world(Registry& registry) {
    registry.add<Population_Manager>("Population_Manager");
    registry.add<CustomPopulateScript>("CustomPopulateScript");
    registry.add<Camera_Follow>("Camera_Follow");
    registry.add<Pointer>("Pointer");
}

}  // namespace zd::game
