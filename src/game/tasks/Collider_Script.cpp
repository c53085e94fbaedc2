/*
 * Reads the crowds' own active flags whenever the player body enters and flips them, keeping no
 * state itself; with neither active, nothing changes.
 */
#include "game/tasks/Collider_Script.h"

#include "game/tasks/station.h"

namespace zd::game {

void Collider_Script::on_trigger_enter(Collider& body) {
    if (!station::is_player_body(body)) return;
    if (population1.active_self()) {
        population1.set_active(false);
        population2.set_active(true);
    } else if (population2.active_self()) {
        population2.set_active(false);
        population1.set_active(true);
    }
}

}  // namespace zd::game
