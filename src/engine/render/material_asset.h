#pragma once
// How a surface looks: a colour, optionally a texture sprite, and whether
// lighting applies.
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/render/sprite_asset.h"

namespace zd {

struct MaterialAsset : Asset {
    static constexpr const char* kKind = "material";
    Colour colour;
    std::shared_ptr<SpriteAsset> texture;  // may be empty
    bool unlit = false;
};

}  // namespace zd
