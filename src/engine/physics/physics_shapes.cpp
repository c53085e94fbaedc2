/*
 * Builds box and capsule shapes from cleaned-up sizes, and answers closeness questions with plain
 * geometry. The tests treat a capsule as a core segment plus a radius, so each becomes a question
 * about points, projections or a segment. clear_of and face_gap measure the box with its margin
 * included, while round_touches_box takes the box without it and adds the margin to the reach
 * instead. Nothing is kept between calls: object positions come from the world transforms, which
 * must be current when a test runs.
 */
#include "engine/physics/physics_shapes.h"

#include <limits>

namespace zd {

namespace {

// Bullet's default margin, shrunk for very small boxes so that they keep their size.
constexpr float kBoxMargin = 0.04f;

// Distance squared from the segment a..b to the box |x| <= e, all in the
// box's own space. The squared distance along the segment is a sum of
// squares, one for each axis on which the point lies outside the box: a
// quadratic between the points where the segment crosses a face's plane,
// whose least value is found piece by piece.
float segment_box_distance2(vec3 a, vec3 b, vec3 e) {
    const vec3 d = b - a;
    auto at = [&](float t) {
        vec3 out = glm::max(glm::abs(a + t * d) - e, vec3(0));
        return glm::dot(out, out);
    };
    // Room for both ends and at most six crossings, two planes on each of three axes.
    float ts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to these faces never crosses their planes, and the division below
        // would be by zero.
        if (d[i] == 0) continue;
        for (float side : {-1.0f, 1.0f}) {
            float t = (side * e[i] - a[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    std::sort(ts, ts + n);
    float best = std::min(at(0), at(1));
    for (int k = 0; k + 1 < n && best > 0; ++k) {
        // No plane is crossed inside a piece, so its midpoint tells which axes lie outside for the
        // whole of it.
        float t0 = ts[k], t1 = ts[k + 1], mid = 0.5f * (t0 + t1);
        vec3 p = a + mid * d;
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(p[i]) <= e[i]) continue;
            float side = p[i] > 0 ? 1.0f : -1.0f;
            num += d[i] * (side * e[i] - a[i]);
            den += d[i] * d[i];
        }
        // num / den is where the quadratic's slope is zero, clamped to the piece. With a =
        // (3,0,0), b = (0,3,0) and e = (1,1,1), the middle piece runs from 1/3 to 2/3, num is 9
        // and den 18, so t = 0.5 and the squared distance is 0.5. A zero den means the distance is
        // constant there, so the midpoint will do.
        best = std::min(best, den > 0 ? at(std::clamp(num / den, t0, t1)) : at(mid));
    }
    return best;
}

}  // namespace

std::unique_ptr<btBoxShape> make_box(vec3 half) {
    half = glm::max(glm::abs(half), vec3(kMinExtent));
    auto box = std::make_unique<btBoxShape>(to_bt(half));
    // A smallest half extent of 0.1 gives a margin of 0.02; from 0.2 upwards it stays at 0.04.
    box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
    return box;
}

std::unique_ptr<btCapsuleShape> make_capsule(float radius, float height) {
    radius = std::max(std::abs(radius), kMinExtent);
    // Bullet wants the length between the cap centres: radius 0.5 and height 2 give 1. A height
    // below the diameter gives 0, in effect a sphere, taller than was asked for.
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, std::abs(height) - 2 * radius));
}

void upright_capsule_box(const btCapsuleShape& cap, vec3 centre, btVector3& lo, btVector3& hi) {
    const float r = cap.getRadius();
    const btVector3 half(r, r + cap.getHalfHeight(), r);
    lo = to_bt(centre) - half;
    hi = to_bt(centre) + half;
}

bool clear_of(const CapsuleProbe& p, const btCollisionObject& o) {
    const btTransform& t = o.getWorldTransform();
    const btMatrix3x3& basis = t.getBasis();
    vec3 centre = to_glm(t.getOrigin());
    auto axis = [&](int i) { return to_glm(basis.getColumn(i)); };
    switch (o.getCollisionShape()->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
            vec3 e = to_glm(box->getHalfExtentsWithMargin());
            // Only the box's own axes are tried, so a probe just off an edge or corner may get
            // false though it is apart.
            for (int i = 0; i < 3; ++i)
                if (p.apart_on(axis(i), centre, e[i])) return true;
            return false;
        }
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* shape = static_cast<const btConvexInternalShape*>(o.getCollisionShape());
            vec3 core{0};
            // A Bullet sphere reports its radius as its margin.
            float radius = shape->getMargin();
            if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
                auto* cap = static_cast<const btCapsuleShape*>(shape);
                core = axis(cap->getUpAxis()) * cap->getHalfHeight();
                radius = cap->getRadius();
            }
            auto apart = [&](vec3 n) {
                return p.apart_on(n, centre, std::abs(glm::dot(n, core)) + radius);
            };
            vec3 towards = 0.5f * (p.from + p.to) - centre;
            towards.y = 0;
            float len = glm::length(towards);
            // With the probe's middle straight above or below the centre there is no horizontal
            // direction to normalise, and the vertical alone decides.
            if (len > 1e-6f && apart(towards / len)) return true;
            return apart(vec3(0, 1, 0));
        }
        default:
            return false;
    }
}

std::optional<FaceGap> face_gap(const CapsuleProbe& p, const btCollisionObject& o) {
    if (o.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
    vec3 e = to_glm(box->getHalfExtentsWithMargin());
    // The extents include the margin, so the flat part ends one margin short of them. With extent
    // 1, margin 0.04 and radius 0.3, the core may lie up to 0.66 from the centre.
    float flat_edge = box->getMargin() + p.radius;
    const btTransform& t = o.getWorldTransform();
    vec3 centre = to_glm(t.getOrigin());
    vec3 axes[3] = {to_glm(t.getBasis().getColumn(0)), to_glm(t.getBasis().getColumn(1)),
                    to_glm(t.getBasis().getColumn(2))};
    const vec3 core(0, p.half_core, 0);
    // Both core ends at both ends of the sweep. The core covers the parallelogram between them, so
    // a linear bound that holds at these four holds throughout.
    const vec3 ends[4] = {p.from - core - centre, p.from + core - centre, p.to - core - centre,
                          p.to + core - centre};
    for (int i = 0; i < 3; ++i) {
        float side = glm::dot(ends[0], axes[i]) >= 0 ? 1.0f : -1.0f;
        vec3 n = side * axes[i];
        float lowest = std::numeric_limits<float>::infinity();
        for (const vec3& q : ends) lowest = std::min(lowest, glm::dot(q, n));
        if (lowest < e[i]) continue;
        // Giving up at once loses nothing: a core wholly outside another face would break this
        // bound for that face's axis too.
        for (int j = 0; j < 3; ++j) {
            if (j == i) continue;
            for (const vec3& q : ends)
                if (std::abs(glm::dot(q, axes[j])) > e[j] - flat_edge) return std::nullopt;
        }
        float lo = glm::dot(ends[0], n), hi = glm::dot(ends[1], n);
        vec3 near = lo <= hi ? ends[0] : ends[1];
        // With the face at 0.5, the nearer core end at 1.0 and radius 0.3, the gap starts at 0.2;
        // a change of -0.3 ends it at -0.1.
        float start = std::min(lo, hi) - e[i] - p.radius;
        float change = glm::dot(p.to - p.from, n);
        vec3 point = centre + near - n * (glm::dot(near, n) - e[i]);
        return FaceGap{n, start, change, point};
    }
    return std::nullopt;
}

std::optional<bool> round_touches_box(const btCollisionObject& x, const btCollisionObject& y) {
    const btCollisionObject* box = &x;
    const btCollisionObject* round = &y;
    // The pair may come in either order; two boxes fail the kind check below.
    if (box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) std::swap(box, round);
    if (box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    const int kind = round->getCollisionShape()->getShapeType();
    if (kind != CAPSULE_SHAPE_PROXYTYPE && kind != SPHERE_SHAPE_PROXYTYPE) return std::nullopt;
    auto* shape = static_cast<const btBoxShape*>(box->getCollisionShape());
    const btTransform to_box = box->getWorldTransform().inverse();
    const btTransform& t = round->getWorldTransform();
    // Stays zero for a sphere, whose segment is then a single point.
    btVector3 core(0, 0, 0);
    float radius;
    if (kind == CAPSULE_SHAPE_PROXYTYPE) {
        auto* cap = static_cast<const btCapsuleShape*>(round->getCollisionShape());
        core = t.getBasis().getColumn(cap->getUpAxis()) * cap->getHalfHeight();
        radius = cap->getRadius();
    } else {
        radius = static_cast<const btSphereShape*>(round->getCollisionShape())->getRadius();
    }
    vec3 a = to_glm(to_box(t.getOrigin() - core)), b = to_glm(to_box(t.getOrigin() + core));
    float reach = radius + shape->getMargin();
    return segment_box_distance2(a, b, to_glm(shape->getHalfExtentsWithoutMargin())) <=
           reach * reach;
}

}  // namespace zd
