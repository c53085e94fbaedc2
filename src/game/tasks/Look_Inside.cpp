/*
 * Shows the button when the player body makes contact and hides it when contact ends, ignoring
 * other bodies.
 */
#include "game/tasks/Look_Inside.h"

#include "game/tasks/station.h"

namespace zd::game {

void Look_Inside::on_collision_begin(Collider& body) {
    if (station::is_player_body(body)) Look_Inside_Button.set_active(true);
}

void Look_Inside::on_collision_end(Collider& body) {
    if (station::is_player_body(body)) Look_Inside_Button.set_active(false);
}

}  // namespace zd::game
