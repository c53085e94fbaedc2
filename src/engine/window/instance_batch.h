#pragma once
// The CPU half of drawing the scene: instances grouped into one run per draw
// call and packed into the per-instance vertex data. Needs no GL, so the
// benchmark measures it without a display.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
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

// One instanced draw call over a run of instances: from the kept buffer
// (instances that stay put, uploaded when it changes) or from this frame's.
struct DrawRun {
    Shape shape = Shape::Box;
    bool coarse = false;       // the shape's cheaper mesh (far away)
    bool translucent = false;  // drawn after every opaque run, without depth writes
    bool kept = false;
    std::uint32_t first = 0, count = 0;  // in instances
};

// What one frame draws. The kept instances are the renderer's to hold on to:
// kept_version changes whenever kept does, and only then is it sent again.
struct DrawList {
    std::vector<float> kept;  // kInstanceFloats per instance
    std::uint64_t kept_version = 0;
    std::vector<float> frame;   // this frame's instances, likewise
    std::vector<DrawRun> runs;  // in drawing order
    int in_scene = 0;           // instances the scene shows anywhere, drawn or not

    int drawn() const {
        int n = 0;
        for (const DrawRun& r : runs) n += static_cast<int>(r.count);
        return n;
    }
};

// Whether a triangle facing the eye (wound anticlockwise about the normal
// pointing at it, in the world's coordinates) reaches the screen clockwise:
// so it does under a left-handed view and projection, not under a
// right-handed one.
bool front_faces_clockwise(const mat4& view, const mat4& projection);

// Writes one instance's kInstanceFloats at out.
void pack_instance(const DrawInstance& d, float* out);

// Reorders instances (opaque before translucent, then by shape; otherwise in
// their given order), fills staging with kInstanceFloats per instance and
// batches with the runs, in drawing order. Both outputs are reused buffers.
void build_batches(std::vector<DrawInstance>& instances, std::vector<float>& staging,
                   std::vector<DrawBatch>& batches);

}  // namespace zd::gfx
