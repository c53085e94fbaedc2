#pragma once
// A flat sprite in the world (the pieces of a guide trail on the ground),
// tinted by a colour. The renderer lays it flat in its object's XZ plane.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/render/sprite_asset.h"

namespace zd {

class SpriteRenderer : public Component {
  public:
    std::shared_ptr<SpriteAsset> sprite;
    Colour color;

    static void describe(ClassBuilder<SpriteRenderer>& c) {
        c.field("sprite", &SpriteRenderer::sprite).field("color", &SpriteRenderer::color);
    }
};

}  // namespace zd
