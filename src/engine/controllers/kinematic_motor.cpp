/*
 * Moves a capsule body by sweeping it through solid colliders instead of simulating it. Callers
 * read the capsule with motor_shape_of and pass it to move_and_slide, which works on the capsule's
 * centre and writes the body's position once, at the end. Nothing is kept between calls, so fall
 * speed and the last grounded state are the caller's to hold. The sweeps, the overlap test and the
 * ground ray all filter through solid_world, so they agree on what is solid.
 */
#include "engine/controllers/kinematic_motor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace zd {

QueryFilter solid_world(const Object& body) {
    QueryFilter f;
    f.triggers = false;
    f.dynamic_bodies = false;
    f.ignore = &body;
    return f;
}

namespace {

vec3 capsule_offset(const Object& body, const MotorShape& s) {
    return body.rotation() * (s.center * body.lossy_scale());
}

// Moves c along delta up to the first hit, keeping a skin's distance.
// Returns the hit, if any.
std::optional<SweepHit> advance(PhysicsWorld& pw, const MotorShape& s, const QueryFilter& f,
                                vec3& c, vec3 delta) {
    float len = glm::length(delta);
    if (len < 1e-7f) return std::nullopt;
    auto hit = pw.sweep_capsule(s.radius, s.height, c, c + delta, f);
    if (!hit) {
        c += delta;
        return std::nullopt;
    }
    // The fraction is of the whole delta: a hit at 0.5 of a 0.1 move travels 0.045. The clamp at
    // zero keeps a body already within the skin where it is, rather than backing it off.
    float travel = std::max(0.0f, hit->fraction * len - kMotorSkin);
    c += delta / len * travel;
    return hit;
}

}  // namespace

MotorShape motor_shape_of(const Object& body) {
    MotorShape s;
    if (auto* cap = body.get_component<CapsuleCollider>()) {
        vec3 sc = glm::abs(body.lossy_scale());
        s.radius = cap->radius * std::max(sc.x, sc.z);
        s.height = cap->height * sc.y;
        // Left unscaled, because capsule_offset applies the scale; doing it here too would count
        // it twice.
        s.center = cap->center;
    }
    return s;
}

void make_kinematic_body(Object& body, const MotorShape& defaults) {
    bool has_solid = false;
    // Triggers do not count, so a body carrying nothing but triggers still gets a capsule.
    for (Collider* c : body.get_components<Collider>()) has_solid |= !c->isTrigger;
    if (!has_solid) {
        auto* cap = body.add_component<CapsuleCollider>();
        cap->radius = defaults.radius;
        cap->height = defaults.height;
        cap->center = defaults.center;
    }
    Rigidbody* rb = body.get_component<Rigidbody>();
    if (!rb) rb = body.add_component<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
}

MoveResult move_and_slide(PhysicsWorld& pw, Object& body, const MotorShape& s, vec3 motion,
                          float snap) {
    MoveResult r;
    QueryFilter f = solid_world(body);
    vec3 base = body.position();
    vec3 offset = capsule_offset(body, s);
    vec3 c = base + offset;

    // Something moved into us (a door, a platform): step out of it first.
    for (int i = 0; i < 4; ++i) {
        // Repeated because a push out of one collider can end inside another.
        auto pens = pw.capsule_penetrations(s.radius, s.height, c, f);
        if (pens.empty()) break;
        vec3 push{0};
        for (auto& p : pens) push += p.normal * (p.depth + kMotorSkin);
        c += push;
    }

    vec3 remaining{motion.x, 0, motion.z};
    vec3 wanted = remaining;
    for (int i = 0; i < 4 && glm::length(remaining) > 1e-6f; ++i) {
        float len = glm::length(remaining);
        vec3 before = c;
        auto hit = advance(pw, s, f, c, remaining);
        if (!hit) break;
        // Walkable slopes set this too, and they leave wall_normal as it was, zero if no wall was
        // met.
        r.blocked = true;
        remaining *= 1.0f - std::min(1.0f, glm::length(c - before) / len);
        vec3 n = hit->normal;
        // Walls push back only sideways, so that the body never climbs them.
        if (n.y < kWalkableNormalY) {
            n.y = 0;
            float nl = glm::length(n);
            if (nl < 1e-5f) break;
            n /= nl;
            r.wall_normal = n;
        }
        // Takes out the part going into the surface: (0.1, 0, 0.1) against normal (-1, 0, 0)
        // leaves (0, 0, 0.1). A walkable slope keeps the y of its normal, so there the rest of the
        // motion tilts uphill.
        remaining -= n * glm::dot(remaining, n);
        // Sliding never turns the body back against where it was asked to go.
        if (glm::dot(remaining, wanted) <= 0) break;
    }

    if (motion.y != 0) {
        if (auto hit = advance(pw, s, f, c, vec3(0, motion.y, 0))) {
            r.vertical_hit = true;
            if (motion.y < 0 && hit->normal.y >= kWalkableNormalY) r.grounded = true;
        }
    }
    if (!r.grounded && snap > 0 && motion.y <= 0) {
        // Tried on a copy, so that with no walkable ground within snap the body stays at its
        // height and falls normally.
        vec3 probe = c;
        auto hit = advance(pw, s, f, probe, vec3(0, -snap, 0));
        if (hit && hit->normal.y >= kWalkableNormalY) {
            c = probe;
            r.grounded = true;
        }
    }

    vec3 end = c - offset;
    body.set_position(end);
    // Includes the push out of overlaps and the snap, so it can differ from motion even when
    // nothing blocked.
    r.moved = end - base;
    return r;
}

bool ground_below(PhysicsWorld& pw, const Object& body, const MotorShape& s, float depth) {
    vec3 c = body.position() + capsule_offset(body, s);
    return pw.raycast(c, c - vec3(0, depth, 0), solid_world(body)).has_value();
}

}  // namespace zd
