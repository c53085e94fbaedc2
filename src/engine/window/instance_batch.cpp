#include "engine/window/instance_batch.h"

#include <algorithm>

namespace zd::gfx {

namespace {

// Anything the player can see through needs what lies behind it drawn first.
bool translucent(const DrawInstance& d) {
    return d.colour.a < 0.999f;
}

}  // namespace

bool front_faces_clockwise(const mat4& view, const mat4& projection) {
    // A small triangle round the middle of the screen, anticlockwise there
    // by construction, taken back into the world: which way does it face?
    const mat4 back = glm::inverse(projection * view);
    auto world = [&](float x, float y) {
        vec4 p = back * vec4(x, y, 0.5f, 1);
        return vec3(p) / p.w;
    };
    const vec3 a = world(0, 0), b = world(0.1f, 0), c = world(0, 0.1f);
    const vec3 eye = vec3(glm::inverse(view)[3]);
    return glm::dot(glm::cross(b - a, c - a), eye - a) < 0;
}

void pack_instance(const DrawInstance& d, float* out) {
    const float* m = &d.model[0][0];
    std::copy(m, m + 16, out);
    // A mirroring matrix turns the mesh's winding inside out, and the far
    // side would be drawn instead of the near one. Each shape is its own
    // mirror image across x = 0, so flipping the x axis first draws the same
    // surface wound the right way round.
    if (glm::determinant(glm::mat3(d.model)) < 0)
        for (int i = 0; i < 4; ++i) out[i] = -out[i];
    out[16] = d.colour.r;
    out[17] = d.colour.g;
    out[18] = d.colour.b;
    out[19] = d.colour.a;
    out[20] = d.unlit;
}

void build_batches(std::vector<DrawInstance>& instances, std::vector<float>& staging,
                   std::vector<DrawBatch>& batches) {
    batches.clear();
    std::stable_sort(instances.begin(), instances.end(),
                     [](const DrawInstance& a, const DrawInstance& b) {
                         bool ta = translucent(a), tb = translucent(b);
                         if (ta != tb) return tb;
                         return a.shape < b.shape;
                     });
    staging.resize(instances.size() * kInstanceFloats);
    for (std::size_t i = 0; i < instances.size(); ++i) {
        const DrawInstance& d = instances[i];
        pack_instance(d, &staging[i * kInstanceFloats]);
        bool t = translucent(d);
        if (batches.empty() || batches.back().shape != d.shape || batches.back().translucent != t)
            batches.push_back({d.shape, t, i, 0});
        ++batches.back().count;
    }
}

}  // namespace zd::gfx
