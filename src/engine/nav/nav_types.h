#pragma once
// Plain data shared by the navigation bake, the mesh queries and the agents.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace zd {

// Complete: the path reaches the target. Partial: the target lies on the mesh
// but cannot be reached (another island), or the search ran out of room; the
// path ends as close as it gets. Invalid: the start or the target is too far
// from the mesh (or there is no mesh), so there is no path at all.
enum class NavPathStatus { Complete, Partial, Invalid };
const char* nav_path_status_name(NavPathStatus s);

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<vec3> corners;  // start, turning points, end
    void clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
    float length() const;
};

struct NavHit {
    vec3 position{0};
    vec3 normal{0};  // raycast: the wall's normal in the ground plane
    float distance = 0;
    bool hit = false;  // raycast: a wall was met before the end
};

// Recast's knobs in world units. Every field takes part in the cache key.
struct NavBakeSettings {
    float cell_size = 0.3f;
    float cell_height = 0.2f;
    float agent_height = 2.0f;
    float agent_radius = 0.5f;
    float agent_max_climb = 0.4f;
    float agent_max_slope = 45.0f;  // degrees
    float region_min_size = 8;      // cells^(1/2), as Recast takes them
    float region_merge_size = 20;
    float edge_max_len = 12.0f;
    float edge_max_error = 1.3f;
    float detail_sample_dist = 6.0f;  // in cells
    float detail_sample_max_error = 1.0f;
};

// A box that removes walkable ground: its footprint in the ground plane (a
// convex polygon, x/z pairs) between two heights.
struct NavObstacle {
    std::vector<vec2> footprint;
    float y_min = 0, y_max = 0;
};

// The static input of a bake: a triangle soup (walkable where a triangle faces
// up no steeper than the slope limit; normal = cross(b - a, c - a)) and carving
// obstacles.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    std::vector<NavObstacle> obstacles;

    void add_triangles(const std::vector<vec3>& vertices, const std::vector<int>& indices);
    // A solid box of size around center in the space of m, faces pointing out.
    void add_box(const mat4& m, vec3 size, vec3 center = vec3(0));
    void add_obstacle(const mat4& m, vec3 size, vec3 center = vec3(0));
    bool empty() const { return tris.empty(); }
    int vertex_count() const { return static_cast<int>(verts.size() / 3); }
    int triangle_count() const { return static_cast<int>(tris.size() / 3); }
};

// Names a bake: the same geometry and settings give the same value.
std::uint64_t nav_input_hash(const NavGeometry& g, const NavBakeSettings& s);

}  // namespace zd
