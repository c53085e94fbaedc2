#pragma once
// The Bullet shapes the physics world makes, and the exact, cheap tests
// between shapes that stand in for Bullet's general ones where the world's
// hot paths meet them: a capsule query against a box face (walking on a
// floor, sliding along a wall), a query against a shape certainly out of its
// reach, a trigger pair of a box and a round shape. Each answers as Bullet's
// own routine would, or declines (nullopt / false) and leaves it to Bullet.
// Internal to the physics module.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/math.h"
#include "engine/physics/physics_body.h"

namespace zd {

inline constexpr float kMinExtent = 1e-3f;

// A box of these half extents (their absolute values, at least kMinExtent),
// its margin shrunk for very small boxes so that they keep their size.
std::unique_ptr<btBoxShape> make_box(vec3 half);
// An upright capsule, height end to end.
std::unique_ptr<btCapsuleShape> make_capsule(float radius, float height);

// The box round an upright capsule query, as Bullet's capsule would give it.
void upright_capsule_box(const btCapsuleShape& cap, vec3 centre, btVector3& lo, btVector3& hi);

// Bullet's narrow phase reports a sweep's hit only once the shapes come within
// a millimetre, and a penetration only below zero: a shape at least this far
// from the whole query can only answer "nothing", so the query skips it.
inline constexpr float kClearOfQuery = 0.003f;

// An upright capsule query: the capsule swept from one centre to another (the
// same centre for one that stays put), as the space it covers.
struct CapsuleProbe {
    vec3 from{0}, to{0};
    float half_core = 0;  // half the length of the segment inside the capsule
    float radius = 0;

    // Its extent along a unit axis.
    void project(vec3 n, float& lo, float& hi) const {
        float a = glm::dot(n, from), b = glm::dot(n, to);
        float reach = std::abs(n.y) * half_core + radius;
        lo = std::min(a, b) - reach;
        hi = std::max(a, b) + reach;
    }
    // Whether the shape's projection on n lies farther than kClearOfQuery
    // from the probe's, given the shape's centre and reach along n.
    bool apart_on(vec3 n, vec3 centre, float reach) const {
        float lo, hi;
        project(n, lo, hi);
        float c = glm::dot(n, centre);
        return c - reach > hi + kClearOfQuery || c + reach < lo - kClearOfQuery;
    }
};

// A cheap test of separating axes between the probe and one object's shape:
// true only when they are certainly apart. Boxes (their margin lies inside
// their size) use their faces; round shapes the line from them to the probe
// and the vertical.
bool clear_of(const CapsuleProbe& p, const btCollisionObject& o);

// Bullet's convex sweep: a hit once the gap is below a millimetre, and none
// while the motion does not close the gap (by more than its epsilon).
inline constexpr float kSweepContact = 0.001f;
inline constexpr float kSweepClosing = SIMD_EPSILON;

// Where the probe stands to a box when one face of the box is, all along the
// query, the part of it nearest to the probe's core: the core lies outside
// the face's plane and over its flat part (short of the rounded edges, with
// the radius to spare). The gap is then a difference of heights above the
// face and changes linearly along a sweep, as Bullet's convex routines find
// it at greater cost; walking on a floor or along a wall is this case.
struct FaceGap {
    vec3 normal{0};  // out of the face
    float start = 0;  // gap at the start, < 0 when overlapping
    float change = 0;  // over the whole sweep
    vec3 point{0};     // on the face, under the nearest end of the core at the start
};

std::optional<FaceGap> face_gap(const CapsuleProbe& p, const btCollisionObject& o);

// Whether a box and a capsule or sphere touch, as Bullet's own tests would
// have it: the shapes' cores (the box short of its rounding margin, the
// capsule's segment or the sphere's centre) no farther apart than their
// margins together. Empty for other shapes.
std::optional<bool> round_touches_box(const btCollisionObject& x, const btCollisionObject& y);

}  // namespace zd
