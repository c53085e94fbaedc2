/*
 * Turns on the group matching the saved player choice and turns nothing off, so a value that
 * matches neither leaves both groups as they were.
 */
#include "game/screens/Actors_Manager.h"

#include "game/core/prefs.h"

namespace zd::game {

void Actors_Manager::on_first_active() {
    const std::int32_t player = chosen_player(world());
    if (player == keys::kPlayerGirl) Girls.set_active(true);
    if (player == keys::kPlayerBoy) Boys.set_active(true);
}

}  // namespace zd::game
