#include "engine/window/instance_batch.h"

#include <algorithm>

namespace zd::gfx {

namespace {

// Anything the player can see through needs what lies behind it drawn first.
bool translucent(const DrawInstance& d) {
    return d.colour.a < 0.999f;
}

}  // namespace

void pack_instance(const DrawInstance& d, float* out) {
    const float* m = &d.model[0][0];
    std::copy(m, m + 16, out);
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
