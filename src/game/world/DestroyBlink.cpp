/*
 * Schedules the object's destruction once, on first activation, kLifetime ahead.
 */
#include "game/world/DestroyBlink.h"

#include "engine/core/world.h"

namespace zd::game {

void DestroyBlink::on_first_active() { world().destroy(&object(), kLifetime); }

}  // namespace zd::game
