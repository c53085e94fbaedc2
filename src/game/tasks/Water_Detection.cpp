/*
 * Filters trigger entries by the player tag, then asks each manager in turn, ignoring both
 * results.
 */
#include "game/tasks/Water_Detection.h"

#include "game/tasks/station.h"

namespace zd::game {

void Water_Detection::on_trigger_enter(Collider& body) {
    if (!station::is_player_body(body)) return;
    station::fail_level(Manager1);
    station::fail_level(Manager2);
}

}  // namespace zd::game
