#pragma once
#include "engine/core/registry.h"

namespace zd {

// ThirdPersonController, FollowCamera, BicycleCamera, BicycleController,
// RideDestination, MakeWay.
// Needs register_physics first (the controllers add colliders and bodies).
void register_controllers(Registry& registry);

}  // namespace zd
