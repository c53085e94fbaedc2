/*
 * Picks the rig afresh on each call; an installed source overwrites targetIndex first.
 */
#include "engine/controllers/bicycle_camera.h"

namespace zd {

Object* BicycleCamera::current_target() {
    if (source_) targetIndex = source_();
    if (targetIndex == 1) return girlRig.try_get();
    if (targetIndex == 2) return boyRig.try_get();
    return nullptr;
}

}  // namespace zd
