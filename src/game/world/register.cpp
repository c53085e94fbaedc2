#include "game/world/register.h"

namespace zd::game {

void register_game_world(Registry& registry) {
    (void)registry;
}

}  // namespace zd::game
