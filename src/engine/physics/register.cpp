/*
 * Registers the physics components with Collider first, since inherit copies only what the global
 * registry already holds when it is called.
 */
#include "engine/physics/register.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace zd {

void register_physics(Registry& registry) {
    registry.add<Collider>("Collider");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<Rigidbody>("Rigidbody");
}

}  // namespace zd
