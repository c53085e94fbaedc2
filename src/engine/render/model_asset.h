#pragma once
// A model built from primitive shapes, each with its own pose and colour
// relative to the object that shows it. Unit shapes fit a 1 x 1 x 1 box
// (the plane lies in XZ), so scale gives the size.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace zd {

// In the order of the renderer's unit meshes.
enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Cone, Plane };
const char* primitive_shape_name(PrimitiveShape s);

struct ModelPart {
    PrimitiveShape shape = PrimitiveShape::Box;
    vec3 position{0};
    quat rotation{1, 0, 0, 0};
    vec3 scale{1};
    Colour colour;
    int material = 0;  // index into the renderer's materials list; the part's colour tints it

    mat4 matrix() const;  // part space to model space
};

struct ModelAsset : Asset {
    static constexpr const char* kKind = "model";
    std::vector<ModelPart> parts;
    // Points in model space, in order, for what reads a mesh's vertices (a
    // track laid out as a line of points); not drawn.
    std::vector<vec3> vertices;
};

}  // namespace zd
