#include "game/rides/register.h"

namespace zd::game {

void register_game_rides(Registry& registry) {
    (void)registry;
}

}  // namespace zd::game
