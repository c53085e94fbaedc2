#pragma once
// How a surface looks: a colour, optionally a texture sprite, and whether
// lighting applies.
#include <memory>

#include "engine/object/math.h"
#include "engine/reflect/asset.h"
#include "engine/render/sprite_asset.h"

namespace zd {

struct MaterialAsset : Asset {
    static constexpr const char* kKind = "material";
    Colour colour;
    std::shared_ptr<SpriteAsset> texture;  // may be empty
    bool unlit = false;
};

}  // namespace zd
