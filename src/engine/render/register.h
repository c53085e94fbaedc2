#pragma once
#include "engine/core/registry.h"

namespace zd {

// Registers MeshRenderer, Camera and Light, and the asset kinds "model",
// "material" and "sprite".
void register_render(Registry& registry);
void register_render_assets();

}  // namespace zd
