#pragma once
// Dresses its object in one material picked at random from mats (cushions,
// towels: the same prefab in different colours).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/render/material_asset.h"

namespace zd::game {

class RandomMaterial : public Component {
  public:
    std::vector<std::shared_ptr<MaterialAsset>> mats;

    static void describe(ClassBuilder<RandomMaterial>& c);

  protected:
    void on_first_active() override;
};

}  // namespace zd::game
