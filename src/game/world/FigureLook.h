#pragma once
// Dresses a person built from a few parts (head, body, legs, two arms) from
// a seed: the skin, the hair style and its colour, the clothes and their
// colours, and the height, each drawn from the lists given. One prefab so
// makes a whole crowd of different people. The parts' models take the
// colours through their material slots: the head 0 skin and 1 hair, the
// body 0 top and 1 trim, the legs 0 trousers and 1 shoes, the arms 0
// sleeve and 1 hand. A seed of 0 is taken from where the figure stands in
// the scene (its path and place among its siblings), so that the copies a
// crowd makes of one template each look different, and again the same on
// every run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/render/material_asset.h"
#include "engine/render/model_asset.h"

namespace zd::game {

class FigureLook : public Component {
  public:
    std::int32_t seed = 0;
    std::vector<Colour> skins, hairColours, tops, trims, bottoms, shoes;
    std::vector<std::shared_ptr<ModelAsset>> heads, bodies;
    ObjectRef head, body, legs, armL, armR;
    ObjectRef rig;  // scaled by the height drawn
    float heightMin = 0.94f;
    float heightMax = 1.06f;

    static void describe(ClassBuilder<FigureLook>& c);

    // What was drawn, as indices into the lists (-1 for an empty list).
    struct Look {
        int skin = -1, hair = -1, head = -1, body = -1, top = -1, trim = -1, bottom = -1,
            shoes = -1;
        float height = 1;
        bool operator==(const Look&) const = default;
    };
    // The look a seed gives with these lists.
    Look draw(std::uint32_t with_seed) const;
    // The seed in use: the field, or the one taken from the scene.
    std::uint32_t effective_seed() const;
    // Dresses the parts (done once, before the first frame).
    void apply();
    const Look& look() const { return look_; }
    bool applied() const { return applied_; }

  protected:
    void on_first_active() override { apply(); }

  private:
    Look look_;
    bool applied_ = false;
};

}  // namespace zd::game
