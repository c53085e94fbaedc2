#pragma once
// The CPU half of drawing the scene: instances grouped into one run per draw
// call and packed into the per-instance vertex data. Needs no GL, so the
// benchmark measures it without a display.
#include <cstddef>
#include <vector>

#include "engine/object/math.h"
#include "engine/window/primitives.h"

namespace zd::gfx {

struct DrawInstance {
    Shape shape = Shape::Box;
    mat4 model{1};
    vec4 colour{1};
    float unlit = 0;  // 1 = flat colour, no lighting
};

// One instanced draw call: count instances of one shape from first on.
struct DrawBatch {
    Shape shape = Shape::Box;
    bool translucent = false;  // drawn after every opaque batch, without depth writes
    std::size_t first = 0, count = 0;
};

// Floats per instance in the staging buffer: model matrix, colour, unlit.
inline constexpr int kInstanceFloats = 16 + 4 + 1;

// Reorders instances (opaque before translucent, then by shape; otherwise in
// their given order), fills staging with kInstanceFloats per instance and
// batches with the runs, in drawing order. Both outputs are reused buffers.
void build_batches(std::vector<DrawInstance>& instances, std::vector<float>& staging,
                   std::vector<DrawBatch>& batches);

}  // namespace zd::gfx
