/*
 * Switches its own object on at each stay report from a body tagged "Collider" and off when such a
 * body exits, ignoring other bodies.
 */
#include "game/world/Population_Manager.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace zd::game {

namespace {
bool is_marker(const Collider& body) { return body.object().compare_tag("Collider"); }
}  // namespace

void Population_Manager::on_trigger_stay(Collider& body) {
    if (is_marker(body)) object().set_active(true);
}

void Population_Manager::on_trigger_exit(Collider& body) {
    if (is_marker(body)) object().set_active(false);
}

}  // namespace zd::game
