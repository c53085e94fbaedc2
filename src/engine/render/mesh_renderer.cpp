/*
 * Picks a model part's material from the renderer's list by index.
 */
#include "engine/render/mesh_renderer.h"

namespace zd {

const MaterialAsset* MeshRenderer::material_for(const ModelPart& part) const {
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (part.material < 0 || static_cast<std::size_t>(part.material) >= materials.size()) return nullptr;
    return materials[static_cast<std::size_t>(part.material)].get();
}

void MeshRenderer::describe(ClassBuilder<MeshRenderer>& c) {
    c.field("model", &MeshRenderer::model)
        .field("materials", &MeshRenderer::materials)
        .field("fade_distance", &MeshRenderer::fade_distance);
}

}  // namespace zd
