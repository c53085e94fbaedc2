/*
 * Re-aims every frame, leaving the orientation alone while target is unresolved.
 */
#include "game/world/Pointer.h"

#include "engine/object/object.h"

namespace zd::game {

void Pointer::on_frame() {
    if (Object* t = target.try_get()) object().look_at(t->position(), kUp);
}

}  // namespace zd::game
