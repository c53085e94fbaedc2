/*
 * Builds the primitive meshes as interleaved positions and normals with triangle indices.
 * make_shape() picks a builder and its level of detail; the builders append vertices and then
 * index them relative to where they began. Vertices are repeated wherever two faces need different
 * normals, and round shapes repeat their first column at the end so that indexing needs no
 * wrap-around. Triangles run anticlockwise seen from the side their normal points to.
 */
#include "engine/window/primitives.h"

#include <cmath>

namespace zd::gfx {
namespace {

constexpr float kPi = 3.14159265358979f;

void vertex(MeshData& m, vec3 p, vec3 n) {
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// Six floats make a vertex, so this is also the index the next vertex will get; read it before
// appending.
std::uint32_t count(const MeshData& m) {
    return static_cast<std::uint32_t>(m.vertices.size() / 6);
}

// The corners go round the face, anticlockwise seen from the side n points to; the two triangles
// share the edge a to c. Nothing checks n against that order.
void quad(MeshData& m, vec3 a, vec3 b, vec3 c, vec3 d, vec3 n) {
    std::uint32_t i = count(m);
    vertex(m, a, n);
    vertex(m, b, n);
    vertex(m, c, n);
    vertex(m, d, n);
    m.indices.insert(m.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

MeshData box() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign = -1; sign <= 1; sign += 2) {
            vec3 n(0);
            n[axis] = static_cast<float>(sign);
            vec3 u(0), v(0);
            // The axes are taken in cyclic order, so u x v points along the positive axis. For
            // axis 0, u runs along y and v along z.
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            vec3 c = n * h;
            // On the negative side the same order would face inwards, so the second and fourth
            // corners change places.
            if (sign > 0)
                quad(m, c - u - v, c + u - v, c + u + v, c - u + v, n);
            else
                quad(m, c - u - v, c - u + v, c + u + v, c + u - v, n);
        }
    }
    return m;
}

// Makes (rings + 1) * (segments + 1) vertices, 13 * 19 = 247 by default, from the top pole down.
// Keep segments even: an odd count puts no point opposite theta = 0 and breaks the mirror symmetry
// across x = 0.
MeshData sphere(int rings = 12, int segments = 18) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            vertex(m, n * 0.5f, n);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = static_cast<std::uint32_t>(r * (segments + 1) + s);
            std::uint32_t b = a + static_cast<std::uint32_t>(segments + 1);
            // In the first and last rings one edge shrinks to the pole, so one triangle of each
            // pair there has practically no area.
            m.indices.insert(m.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return m;
}

// A tube from y = -0.5 to 0.5 with radii r0 (bottom) and r1 (top), capped.
MeshData tube(float r0, float r1, int segments = 20) {
    MeshData m;
    // With a height of 1, the side rises 1 while the radius changes by r1 - r0, so its normal is 1
    // outwards and r0 - r1 up. The cone (0.5 to 0) gets (1, 0.5) before normalising, the cylinder
    // (1, 0).
    float slope = (r0 - r1);
    for (int s = 0; s <= segments; ++s) {
        float t = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        vec3 dir(std::cos(t), 0, std::sin(t));
        vec3 n = glm::normalize(vec3(dir.x, slope, dir.z));
        // Bottom vertices get even indices and top ones odd, which the side triangles below rely
        // on.
        vertex(m, dir * r0 + vec3(0, -0.5f, 0), n);
        vertex(m, dir * r1 + vec3(0, 0.5f, 0), n);
    }
    for (int s = 0; s < segments; ++s) {
        std::uint32_t a = static_cast<std::uint32_t>(s * 2);
        m.indices.insert(m.indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? 0.5f : -0.5f;
        float r = cap ? r1 : r0;
        // The cone's tip has no radius and so gets no cap.
        if (r <= 0) continue;
        vec3 n(0, cap ? 1.0f : -1.0f, 0);
        // Read before the centre is appended, so the rim starts at centre + 1. The rim is not
        // shared with the side because its normals are vertical.
        std::uint32_t centre = count(m);
        vertex(m, vec3(0, y, 0), n);
        for (int s = 0; s <= segments; ++s) {
            float t = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            vertex(m, vec3(std::cos(t) * r, y, std::sin(t) * r), n);
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
            if (cap)
                m.indices.insert(m.indices.end(), {centre, a + 1, a});
            else
                m.indices.insert(m.indices.end(), {centre, a, a + 1});
        }
    }
    return m;
}

// A capsule of height 1 and diameter 0.5: a tube with two half spheres.
MeshData capsule(int rings = 8, int segments = 18) {
    MeshData m;
    const float r = 0.25f, half = 0.25f;
    // The equator is written twice, once per half sphere. With rings = 8, rows 8 and 9 both have k
    // = 8 but sit at y = 0.25 and -0.25, and the band between them is the straight side.
    for (int ring = 0; ring <= rings * 2 + 1; ++ring) {
        bool top = ring <= rings;
        int k = top ? ring : ring - 1;
        float phi = kPi * static_cast<float>(k) / static_cast<float>(rings * 2);
        float yoff = top ? half : -half;
        for (int s = 0; s <= segments; ++s) {
            float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            vertex(m, n * r + vec3(0, yoff, 0), n);
        }
    }
    // Counts the bands between rows, one fewer than the rows: 17 bands for 18 rows by default.
    int rows = rings * 2 + 1;
    for (int ring = 0; ring < rows; ++ring)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = static_cast<std::uint32_t>(ring * (segments + 1) + s);
            std::uint32_t b = a + static_cast<std::uint32_t>(segments + 1);
            m.indices.insert(m.indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    return m;
}

MeshData plane() {
    MeshData m;
    quad(m, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
    return m;
}

}  // namespace

// Coarse cuts the sphere from 12 * 18 * 6 = 1296 indices to 6 * 10 * 6 = 360. Count, or a value
// outside the enum, yields a box, so the result is not empty.
MeshData make_shape(Shape shape, bool coarse) {
    switch (shape) {
        case Shape::Box:
            return box();
        case Shape::Sphere:
            return coarse ? sphere(6, 10) : sphere();
        case Shape::Cylinder:
            return tube(0.5f, 0.5f, coarse ? 10 : 20);
        case Shape::Capsule:
            return coarse ? capsule(3, 10) : capsule();
        case Shape::Cone:
            return tube(0.5f, 0.0f, coarse ? 10 : 20);
        case Shape::Plane:
            return plane();
        case Shape::Count:
            break;
    }
    return box();
}

}  // namespace zd::gfx
