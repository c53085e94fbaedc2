/*
 * On being disabled, copies its own object's position and rotation to each listed rider that still
 * resolves; the others are skipped.
 */
#include "game/rides/Ride_Stop.h"

#include "engine/core/object.h"

namespace zd::game {

void Ride_Stop::describe(ClassBuilder<Ride_Stop>& c) {
    c.field("riders", &Ride_Stop::riders);
}

void Ride_Stop::on_disabled() {
    for (const ObjectRef& who : riders)
        if (Object* body = who.try_get()) {
            body->set_position(object().position());
            body->set_rotation(object().rotation());
        }
}

}  // namespace zd::game
