#include "game/world/RandomMaterial.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace zd::game {

void RandomMaterial::describe(ClassBuilder<RandomMaterial>& c) {
    c.field("mats", &RandomMaterial::mats);
}

// The renderer ends up with exactly one material slot: the parts that used
// other slots fall back to their own colours.
void RandomMaterial::on_first_active() {
    auto* renderer = object().get_component<MeshRenderer>();
    if (!renderer || mats.empty()) return;
    const int pick = world().random().range(0, static_cast<int>(mats.size()));
    renderer->materials = {mats[static_cast<std::size_t>(pick)]};
}

}  // namespace zd::game
