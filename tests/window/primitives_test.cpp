// The unit meshes every model is drawn with. The renderer leaves out the
// triangles facing away from the camera, so a closed shape wound the wrong
// way round shows its inside; and it draws a mirrored instance as the shape's
// own mirror image, which only works when every shape is one.
#include "engine/window/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/window/instance_batch.h"

namespace {

using namespace zd;
using gfx::Shape;

vec3 position(const gfx::MeshData& m, std::uint32_t i) {
    return {m.vertices[i * 6], m.vertices[i * 6 + 1], m.vertices[i * 6 + 2]};
}
vec3 normal(const gfx::MeshData& m, std::uint32_t i) {
    return {m.vertices[i * 6 + 3], m.vertices[i * 6 + 4], m.vertices[i * 6 + 5]};
}

struct Level {
    Shape shape;
    bool coarse;
    std::string name() const {
        return std::to_string(static_cast<int>(shape)) + (coarse ? " coarse" : " fine");
    }
};

std::vector<Level> closed_levels() {
    std::vector<Level> out;
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s)
        if (gfx::closed_shape(static_cast<Shape>(s)))
            for (bool coarse : {false, true}) out.push_back({static_cast<Shape>(s), coarse});
    return out;
}

TEST(Primitives, ClosedShapesAreWoundAnticlockwiseFromOutside) {
    for (const Level& level : closed_levels()) {
        const gfx::MeshData m = gfx::make_shape(level.shape, level.coarse);
        ASSERT_EQ(m.indices.size() % 3, 0u) << level.name();
        int faces = 0;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            const vec3 face =
                glm::cross(position(m, b) - position(m, a), position(m, c) - position(m, a));
            if (glm::length(face) < 1e-7f) continue;  // the cone's tip and the poles
            ++faces;
            // The way the triangle faces agrees with the normals it is lit by,
            // and both point away from the shape's middle.
            const vec3 lit = normal(m, a) + normal(m, b) + normal(m, c);
            const vec3 centre = (position(m, a) + position(m, b) + position(m, c)) / 3.0f;
            EXPECT_GT(glm::dot(face, lit), 0) << level.name() << ", triangle " << t / 3;
            EXPECT_GT(glm::dot(face, centre), 0) << level.name() << ", triangle " << t / 3;
        }
        EXPECT_GT(faces, 0) << level.name();
    }
}

TEST(Primitives, EveryShapeIsItsOwnMirrorImage) {
    for (int s = 0; s < static_cast<int>(Shape::Count); ++s)
        for (bool coarse : {false, true}) {
            const gfx::MeshData m = gfx::make_shape(static_cast<Shape>(s), coarse);
            const std::uint32_t n = static_cast<std::uint32_t>(m.vertices.size() / 6);
            for (std::uint32_t i = 0; i < n; ++i) {
                const vec3 p = position(m, i) * vec3(-1, 1, 1);
                bool found = false;
                for (std::uint32_t j = 0; j < n && !found; ++j)
                    found = glm::distance(position(m, j), p) < 1e-5f;
                EXPECT_TRUE(found)
                    << "shape " << s << (coarse ? " coarse" : " fine") << ", vertex " << i;
            }
        }
}

TEST(Primitives, AMirroredInstanceIsPackedTurningTheSameSurfaceOutwards) {
    gfx::DrawInstance d;
    d.model = glm::translate(mat4(1), vec3(2, 0, -3)) * glm::rotate(mat4(1), 0.7f, vec3(0, 1, 0)) *
              glm::scale(mat4(1), vec3(1, 2, -0.5f));
    float packed[gfx::kInstanceFloats];
    gfx::pack_instance(d, packed);
    mat4 drawn;
    std::copy(packed, packed + 16, &drawn[0][0]);
    EXPECT_GT(glm::determinant(glm::mat3(drawn)), 0);
    // The box's corners land where they did, in another order.
    std::vector<vec3> want, got;
    for (int i = 0; i < 8; ++i) {
        const vec4 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f,
                          1);
        want.push_back(vec3(d.model * corner));
        got.push_back(vec3(drawn * corner));
    }
    for (const vec3& w : want)
        EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                                [&](const vec3& g) { return glm::distance(g, w) < 1e-5f; }))
            << w.x << " " << w.y << " " << w.z;

    // One that mirrors nothing is packed as it is.
    d.model = glm::scale(mat4(1), vec3(1, 2, 0.5f));
    gfx::pack_instance(d, packed);
    EXPECT_EQ(packed[0], 1);
    EXPECT_EQ(packed[5], 2);
}

// Every triangle of a box turned to the camera must be what the renderer
// takes for a front face, the game's left-handed camera and a right-handed
// one alike; the triangles turned away are left out.
TEST(Primitives, TheFacesTurnedToTheCameraAreTheFrontOnes) {
    World world;
    Object* eye = world.create_object("Camera");
    eye->set_position({3, 4, -6});
    eye->set_euler({25, -20, 0});
    Camera* cam = eye->add_component<Camera>();
    const vec3 at = eye->position();
    struct Setup {
        const char* name;
        mat4 view, projection;
    } setups[] = {
        {"the game's camera", cam->view_matrix(), cam->projection_matrix(16.0f / 9)},
        {"right-handed", glm::lookAt(at, vec3(0), vec3(0, 1, 0)),
         glm::perspective(glm::radians(60.0f), 16.0f / 9, 0.1f, 100.0f)},
    };
    const gfx::MeshData box = gfx::make_shape(Shape::Box);
    const mat4 model = glm::rotate(mat4(1), 0.4f, vec3(0, 1, 0));
    for (const Setup& s : setups) {
        const bool clockwise = gfx::front_faces_clockwise(s.view, s.projection);
        int seen = 0;
        for (std::size_t t = 0; t < box.indices.size(); t += 3) {
            vec3 w[3];
            vec2 screen[3];
            for (int k = 0; k < 3; ++k) {
                w[k] = vec3(model * vec4(position(box, box.indices[t + k]), 1));
                const vec4 clip = s.projection * s.view * vec4(w[k], 1);
                screen[k] = vec2(clip) / clip.w;
            }
            const vec3 outwards = glm::cross(w[1] - w[0], w[2] - w[0]);
            const bool turned_to_camera = glm::dot(outwards, at - w[0]) > 0;
            const vec2 u = screen[1] - screen[0], v = screen[2] - screen[0];
            const bool drawn_clockwise = u.x * v.y - u.y * v.x < 0;
            EXPECT_EQ(drawn_clockwise == clockwise, turned_to_camera)
                << s.name << ", triangle " << t / 3;
            seen += turned_to_camera;
        }
        EXPECT_GT(seen, 0) << s.name;
    }
}

}  // namespace
