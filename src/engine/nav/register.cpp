/*
 * Enters the navigation components in the registry under the names given here; NavAgent goes by
 * NavMeshAgent.
 */
#include "engine/nav/register.h"

#include "engine/nav/crowd_generator.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_surface.h"

namespace zd {

void register_nav(Registry& r) {
    r.add<NavSurface>("NavSurface");
    r.add<NavAgent>("NavMeshAgent");
    r.add<CrowdGenerator>("CrowdGenerator");
    r.add<CrowdWalker>("CrowdWalker");
}

}  // namespace zd
