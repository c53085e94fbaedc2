#include "engine/render/culling.h"

#include <algorithm>
#include <cmath>

#include "engine/render/model_asset.h"

namespace zd {

void Bounds::add(vec3 p) {
    if (empty) {
        lo = hi = p;
        empty = false;
        return;
    }
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
}

Bounds model_bounds(const ModelAsset& model) {
    Bounds b;
    for (const ModelPart& part : model.parts) {
        const mat4 m = part.matrix();
        // Every unit shape fits the cube of half a metre round the origin.
        for (int i = 0; i < 8; ++i) {
            vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            b.add(vec3(m * vec4(corner, 1)));
        }
    }
    return b;
}

Sphere world_sphere(const mat4& world, const Bounds& local) {
    if (local.empty) return {vec3(world[3]), 0};
    float scale2 = std::max({glm::dot(vec3(world[0]), vec3(world[0])),
                             glm::dot(vec3(world[1]), vec3(world[1])),
                             glm::dot(vec3(world[2]), vec3(world[2]))});
    return {vec3(world * vec4(local.centre(), 1)), local.radius() * std::sqrt(scale2)};
}

Frustum::Frustum(const mat4& m) {
    // Rows of the matrix (glm is column-major): clip = m * p.
    auto row = [&](int r) { return vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (vec4& p : planes_) {
        float len = glm::length(vec3(p));
        if (len > 0) p /= len;
    }
}

Frustum::Side Frustum::sphere(const Sphere& s) const {
    Side side = Side::Inside;
    for (const vec4& p : planes_) {
        float d = glm::dot(vec3(p), s.centre) + p.w;
        if (d < -s.radius) return Side::Outside;
        if (d < s.radius) side = Side::Crossing;
    }
    return side;
}

Frustum::Side Frustum::box(vec3 lo, vec3 hi) const {
    Side side = Side::Inside;
    for (const vec4& p : planes_) {
        const vec3 n(p);
        // The corners furthest along the plane's normal and against it.
        vec3 far(n.x >= 0 ? hi.x : lo.x, n.y >= 0 ? hi.y : lo.y, n.z >= 0 ? hi.z : lo.z);
        vec3 near(n.x >= 0 ? lo.x : hi.x, n.y >= 0 ? lo.y : hi.y, n.z >= 0 ? lo.z : hi.z);
        if (glm::dot(n, far) + p.w < 0) return Side::Outside;
        if (glm::dot(n, near) + p.w < 0) side = Side::Crossing;
    }
    return side;
}

float fade_alpha(float distance, float fade_distance) {
    if (fade_distance <= 0) return 1;
    const float start = fade_distance * kFadeStart;
    if (distance <= start) return 1;
    if (distance >= fade_distance) return 0;
    float t = (distance - start) / (fade_distance - start);
    // Eased at both ends: no visible step as the fade begins or ends.
    return 1 - t * t * (3 - 2 * t);
}

float default_fade_distance(float radius) {
    // About four pixels across in a 720-pixel-high view at 60 degrees: the
    // size of a dot the eye still notices among others.
    if (radius <= 0 || radius > 1.0f) return 0;
    return std::max(40.0f, radius * 300.0f);
}

bool coarse_at(float distance, float radius) {
    return distance > std::max(kCoarseMin, radius * kCoarsePerRadius);
}

}  // namespace zd
