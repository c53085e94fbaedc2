/*
 * Names the primitive shapes and builds each part's transform.
 */
#include "engine/render/model_asset.h"

namespace zd {

const char* primitive_shape_name(PrimitiveShape s) {
    switch (s) {
        case PrimitiveShape::Box: return "box";
        case PrimitiveShape::Sphere: return "sphere";
        case PrimitiveShape::Cylinder: return "cylinder";
        case PrimitiveShape::Capsule: return "capsule";
        case PrimitiveShape::Cone: return "cone";
        case PrimitiveShape::Plane: return "plane";
    }
    return "?";
}

mat4 ModelPart::matrix() const {
    // Applies right to left: scale acts first, along the part's own axes, then rotation, then
    // position, so scaling does not skew a rotated part.
    return glm::translate(mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(mat4(1), scale);
}

}  // namespace zd
