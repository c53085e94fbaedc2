#pragma once
// Unit meshes of the primitive shapes that our models are built from. Each is
// centred on the origin and fits a 1 x 1 x 1 box (the plane lies in XZ).
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace zd::gfx {

enum class Shape { Box, Sphere, Cylinder, Capsule, Cone, Plane, Count };

struct MeshData {
    std::vector<float> vertices;  // x y z nx ny nz
    std::vector<std::uint32_t> indices;
};

// Every shape but the plane is closed, its triangles wound anticlockwise
// seen from outside, and each is its own mirror image across x = 0.
inline bool closed_shape(Shape s) {
    return s != Shape::Plane;
}

// coarse: fewer segments round the round shapes, for what is far away (the
// box and the plane have no cheaper form).
MeshData make_shape(Shape shape, bool coarse = false);

}  // namespace zd::gfx
