#pragma once
// A flip-book: shows eleven materials in turn on its own object's renderer,
// a tenth of a second each, then starts over.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"

namespace zd::game {

class Plane_Animation : public Component {
  public:
    static constexpr std::int32_t kFrames = 11;

    std::vector<std::shared_ptr<MaterialAsset>> Images;
    std::int32_t i = 0;
    MeshRenderer* rend = nullptr;

    static void describe(ClassBuilder<Plane_Animation>& c) {
        c.field("Images", &Plane_Animation::Images)
            .field("i", &Plane_Animation::i)
            .op("ChangeImage", &Plane_Animation::ChangeImage);
    }

    void ChangeImage();

  protected:
    void on_first_active() override { ChangeImage(); }
};

}  // namespace zd::game
