/*
 * Switches two lists of objects when a tagged body enters, with reached as the latch that ignores
 * later entries.
 */
#include "engine/controllers/ride_destination.h"

#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace zd {

void RideDestination::on_trigger_enter(Collider& body) {
    if (reached || !body.object().compare_tag(riderTag)) return;
    reached = true;
    for (auto& o : show) o.set_active(true);
    for (auto& o : hide) o.set_active(false);
}

}  // namespace zd
