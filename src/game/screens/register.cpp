/*
 * Ties each in-game screen class to a string name in the registry, spelled exactly like the class,
 * so renaming a class does not change its registered name.
 */
#include "game/screens/register.h"

#include "game/screens/Actors_Manager.h"
#include "game/screens/Alternate_Pause.h"
#include "game/screens/Level_Manager.h"
#include "game/screens/Timer.h"
#include "game/screens/Ui_Manager.h"

namespace zd::game {

void register_game_screens(Registry& registry) {
    registry.add<Level_Manager>("Level_Manager");
    registry.add<Ui_Manager>("Ui_Manager");
    registry.add<Timer>("Timer");
    registry.add<Actors_Manager>("Actors_Manager");
    registry.add<Alternate_Pause>("Alternate_Pause");
}

}  // namespace zd::game
