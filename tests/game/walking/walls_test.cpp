// The walking mesh as the shipped content bakes it: straight across the
// middle of every wall in the world no way leads, however thin the wall.
// Agents (Mom, the walkers, the story bot) follow the mesh, so a way through
// a wall has them push against it for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/gameplay_session.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_surface.h"

namespace zd::test {
namespace {

// A carving box at least this tall stands between a child and what is behind.
constexpr float kWallHeight = 1.8f;
// How far out from each face the way across starts: past an agent's radius and a cell.
constexpr float kOut = 1.0f;

struct Crossing {
    std::string wall;
    vec3 a, b;
    float thickness;
};

// The way straight across each wall's middle, from ground to ground, its
// thin side turned to the way.
std::vector<Crossing> crossings(World& world) {
    std::vector<Crossing> out;
    for (NavSurface* s : world.find_components<NavSurface>()) {
        if (!s->obstacle || !s->enabled() || !s->object().active_in_hierarchy()) continue;
        const Object& o = s->object();
        const mat4 m = o.world_matrix();
        const vec3 centre = vec3(m * vec4(s->center, 1));
        vec3 x = vec3(m * vec4(s->size.x, 0, 0, 0)), y = vec3(m * vec4(0, s->size.y, 0, 0)),
             z = vec3(m * vec4(0, 0, s->size.z, 0));
        if (glm::length(y) < kWallHeight || std::abs(glm::normalize(y).y) < 0.99f) continue;
        vec3 across = glm::length(x) < glm::length(z) ? x : z;
        const float thickness = glm::length(across);
        across.y = 0;
        if (thickness < 1e-3f) continue;
        across = glm::normalize(across);
        const vec3 foot = centre - y * 0.5f;
        const float reach = thickness * 0.5f + kOut;
        out.push_back({o.path(), foot - across * reach, foot + across * reach, thickness});
    }
    return out;
}

TEST(WalkingMesh, NoWayLeadsStraightThroughAWall) {
    for (int chapter : {1, 3}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        auto session = open_gameplay("walls", chapter);
        ASSERT_TRUE(session);
        NavMesh* mesh = session->world().service<NavMesh>();
        ASSERT_TRUE(mesh);
        for (int i = 0; i < 60 * 5 && !mesh->ready(); ++i) play_frame(*session);
        ASSERT_TRUE(mesh->ready());
        int checked = 0, thin = 0;
        for (const Crossing& c : crossings(session->world())) {
            // Ground on both sides near the wall (furniture may stand against it).
            NavHit from, to;
            if (!mesh->sample_position(c.a, 0.3f, from) || !mesh->sample_position(c.b, 0.3f, to))
                continue;
            NavHit hit;
            ASSERT_TRUE(mesh->raycast(from.position, to.position, hit)) << c.wall;
            EXPECT_TRUE(hit.hit) << "the walking mesh runs through " << c.wall << " ("
                                 << c.thickness << " m thick) at (" << (c.a.x + c.b.x) * 0.5f
                                 << ", " << (c.a.z + c.b.z) * 0.5f << ")";
            ++checked;
            if (c.thickness < 0.3f) ++thin;
        }
        EXPECT_GT(checked, 5);
        if (chapter == 1) {
            EXPECT_GT(thin, 3) << "the house's walls are 0.2 m";
        }
    }
}

}  // namespace
}  // namespace zd::test
