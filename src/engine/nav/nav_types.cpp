/*
 * Builds the geometry a navigation bake consumes and computes the key that names it. Boxes become
 * either triangles in one shared vertex and index list or obstacles, reduced to a convex x/z
 * footprint and a height range. The hash then reads settings, vertices, triangles and obstacles in
 * a fixed order, so appending the same shapes in another order gives another key.
 */
#include "engine/nav/nav_types.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zd {

const char* nav_path_status_name(NavPathStatus s) {
    switch (s) {
        case NavPathStatus::Complete:
            return "complete";
        case NavPathStatus::Partial:
            return "partial";
        case NavPathStatus::Invalid:
            return "invalid";
    }
    return "invalid";
}

float NavPath::length() const {
    float sum = 0;
    // Starts at 1, so an empty or single-corner path measures 0.
    for (std::size_t i = 1; i < corners.size(); ++i)
        sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
}

void NavGeometry::add_triangles(const std::vector<vec3>& vertices,
                                const std::vector<int>& indices) {
    // Taken before the vertices go in, because the caller's indices count from 0. With one box
    // already stored base is 8, so its index 2 becomes 10. One or two leftover indices at the end
    // are ignored.
    const int base = vertex_count();
    for (vec3 v : vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        for (std::size_t k = 0; k < 3; ++k) tris.push_back(base + indices[i + k]);
}

namespace {

std::array<vec3, 8> box_corners(const mat4& m, vec3 size, vec3 center) {
    std::array<vec3, 8> c;
    const vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 gives +x, -y, +z. kFaces relies
        // on this numbering.
        vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        c[i] = vec3(m * vec4(center + local, 1));
    }
    return c;
}

float cross2(vec2 o, vec2 a, vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Monotone chain; points on an edge are dropped.
std::vector<vec2> convex_hull(std::vector<vec2> p) {
    std::sort(p.begin(), p.end(),
              [](vec2 a, vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Also keeps p.size() - 1 below from wrapping on an empty list.
    if (p.size() < 3) return p;
    std::vector<vec2> h(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross2(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Walks back for the other half of the hull; t stops it from popping points of the first half.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross2(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The walk back ends on the starting point again, so the last entry is dropped.
    h.resize(k - 1);
    return h;
}

}  // namespace

void NavGeometry::add_box(const mat4& m, vec3 size, vec3 center) {
    auto c = box_corners(m, size, center);
    // Corner i has +x when bit 0, +y when bit 1, +z when bit 2. Each face is
    // wound so that cross(b - a, c - a) points out of the box (for a box whose
    // transform keeps handedness).
    static const int kFaces[12][3] = {
        {2, 6, 3}, {3, 6, 7},  // top (+y)
        {0, 1, 4}, {1, 5, 4},  // bottom (-y)
        {1, 3, 5}, {3, 7, 5},  // +x
        {0, 4, 2}, {2, 4, 6},  // -x
        {4, 5, 6}, {5, 7, 6},  // +z
        {0, 2, 1}, {1, 2, 3},  // -z
    };
    std::vector<vec3> v(c.begin(), c.end());
    std::vector<int> idx;
    for (auto& f : kFaces) idx.insert(idx.end(), {f[0], f[1], f[2]});
    add_triangles(v, idx);
}

void NavGeometry::add_obstacle(const mat4& m, vec3 size, vec3 center) {
    auto c = box_corners(m, size, center);
    NavObstacle o;
    // Seeded from a real corner, since the default 0 would stretch a box spanning 5 to 7 down to
    // 0.
    o.y_min = o.y_max = c[0].y;
    std::vector<vec2> flat;
    for (vec3 p : c) {
        flat.push_back({p.x, p.z});
        o.y_min = std::min(o.y_min, p.y);
        o.y_max = std::max(o.y_max, p.y);
    }
    o.footprint = convex_hull(flat);
    // A box flattened to a line or point in x/z leaves fewer than three hull points and adds no
    // obstacle.
    if (o.footprint.size() >= 3) obstacles.push_back(std::move(o));
}

namespace {

struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) {
        if (v == 0) v = 0;  // -0 and +0 name the same bake
        bytes(&v, sizeof v);
    }
    void i(std::int64_t v) { bytes(&v, sizeof v); }
};

}  // namespace

std::uint64_t nav_input_hash(const NavGeometry& g, const NavBakeSettings& s) {
    Fnv h;
    // Bump when the bake itself changes, so old cache files stop matching.
    h.i(4);
    for (float v : {s.cell_size, s.cell_height, s.agent_height, s.agent_radius, s.agent_max_climb,
                    s.agent_max_slope, s.region_min_size, s.region_merge_size, s.edge_max_len,
                    s.edge_max_error, s.detail_sample_dist, s.detail_sample_max_error})
        h.f(v);
    // Counts go in before their data so that values cannot slide between neighbouring lists and
    // give the same byte stream.
    h.i(static_cast<std::int64_t>(g.verts.size()));
    for (float v : g.verts) h.f(v);
    h.i(static_cast<std::int64_t>(g.tris.size()));
    for (int t : g.tris) h.i(t);
    h.i(static_cast<std::int64_t>(g.obstacles.size()));
    for (auto& o : g.obstacles) {
        h.i(static_cast<std::int64_t>(o.footprint.size()));
        for (vec2 p : o.footprint) h.f(p.x), h.f(p.y);
        h.f(o.y_min), h.f(o.y_max);
    }
    return h.h;
}

}  // namespace zd
