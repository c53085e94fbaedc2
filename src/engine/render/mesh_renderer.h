#pragma once
// Shows a model at its object's transform. Enabling and disabling the
// component shows and hides it.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/material_asset.h"
#include "engine/render/model_asset.h"

namespace zd {

class MeshRenderer : public Component {
public:
    std::shared_ptr<ModelAsset> model;
    std::vector<std::shared_ptr<MaterialAsset>> materials;
    // Metres from the camera where the model has faded out (it starts at
    // four fifths of that): 0 lets the renderer choose by its size (only
    // small props fade), below 0 never fades.
    float fade_distance = 0;

    // The material of a part, or nullptr (then the part's colour alone).
    const MaterialAsset* material_for(const ModelPart& part) const;
    // Visible: enabled on an active object, with a model.
    bool visible() const { return active_and_enabled() && model != nullptr; }

    static void describe(ClassBuilder<MeshRenderer>& c);
};

}  // namespace zd
