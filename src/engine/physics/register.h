#pragma once
#include "engine/core/registry.h"

namespace zd {

// Collider (abstract), BoxCollider, SphereCollider, CapsuleCollider, Rigidbody.
// The shapes take over Collider's fields through the global registry.
void register_physics(Registry& registry);

}  // namespace zd
