#pragma once
#include "engine/core/registry.h"

namespace zd {

// NavSurface, NavMeshAgent, CrowdGenerator, CrowdWalker.
void register_nav(Registry& r);

}  // namespace zd
