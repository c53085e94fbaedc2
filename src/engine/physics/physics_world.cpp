#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/compat/bit.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/rigidbody.h"
#include "engine/trace/log.h"

namespace zd {

namespace {

// Solid colliders closer than this count as touching: resting and sliding
// contacts sit a hair apart, and contact events must not flicker.
constexpr float kContactSlop = 0.01f;
// Bullet's default margin, shrunk for very small boxes so that they keep their size.
constexpr float kBoxMargin = 0.04f;
constexpr float kMinExtent = 1e-3f;
constexpr float kTeleportDistance = 2.0f;

std::unique_ptr<btBoxShape> make_box(vec3 half) {
    half = glm::max(glm::abs(half), vec3(kMinExtent));
    auto box = std::make_unique<btBoxShape>(to_bt(half));
    box->setMargin(std::min(kBoxMargin, 0.2f * std::min({half.x, half.y, half.z})));
    return box;
}

std::unique_ptr<btCapsuleShape> make_capsule(float radius, float height) {
    radius = std::max(std::abs(radius), kMinExtent);
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, std::abs(height) - 2 * radius));
}

template <class V>
bool finite(const V& v) {
    for (int i = 0; i < V::length(); ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Bullet's pair cache finds a proxy's pairs by walking all of them, so that
// taking N bodies out of a world of some N pairs (a scene unloading, the
// world going) costs N squared. This one keeps each body's partners on the
// body and walks only those; a proxy with no body behind it falls back to
// the walk.
class PairCache final : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
        const int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
        if (pair && getNumOverlappingPairs() > before) {
            if (auto* list = partners(a)) list->push_back(b);
            if (auto* list = partners(b)) list->push_back(a);
        }
        return pair;
    }

    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* d) override {
        const int before = getNumOverlappingPairs();
        void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, d);
        if (getNumOverlappingPairs() < before) {
            unlink(a, b);
            unlink(b, a);
        }
        return info;
    }

    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* d) override {
        auto* list = partners(proxy);
        if (!list) return btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, d);
        for (btBroadphaseProxy* other : *list)
            if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, d);
    }

    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* d) override {
        auto* list = partners(proxy);
        if (!list) return btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, d);
        // Taken first: every removal below unlinks, and a pair that somehow
        // is not there must not loop.
        std::vector<btBroadphaseProxy*> others;
        others.swap(*list);
        for (btBroadphaseProxy* other : others) removeOverlappingPair(proxy, other, d);
    }

private:
    static std::vector<btBroadphaseProxy*>* partners(btBroadphaseProxy* proxy) {
        PhysicsBody* b = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return b ? &b->partners : nullptr;
    }
    static void unlink(btBroadphaseProxy* from, btBroadphaseProxy* other) {
        auto* list = partners(from);
        if (!list) return;
        if (auto it = std::find(list->begin(), list->end(), other); it != list->end()) {
            *it = list->back();
            list->pop_back();
        }
    }
};

bool excluded(const PhysicsBody* b, const QueryFilter& f) {
    if (!b) return true;
    if (!f.triggers && b->trigger) return true;
    if (!f.dynamic_bodies && b->role == BodyRole::Dynamic) return true;
    if (f.ignore && (b->object == f.ignore || b->object->is_descendant_of(f.ignore))) return true;
    return false;
}

bool excluded(const btBroadphaseProxy* proxy, const QueryFilter& f) {
    // The proxy's group tells triggers and dynamic bodies apart without a
    // look at the body behind it.
    const int group = proxy->m_collisionFilterGroup;
    if (!f.triggers && (group & (kStaticTrigger | kKinematicTrigger | kDynamicTrigger))) return true;
    if (!f.dynamic_bodies && (group & (kDynamicSolid | kDynamicTrigger))) return true;
    return excluded(body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject)), f);
}

// The box round an upright capsule query, as Bullet's capsule would give it.
void upright_capsule_box(const btCapsuleShape& cap, vec3 centre, btVector3& lo, btVector3& hi) {
    const float r = cap.getRadius();
    const btVector3 half(r, r + cap.getHalfHeight(), r);
    lo = to_bt(centre) - half;
    hi = to_bt(centre) + half;
}

// Bullet's narrow phase reports a sweep's hit only once the shapes come within
// a millimetre, and a penetration only below zero: a shape at least this far
// from the whole query can only answer "nothing", so the query skips it.
constexpr float kClearOfQuery = 0.003f;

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
bool clear_of(const CapsuleProbe& p, const btCollisionObject& o) {
    const btTransform& t = o.getWorldTransform();
    const btMatrix3x3& basis = t.getBasis();
    vec3 centre = to_glm(t.getOrigin());
    auto axis = [&](int i) { return to_glm(basis.getColumn(i)); };
    switch (o.getCollisionShape()->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
            vec3 e = to_glm(box->getHalfExtentsWithMargin());
            for (int i = 0; i < 3; ++i)
                if (p.apart_on(axis(i), centre, e[i])) return true;
            return false;
        }
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* shape = static_cast<const btConvexInternalShape*>(o.getCollisionShape());
            vec3 core{0};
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
            if (len > 1e-6f && apart(towards / len)) return true;
            return apart(vec3(0, 1, 0));
        }
        default:
            return false;
    }
}

// Bullet's convex sweep: a hit once the gap is below a millimetre, and none
// while the motion does not close the gap (by more than its epsilon).
constexpr float kSweepContact = 0.001f;
constexpr float kSweepClosing = SIMD_EPSILON;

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

std::optional<FaceGap> face_gap(const CapsuleProbe& p, const btCollisionObject& o) {
    if (o.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
    vec3 e = to_glm(box->getHalfExtentsWithMargin());
    float flat_edge = box->getMargin() + p.radius;
    const btTransform& t = o.getWorldTransform();
    vec3 centre = to_glm(t.getOrigin());
    vec3 axes[3] = {to_glm(t.getBasis().getColumn(0)), to_glm(t.getBasis().getColumn(1)),
                    to_glm(t.getBasis().getColumn(2))};
    const vec3 core(0, p.half_core, 0);
    const vec3 ends[4] = {p.from - core - centre, p.from + core - centre, p.to - core - centre,
                          p.to + core - centre};
    for (int i = 0; i < 3; ++i) {
        float side = glm::dot(ends[0], axes[i]) >= 0 ? 1.0f : -1.0f;
        vec3 n = side * axes[i];
        float lowest = std::numeric_limits<float>::infinity();
        for (const vec3& q : ends) lowest = std::min(lowest, glm::dot(q, n));
        if (lowest < e[i]) continue;
        for (int j = 0; j < 3; ++j) {
            if (j == i) continue;
            for (const vec3& q : ends)
                if (std::abs(glm::dot(q, axes[j])) > e[j] - flat_edge) return std::nullopt;
        }
        float lo = glm::dot(ends[0], n), hi = glm::dot(ends[1], n);
        vec3 near = lo <= hi ? ends[0] : ends[1];
        float start = std::min(lo, hi) - e[i] - p.radius;
        float change = glm::dot(p.to - p.from, n);
        vec3 point = centre + near - n * (glm::dot(near, n) - e[i]);
        return FaceGap{n, start, change, point};
    }
    return std::nullopt;
}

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
    float ts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (float side : {-1.0f, 1.0f}) {
            float t = (side * e[i] - a[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    std::sort(ts, ts + n);
    float best = std::min(at(0), at(1));
    for (int k = 0; k + 1 < n && best > 0; ++k) {
        float t0 = ts[k], t1 = ts[k + 1], mid = 0.5f * (t0 + t1);
        vec3 p = a + mid * d;
        float num = 0, den = 0;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(p[i]) <= e[i]) continue;
            float side = p[i] > 0 ? 1.0f : -1.0f;
            num += d[i] * (side * e[i] - a[i]);
            den += d[i] * d[i];
        }
        best = std::min(best, den > 0 ? at(std::clamp(num / den, t0, t1)) : at(mid));
    }
    return best;
}

// Whether a box and a capsule or sphere touch, as Bullet's own tests would
// have it: the shapes' cores (the box short of its rounding margin, the
// capsule's segment or the sphere's centre) no farther apart than their
// margins together. Empty for other shapes.
std::optional<bool> round_touches_box(const btCollisionObject& x, const btCollisionObject& y) {
    const btCollisionObject* box = &x;
    const btCollisionObject* round = &y;
    if (box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) std::swap(box, round);
    if (box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return std::nullopt;
    const int kind = round->getCollisionShape()->getShapeType();
    if (kind != CAPSULE_SHAPE_PROXYTYPE && kind != SPHERE_SHAPE_PROXYTYPE) return std::nullopt;
    auto* shape = static_cast<const btBoxShape*>(box->getCollisionShape());
    const btTransform to_box = box->getWorldTransform().inverse();
    const btTransform& t = round->getWorldTransform();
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

}  // namespace

// Bullet's dispatcher, except that a trigger pair of a box and a round shape
// (a character in a station's volume, a ball in a goal) is answered by the
// exact test above rather than by Bullet's general one, whose depth search
// for shapes that overlap is what a crowd among stations paid most for.
// Such pairs keep no contact manifold: they are listed for the step instead.
struct PhysicsDispatcher : btCollisionDispatcher {
    explicit PhysicsDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&PhysicsDispatcher::near);
    }
    std::vector<std::pair<PhysicsBody*, PhysicsBody*>> touching_triggers;

    static void near(btBroadphasePair& pair, btCollisionDispatcher& d,
                     const btDispatcherInfo& info) {
        auto* x = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* y = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!pair.m_algorithm && (!x->hasContactResponse() || !y->hasContactResponse())) {
            if (auto touching = round_touches_box(*x, *y)) {
                if (*touching && d.needsCollision(x, y))
                    static_cast<PhysicsDispatcher&>(d).touching_triggers.emplace_back(body_of(x),
                                                                                      body_of(y));
                return;
            }
        }
        defaultNearCallback(pair, d, info);
    }
};

// Pairs need matching groups, and the colliders of one object never pair.
// Without a simulated side a pair only feeds contact events: when neither
// object has a component that hears them, Bullet need not test it at all.
// (An object that starts to listen has its bodies put in again, which makes
// Bullet ask about their pairs afresh.)
struct PhysicsPairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
        if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
        const PhysicsBody* a = body_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const PhysicsBody* b = body_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (a->object == b->object) return false;
        if (a->role == BodyRole::Dynamic || b->role == BodyRole::Dynamic) return true;
        return a->object->hears_contacts() || b->object->hears_contacts();
    }
};

// A body's place in Bullet's list of moving bodies is kept in its third user
// index. Bullet 2.88 (the browser build's) has two; there the first one,
// which nothing else here uses, keeps it.
namespace {
#if BT_BULLET_VERSION >= 289
int listed_at(const btCollisionObject& o) {
    return o.getUserIndex3();
}
void set_listed_at(btCollisionObject& o, int at) {
    o.setUserIndex3(at);
}
#else
int listed_at(const btCollisionObject& o) {
    return o.getUserIndex();
}
void set_listed_at(btCollisionObject& o, int at) {
    o.setUserIndex(at);
}
#endif
}  // namespace

// Bullet refreshes the broadphase box of every awake shape at the start of a
// step. The physics world refreshes a static or kinematic shape's box itself
// when it places the shape, and nothing else moves those: a shape placed
// since the last step (stamped with this step's number) needs no second
// pass. Walking characters are kept awake, so in a crowd the pass was a
// second walk over every one of them. Shapes not placed since still get
// Bullet's pass, which keeps them in its tree of moving shapes as before.
struct PhysicsDynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    int step_stamp = 0;  // goes up by one after each step

    // Bullet's list of moving bodies (2.88 has no public getter for it).
    btAlignedObjectArray<btRigidBody*>& moving_bodies() { return m_nonStaticRigidBodies; }

    // The shape's broadphase box was worked out for its current pose.
    void placed(btCollisionObject& o) const { o.setUserIndex2(step_stamp); }

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!o->isActive()) continue;
            if (o->isStaticOrKinematicObject() && o->getUserIndex2() == step_stamp) continue;
            updateSingleAabb(o);
        }
    }

    // Bullet gives each kinematic body, at the start of a step, the velocity
    // that took it from its pose at the last step (which it keeps as its
    // interpolation pose) to its pose now, in a pass over every shape in the
    // world. Here a body works that out as it moves, by the same routine of
    // Bullet's, and the pass looks only at the bodies that moved for the last
    // step and not for this one: their velocity goes back to the one of
    // standing still. A body still for longer already has that one. The
    // interpolation pose is brought up to the last step's pose when the body
    // next moves, before anything reads it.
    int kinematic_step = 0;        // counts the steps that saved kinematic velocities
    btScalar kinematic_dt = 0;     // the length of the last one
    std::vector<PhysicsBody*> moved_now, moved_before;  // for this step, the last one; nullptr = detached

    // Before a kinematic body's pose changes.
    void kinematic_moves(PhysicsBody& b) {
        if (b.moved_for == kinematic_step) return;
        // Bullet's pass at the last step would have left it here.
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.moved_before_at = b.moved_for == kinematic_step - 1 ? b.moved_at : -1;
        b.moved_for = kinematic_step;
        b.moved_at = static_cast<int>(moved_now.size());
        moved_now.push_back(&b);
    }
    // After it: the velocity Bullet's pass would give it now.
    void kinematic_moved(btRigidBody& body) const {
        const btTransform from = body.getInterpolationWorldTransform();
        body.saveKinematicState(kinematic_dt);
        body.setInterpolationWorldTransform(from);
    }
    void forget(PhysicsBody& b) {
        if (b.moved_for == kinematic_step) {
            moved_now[static_cast<std::size_t>(b.moved_at)] = nullptr;
            if (b.moved_before_at >= 0) moved_before[static_cast<std::size_t>(b.moved_before_at)] = nullptr;
        } else if (b.moved_for == kinematic_step - 1) {
            moved_before[static_cast<std::size_t>(b.moved_at)] = nullptr;
        }
        b.moved_for = -2;
    }

    // The kinematic bodies whose velocity the last step changed: those that
    // moved for it (moved_before, once it is done) and these, or all of
    // them when every_velocity_changed.
    std::vector<PhysicsBody*> stopped;
    bool every_velocity_changed = false;

    void saveKinematicState(btScalar dt) override {
        stopped.clear();
        for (PhysicsBody* b : moved_before) {
            if (!b || b->moved_for == kinematic_step || !b->in_world) continue;
            btRigidBody& body = *b->body;
            if (!body.isKinematicObject() || body.getActivationState() == ISLAND_SLEEPING) continue;
            body.setInterpolationWorldTransform(body.getWorldTransform());
            if (dt == kinematic_dt) body.saveKinematicState(dt);
            stopped.push_back(b);
        }
        // A step of another length changes every velocity (even standing
        // still turns by a hair): Bullet's own pass, on poses now up to date.
        every_velocity_changed = dt != kinematic_dt;
        if (dt != kinematic_dt) {
            btDiscreteDynamicsWorld::saveKinematicState(dt);
            kinematic_dt = dt;
        }
        moved_before.swap(moved_now);
        moved_now.clear();
        ++kinematic_step;
    }

    // Bullet's passes over its moving bodies around the solver (gravity,
    // damping, predictive contacts, integration, falling asleep, motion
    // states, clearing forces) do nothing to a kinematic body, which here
    // never sleeps and takes no forces; in a crowd of walking characters they
    // were six walks over every one of them. The step shows those passes the
    // dynamic bodies alone, in the order in which Bullet keeps them.
    std::vector<btRigidBody*> dynamic;  // in the world; the order is Bullet's place (user index 3)
    btAlignedObjectArray<btRigidBody*> all_moving, dynamic_moving;

    void add_dynamic(PhysicsBody& b) {
        b.dynamic_at = static_cast<int>(dynamic.size());
        dynamic.push_back(b.body.get());
    }
    void drop_dynamic(PhysicsBody& b) {
        if (b.dynamic_at < 0) return;
        btRigidBody* last = dynamic.back();
        dynamic[static_cast<std::size_t>(b.dynamic_at)] = last;
        body_of(last)->dynamic_at = b.dynamic_at;
        dynamic.pop_back();
        b.dynamic_at = -1;
    }

    int stepSimulation(btScalar dt, int max_steps, btScalar fixed_dt) override {
        if (static_cast<int>(dynamic.size()) == m_nonStaticRigidBodies.size())
            return btDiscreteDynamicsWorld::stepSimulation(dt, max_steps, fixed_dt);
        std::sort(dynamic.begin(), dynamic.end(),
                  [](btRigidBody* x, btRigidBody* y) { return listed_at(*x) < listed_at(*y); });
        for (std::size_t i = 0; i < dynamic.size(); ++i) body_of(dynamic[i])->dynamic_at = static_cast<int>(i);
        dynamic_moving.resize(0);
        for (btRigidBody* body : dynamic) dynamic_moving.push_back(body);
        all_moving.copyFromArray(m_nonStaticRigidBodies);
        m_nonStaticRigidBodies.copyFromArray(dynamic_moving);
        const int steps = btDiscreteDynamicsWorld::stepSimulation(dt, max_steps, fixed_dt);
        m_nonStaticRigidBodies.copyFromArray(all_moving);
        return steps;
    }
};

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<PhysicsDispatcher>(config_.get())),
      pair_cache_(std::make_unique<PairCache>()),
      broadphase_(std::make_unique<btDbvtBroadphase>(pair_cache_.get())),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      filter_(std::make_unique<PhysicsPairFilter>()),
      world_(std::make_unique<PhysicsDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                    solver_.get(), config_.get())) {
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Resting static shapes sleep; the physics world refreshes their bounds when they move.
    world_->setForceUpdateAllAabbs(false);
    // A moving shape's box in the broadphase reaches a little ahead of it, so
    // that a character walking refits Bullet's tree every few steps, not on
    // every other one.
    static_cast<btDbvtBroadphase&>(*broadphase_).setVelocityPrediction(0.5f);
    world_->setGravity(to_bt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& b : bodies_) {
        if (!b) continue;
        if (b->in_world) take_out(*b->body);
        b->collider->physics_ = nullptr;
        b->collider->body_ = nullptr;
        if (!b->object->destroyed()) {
            b->object->watch_moves(false);
            b->object->set_move_note(nullptr);
        }
    }
    bodies_.clear();
    for (Rigidbody* rb : rigidbodies_) {
        rb->physics_ = nullptr;
        rb->driven_ = nullptr;
    }
    if (watched_) watched_->set_move_watcher(nullptr);
}

void PhysicsWorld::set_gravity(vec3 g) {
    gravity_ = g;
    world_->setGravity(to_bt(g));
}

std::size_t PhysicsWorld::simulated_colliders() const {
    std::size_t n = 0;
    for (auto& b : bodies_) n += b && b->in_world ? 1 : 0;
    return n;
}

void PhysicsWorld::attach(Collider& c) {
    if (c.physics_ == this) {
        changed(c);
        return;
    }
    if (!watched_) {
        watched_ = &c.world();
        watched_->set_move_watcher(this);
    }
    auto b = std::make_unique<PhysicsBody>();
    b->collider = &c;
    b->id = c.creation_id();
    b->object = &c.object();
    b->kind = c.shape();
    b->slot = bodies_.size();
    c.physics_ = this;
    c.body_ = b.get();
    b->object->watch_moves(true);
    if (auto* at = static_cast<PhysicsBody*>(b->object->move_note())) {
        while (at->next_here) at = at->next_here;
        at->next_here = b.get();
    } else {
        b->object->set_move_note(b.get());
    }
    if (!bodies_.empty() && (!bodies_.back() || bodies_.back()->id > b->id)) bodies_unsorted_ = true;
    index_[b->id] = b.get();
    queue(*b);
    queue_roles(*b->object);
    bodies_.push_back(std::move(b));
}

void PhysicsWorld::detach(Collider& c) {
    PhysicsBody* b = c.body_;
    if (!b || c.physics_ != this) return;
    if (b->in_world) take_out(*b->body);
    world_->forget(*b);
    ++epoch_;
    if (b->queued >= 0) queue_[static_cast<std::size_t>(b->queued)] = nullptr;
    if (b->rigidbody && b->rigidbody->driven_ == b) {
        b->rigidbody->driven_ = nullptr;
        b->rigidbody->drives_collider_ = false;
    }
    set_rigidbody(*b, nullptr);
    Object& here = *b->object;
    if (auto* at = static_cast<PhysicsBody*>(here.move_note()); at == b) {
        here.set_move_note(b->next_here);
    } else {
        while (at && at->next_here != b) at = at->next_here;
        if (at) at->next_here = b->next_here;
    }
    // A collider removed from a live object leaves its siblings to work out
    // their roles again; a dying object takes them all.
    Object& o = *b->object;
    if (!o.destroyed()) {
        o.watch_moves(false);
        queue_roles(o);
    }
    index_.erase(b->id);
    bodies_[b->slot].reset();
    bodies_holes_ = true;
    c.physics_ = nullptr;
    c.body_ = nullptr;
    // Pairs of the detached collider end silently at the next dispatch.
    ++detach_count_;
}

void PhysicsWorld::changed(Collider& c) {
    if (c.physics_ == this && c.body_) queue(*c.body_);
}

void PhysicsWorld::object_moved(Object& o) {
    for (auto* b = static_cast<PhysicsBody*>(o.move_note()); b; b = b->next_here) queue(*b);
}

void PhysicsWorld::object_listens(Object& o) {
    for (auto* b = static_cast<PhysicsBody*>(o.move_note()); b; b = b->next_here) {
        remove(*b);
        queue(*b);
    }
}

void PhysicsWorld::queue(PhysicsBody& b) {
    if (b.queued >= 0) return;
    b.queued = static_cast<int>(queue_.size());
    queue_.push_back(&b);
}

void PhysicsWorld::queue_roles(Object& o) { role_queue_.emplace_back(&o); }

void PhysicsWorld::attach(Rigidbody& rb) {
    if (rb.physics_ == this) return;
    rb.physics_ = this;
    rb.slot_ = rigidbodies_.size();
    rigidbodies_.push_back(&rb);
    queue_roles(rb.object());
    touch(rb);  // what was asked of it before it came
}

void PhysicsWorld::touch(Rigidbody& rb) {
    rb.touched_ = true;
    touched_.push_back(&rb);
}

void PhysicsWorld::detach(Rigidbody& rb) {
    if (rb.physics_ != this) return;
    if (PhysicsBody* b = rb.driven_) {
        set_rigidbody(*b, nullptr);
        rb.driven_ = nullptr;
    }
    Rigidbody* last = rigidbodies_.back();
    rigidbodies_[rb.slot_] = last;
    last->slot_ = rb.slot_;
    rigidbodies_.pop_back();
    if (rb.touched_) std::erase(touched_, &rb);
    rb.touched_ = false;
    rb.physics_ = nullptr;
    if (!rb.object().destroyed()) queue_roles(rb.object());
}

void PhysicsWorld::set_rigidbody(PhysicsBody& b, Rigidbody* rb) {
    if ((b.rigidbody != nullptr) != (rb != nullptr)) {
        auto by_id = [](const PhysicsBody* x, std::uint64_t id) { return x->id < id; };
        auto at = std::lower_bound(driven_.begin(), driven_.end(), b.id, by_id);
        if (rb)
            driven_.insert(at, &b);
        else if (at != driven_.end() && *at == &b)
            driven_.erase(at);
    }
    b.rigidbody = rb;
}

PhysicsBody* PhysicsWorld::find_body(std::uint64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

void PhysicsWorld::compact_bodies() {
    if (!bodies_holes_ && !bodies_unsorted_) return;
    if (bodies_holes_) std::erase(bodies_, nullptr);
    if (bodies_unsorted_)
        std::sort(bodies_.begin(), bodies_.end(), [](auto& x, auto& y) { return x->id < y->id; });
    for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot = i;
    bodies_holes_ = bodies_unsorted_ = false;
}

bool PhysicsWorld::resolve(Pair& p) const {
    if (p.epoch != detach_count_) {
        p.pa = find_body(p.a);
        p.pb = find_body(p.b);
        p.epoch = detach_count_;
    }
    return p.pa && p.pb;
}

bool PhysicsWorld::contains(const std::vector<Pair>& sorted, const Pair& p) {
    return std::binary_search(sorted.begin(), sorted.end(), p);
}

void PhysicsWorld::scan(World& world) {
    scanned_ = true;
    world.for_each_object([&](Object& o) {
        for (auto& c : o.components())
            if (auto* col = component_cast<Collider>(c.get()); col && col->active_and_enabled())
                attach(*col);
    });
}

// A rigid body drives the first solid collider of its object (or its first
// trigger when it has no solid one); the object's other colliders ride along
// as kinematic shapes.
void PhysicsWorld::resolve_roles() {
    auto objects = std::move(role_queue_);
    role_queue_.clear();
    for (auto& ref : objects)
        if (Object* o = ref.try_get()) resolve_object_roles(*o);
}

void PhysicsWorld::resolve_object_roles(Object& o) {
    Rigidbody* rb = nullptr;
    Collider* driver = nullptr;
    Collider* first = nullptr;
    for (Rigidbody* r : o.get_components<Rigidbody>()) {
        if (!rb) rb = r;
        if (r->physics_ == this) r->drives_collider_ = false;
    }
    for (Collider* c : o.get_components<Collider>()) {
        if (!first) first = c;
        if (!driver && !c->isTrigger) driver = c;
    }
    if (!driver) driver = first;
    for (auto& comp : o.components()) {
        auto* c = component_cast<Collider>(comp.get());
        if (!c || c->physics_ != this || !c->body_) continue;
        PhysicsBody* b = c->body_;
        BodyRole role = BodyRole::Static;
        Rigidbody* driven = nullptr;
        if (!rb && b->moved_once) role = BodyRole::Kinematic;
        if (rb) {
            if (driver == c) {
                role = rb->isKinematic ? BodyRole::Kinematic : BodyRole::Dynamic;
                driven = rb;
            } else {
                role = BodyRole::Kinematic;
            }
        }
        bool changed = role != b->role || driven != b->rigidbody || c->isTrigger != b->trigger;
        if (b->rigidbody && b->rigidbody != driven && b->rigidbody->driven_ == b)
            b->rigidbody->driven_ = nullptr;
        b->role = role;
        set_rigidbody(*b, driven);
        if (driven) {
            driven->drives_collider_ = true;
            driven->driven_ = b;
        }
        b->trigger = c->isTrigger;
        b->kinematic_flag = driven && driven->isKinematic;
        if (changed && b->in_world) remove(*b);  // re-inserted with its new groups and flags
        queue(*b);
    }
}

bool PhysicsWorld::update_shape(PhysicsBody& b, vec3 scale) {
    Collider& c = *b.collider;
    vec3 dims;
    switch (b.kind) {
        case ColliderShape::Box:
            dims = static_cast<BoxCollider&>(c).size;
            break;
        case ColliderShape::Sphere:
            dims = vec3(static_cast<SphereCollider&>(c).radius, 0, 0);
            break;
        case ColliderShape::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            dims = vec3(cap.radius, cap.height, 0);
            break;
        }
    }
    if (b.shape && dims == b.dims && scale == b.scale) return false;
    vec3 s = glm::abs(scale);
    switch (b.kind) {
        case ColliderShape::Box:
            b.shape = shared_shape(b.kind, 0.5f * dims * s);
            break;
        case ColliderShape::Sphere:
            b.shape = shared_shape(
                b.kind, vec3(std::max(std::abs(dims.x) * std::max({s.x, s.y, s.z}), kMinExtent), 0, 0));
            break;
        case ColliderShape::Capsule:
            b.shape = shared_shape(b.kind, vec3(dims.x * std::max(s.x, s.z), dims.y * s.y, 0));
            break;
    }
    b.dims = dims;
    b.scale = scale;
    b.mass = -1;  // inertia depends on the shape
    return true;
}

// Bodies of one shape and size (a crowd's capsules, a row of like volumes)
// share one Bullet shape, which then stays in the cache for all of them.
// size: a box's half extents, a sphere's radius, a capsule's radius and
// height, as make_box, btSphereShape and make_capsule take them.
std::shared_ptr<btCollisionShape> PhysicsWorld::shared_shape(ColliderShape kind, vec3 size) {
    const ShapeKey key{static_cast<std::uint32_t>(kind), zd::bit_cast<std::uint32_t>(size.x),
                       zd::bit_cast<std::uint32_t>(size.y), zd::bit_cast<std::uint32_t>(size.z)};
    if (auto it = shapes_.find(key); it != shapes_.end())
        if (auto shape = it->second.lock()) return shape;
    btCollisionShape* made = nullptr;
    switch (kind) {
        case ColliderShape::Box:
            made = make_box(size).release();
            break;
        case ColliderShape::Sphere:
            made = new btSphereShape(size.x);
            break;
        case ColliderShape::Capsule:
            made = make_capsule(size.x, size.y).release();
            break;
    }
    std::shared_ptr<btCollisionShape> shape(made, [this, key](btCollisionShape* gone) {
        shapes_.erase(key);
        delete gone;
    });
    shapes_[key] = shape;
    return shape;
}

// Whether a collider or its body has fields that the Bullet object no longer matches.
bool PhysicsWorld::fields_changed(const PhysicsBody& b) const {
    const Collider& c = *b.collider;
    if (c.active_and_enabled() != b.in_world || c.isTrigger != b.trigger || c.center != b.center)
        return true;
    switch (b.kind) {
        case ColliderShape::Box:
            if (static_cast<const BoxCollider&>(c).size != b.dims) return true;
            break;
        case ColliderShape::Sphere:
            if (static_cast<const SphereCollider&>(c).radius != b.dims.x) return true;
            break;
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            if (cap.radius != b.dims.x || cap.height != b.dims.y) return true;
            break;
        }
    }
    if (const Rigidbody* rb = b.rigidbody) {
        if (rb->isKinematic != b.kinematic_flag) return true;
        if (b.role == BodyRole::Dynamic &&
            (std::max(rb->mass.get(), 1e-4f) != b.mass || rb->useGravity != b.use_gravity_flag ||
             rb->freezeRotation != b.freeze_rotation))
            return true;
    }
    return false;
}

void PhysicsWorld::sync() {
    // Collider and body fields are watched: while none was written anywhere,
    // no body can have changed but by moving or switching, which queue it.
    if (watched_writes() != fields_seen_) {
        fields_seen_ = watched_writes();
        for (auto& b : bodies_)
            if (b && b->queued < 0 && fields_changed(*b)) queue(*b);
    }
    sync_moved();
}

void PhysicsWorld::sync_moved() {
    // Field changes that move a collider between roles.
    for (PhysicsBody* b : queue_) {
        if (!b) continue;
        bool kinematic = b->rigidbody && b->rigidbody->isKinematic != b->kinematic_flag;
        if (b->collider->isTrigger != b->trigger || kinematic) queue_roles(*b->object);
    }
    if (!role_queue_.empty()) resolve_roles();
    // By index: nothing below adds to the queue, but stay safe if it did.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        PhysicsBody* b = queue_[i];
        if (!b) continue;
        b->queued = -1;
        sync_one(*b);
    }
    queue_.clear();
}

void PhysicsWorld::sync_one(PhysicsBody& b) {
    ++epoch_;
    if (!b.collider->active_and_enabled()) {
        remove(b);
        // Read the pose, so that the object's next move is heard again.
        (void)b.object->world_matrix();
        return;
    }
    sync_body(b);
}

void PhysicsWorld::sync_body(PhysicsBody& b) {
    Object& o = *b.object;
    vec3 scale = o.lossy_scale();
    vec3 pos = o.position();
    quat rot = o.rotation();
    vec3 center = b.collider->center;
    // A broken transform would poison Bullet's broadphase: leave the shape out.
    if (!finite(pos) || !finite(scale) || !finite(center) ||
        !finite(vec4(rot.x, rot.y, rot.z, rot.w))) {
        remove(b);
        if (!b.warned)
            log_warning("physics: " + o.path() +
                        " has a non-finite transform; its collider is ignored");
        b.warned = true;
        return;
    }

    bool reshaped = update_shape(b, scale);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape.get());
        info.m_friction = 0.6f;
        info.m_restitution = 0;
        // Bullet multiplies the two sides' rolling friction: the ground's is 1,
        // so a rolling body's own value decides.
        info.m_rollingFriction = 1;
        info.m_spinningFriction = 1;
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
    } else if (reshaped) {
        if (b.in_world) remove(b);
        b.body->setCollisionShape(b.shape.get());
    }
    btRigidBody& body = *b.body;

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.role == BodyRole::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.role == BodyRole::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;

    if (b.role == BodyRole::Dynamic) {
        Rigidbody& rb = *b.rigidbody;
        float mass = std::max(rb.mass.get(), 1e-4f);
        if (mass != b.mass || !b.in_world) {
            btVector3 inertia(0, 0, 0);
            b.shape->calculateLocalInertia(mass, inertia);
            body.setCollisionFlags(flags);
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
            b.mass = mass;
        }
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
        b.freeze_rotation = rb.freezeRotation;
        b.use_gravity_flag = rb.useGravity;
        // Round things thrown on the ground roll out and stop rather than for ever.
        body.setRollingFriction(0.3f);
        body.setSpinningFriction(0.1f);
        vec3 half = glm::abs(b.collider->world_half_extents());
        float smallest = std::max(std::min({half.x, half.y, half.z}), kMinExtent);
        body.setCcdMotionThreshold(smallest * 0.5f);
        body.setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        if (b.mass != 0 || !b.in_world) {
            body.setMassProps(0, btVector3(0, 0, 0));
            b.mass = 0;
        }
    }
    body.setCollisionFlags(flags);

    bool moved = !b.in_world || pos != b.pos || rot != b.rot || center != b.center;
    if (moved && b.in_world && b.role == BodyRole::Static && !b.moved_once) {
        // Something moves this shape (a walking character, a door): from now
        // on it is kinematic, so that the static world and static triggers feel it.
        b.moved_once = true;
        b.role = BodyRole::Kinematic;
        remove(b);
        sync_body(b);
        return;
    }
    const bool kinematic = b.role == BodyRole::Kinematic;
    if (moved) {
        if (kinematic) world_->kinematic_moves(b);
        btTransform t(to_bt(rot), to_bt(pos + rot * (center * scale)));
        body.setWorldTransform(t);
        // A kinematic body keeps its previous pose for one step: Bullet turns
        // the difference into the velocity with which it pushes others.
        // A jump of metres in one step is a teleport, not a motion to push others with.
        bool teleport = !b.in_world || glm::distance(pos, b.pos) > kTeleportDistance;
        if (b.role != BodyRole::Kinematic || teleport) body.setInterpolationWorldTransform(t);
        if (b.role == BodyRole::Dynamic && b.in_world) body.activate(true);
        if (b.in_world) {
            world_->updateSingleAabb(&body);
            world_->placed(body);
        }
        b.pos = pos;
        b.rot = rot;
        b.center = center;
    }
    if (!b.in_world) insert(b);
    if (moved && kinematic) world_->kinematic_moved(body);
    if (b.role == BodyRole::Dynamic) {
        vec3 g = b.rigidbody->useGravity ? gravity_ : vec3(0);
        if (g != b.gravity) {
            body.setGravity(to_bt(g));
            b.gravity = g;
        }
    }
}

void PhysicsWorld::insert(PhysicsBody& b) {
    ++epoch_;
    auto& moving = world_->moving_bodies();
    const int listed = moving.size();
    world_->addRigidBody(b.body.get(), b.group(), b.mask());
    set_listed_at(*b.body, moving.size() > listed ? listed : -1);
    b.in_world = true;
    if (b.role == BodyRole::Dynamic) world_->add_dynamic(b);
    world_->placed(*b.body);
    if (b.role == BodyRole::Dynamic) {
        b.body->activate(true);
        b.gravity = vec3(NAN);  // set again below
        if (b.rigidbody) {
            vec3 g = b.rigidbody->useGravity ? gravity_ : vec3(0);
            b.body->setGravity(to_bt(g));
            b.gravity = g;
        }
    } else if (b.role == BodyRole::Kinematic || b.trigger) {
        // Moving shapes and triggers stay awake: Bullet tests a pair only
        // while one side is awake, and a trigger must see even static shapes.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    }
}

void PhysicsWorld::remove(PhysicsBody& b) {
    if (!b.in_world) return;
    ++epoch_;
    take_out(*b.body);
    b.in_world = false;
}

// Bullet keeps its moving bodies in a list that it searches from the front to
// take one out; each body here knows its place in it (user index 3, -1 when
// not listed), so a body leaves at a cost of its own and the list keeps
// Bullet's order (the last one fills the gap).
void PhysicsWorld::take_out(btRigidBody& body) {
    if (PhysicsBody* b = body_of(&body)) world_->drop_dynamic(*b);
    auto& moving = world_->moving_bodies();
    const int at = listed_at(body);
    if (at >= 0 && at < moving.size() && moving[at] == &body) {
        moving[at] = moving[moving.size() - 1];
        set_listed_at(*moving[at], at);
        moving.pop_back();
    } else if (at >= 0) {
        moving.remove(&body);
    }
    set_listed_at(body, -1);
    world_->btCollisionWorld::removeCollisionObject(&body);
}

void PhysicsWorld::apply_pending(PhysicsBody& b) {
    Rigidbody* rb = b.rigidbody;
    if (!rb) return;
    if (b.role != BodyRole::Dynamic || !b.in_world) {
        if (b.role != BodyRole::Dynamic) {  // kinematic bodies take no forces
            rb->pending_accel_ = rb->pending_dv_ = vec3(0);
            rb->velocity_set_ = rb->angular_set_ = rb->wake_ = false;
        }
        return;
    }
    btRigidBody& body = *b.body;
    if (rb->velocity_set_) body.setLinearVelocity(to_bt(rb->velocity_));
    if (rb->angular_set_) body.setAngularVelocity(to_bt(rb->angular_velocity_));
    if (rb->pending_dv_ != vec3(0))
        body.setLinearVelocity(body.getLinearVelocity() + to_bt(rb->pending_dv_));
    if (rb->pending_accel_ != vec3(0)) body.applyCentralForce(to_bt(rb->pending_accel_ * b.mass));
    // A push wakes a sleeping body; it does not hold an awake one up from
    // resting, which Bullet judges by speed (a balloon pressed under a beam rests).
    if (rb->wake_ && !body.isActive()) body.activate(true);
    rb->pending_accel_ = rb->pending_dv_ = vec3(0);
    rb->velocity_set_ = rb->angular_set_ = rb->wake_ = false;
}

// Dynamic bodies move their objects, in creation order. A kinematic body's
// velocity changes only when it moves or stops (or the step's length
// changes), and a velocity set by hand gives way to it: those alone are
// copied, not every body's on every step.
void PhysicsWorld::after_step(float step) {
    dynamic_driven_.clear();
    for (btRigidBody* x : world_->dynamic)
        if (PhysicsBody* b = body_of(x); b && b->rigidbody) dynamic_driven_.push_back(b);
    std::sort(dynamic_driven_.begin(), dynamic_driven_.end(),
              [](const PhysicsBody* x, const PhysicsBody* y) { return x->id < y->id; });
    for (PhysicsBody* b : dynamic_driven_) {
        Rigidbody& rb = *b->rigidbody;
        btRigidBody& body = *b->body;
        if (body.isActive()) {
            if (rb.drag > 0) body.setLinearVelocity(body.getLinearVelocity() / (1 + rb.drag * step));
            if (rb.angularDrag > 0)
                body.setAngularVelocity(body.getAngularVelocity() / (1 + rb.angularDrag * step));
            const btTransform& t = body.getWorldTransform();
            quat rot = to_glm(t.getRotation());
            vec3 pos = to_glm(t.getOrigin()) - rot * (b->center * b->scale);
            Object& o = *b->object;
            o.set_rotation(rot);
            o.set_position(pos);
            b->pos = o.position();
            b->rot = o.rotation();
        }
        rb.sleeping_ = !body.isActive();
        rb.velocity_ = to_glm(body.getLinearVelocity());
        rb.angular_velocity_ = to_glm(body.getAngularVelocity());
    }
    auto follow = [](const PhysicsBody* b) {
        if (!b || !b->in_world || !b->rigidbody || b->role == BodyRole::Dynamic) return;
        b->rigidbody->velocity_ = to_glm(b->body->getLinearVelocity());
        b->rigidbody->angular_velocity_ = to_glm(b->body->getAngularVelocity());
    };
    if (world_->every_velocity_changed) {
        for (PhysicsBody* b : driven_) follow(b);
    } else {
        for (PhysicsBody* b : world_->moved_before) follow(b);
        for (PhysicsBody* b : world_->stopped) follow(b);
    }
    for (Rigidbody* rb : taken_up_) follow(rb->driven_);
}

void PhysicsWorld::move_free_bodies(float step) {
    for (Rigidbody* rb : rigidbodies_) {
        if (rb->drives_collider_ || !rb->active_and_enabled()) continue;
        vec3 v = rb->velocity_;
        if (!rb->isKinematic) {
            v += rb->pending_dv_;
            v += (rb->pending_accel_ + (rb->useGravity ? gravity_ : vec3(0))) * step;
            v /= 1 + std::max(rb->drag, 0.0f) * step;
            Object& o = rb->object();
            o.set_position(o.position() + v * step);
        }
        rb->velocity_ = rb->isKinematic ? vec3(0) : v;
        rb->pending_accel_ = rb->pending_dv_ = vec3(0);
        rb->velocity_set_ = rb->angular_set_ = rb->wake_ = false;
    }
}

void PhysicsWorld::physics_step(World& world, float step) {
    scene_ = &world;
    if (!scanned_) scan(world);
    compact_bodies();
    sync();
    // Only a body asked for something has anything to take up.
    taken_up_.swap(touched_);
    touched_.clear();
    for (Rigidbody* rb : taken_up_) {
        rb->touched_ = false;
        if (PhysicsBody* b = rb->driven_; b && b->rigidbody == rb) apply_pending(*b);
    }
    dispatcher_->touching_triggers.clear();
    // One Bullet step of exactly the engine's step: no sub-stepping, no interpolation.
    world_->stepSimulation(step, 0, step);
    ++world_->step_stamp;
    ++epoch_;  // bodies moved by the simulation
    after_step(step);
    taken_up_.clear();
    move_free_bodies(step);
    auto now = collect_pairs();
    dispatch(now);
}

std::vector<PhysicsWorld::Pair> PhysicsWorld::collect_pairs() {
    std::vector<Pair> now;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        PhysicsBody* a = body_of(m->getBody0());
        PhysicsBody* b = body_of(m->getBody1());
        if (!a || !b || !a->in_world || !b->in_world) continue;
        bool trigger = a->trigger || b->trigger;
        float limit = trigger ? 0.0f : kContactSlop;
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= limit;
        // A trigger's contact points feed no solver, and kept points go stale
        // when a body is moved straight through: start every step afresh.
        if (trigger) m->clearManifold();
        if (!touching) continue;
        if (b->id < a->id) std::swap(a, b);
        now.push_back({a->id, b->id, trigger, a, b, detach_count_});
    }
    for (auto [a, b] : dispatcher_->touching_triggers) {
        if (!a || !b || !a->in_world || !b->in_world) continue;
        if (b->id < a->id) std::swap(a, b);
        now.push_back({a->id, b->id, true, a, b, detach_count_});
    }
    dispatcher_->touching_triggers.clear();
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end(), [](auto& x, auto& y) { return x.same(y); }),
              now.end());
    return now;
}

void PhysicsWorld::dispatch(std::vector<Pair>& now) {
    dispatching_ = true;
    auto live = [](PhysicsBody* b) { return b->collider->active_and_enabled(); };
    // Endings first: a body that moves from one volume to the next leaves before it enters.
    for (Pair& p : pairs_) {
        if (contains(now, p) || !resolve(p)) continue;
        Event ev = p.trigger ? Event::Exit : Event::End;
        if (live(p.pa)) deliver(*p.pa->collider, *p.pb->collider, ev);
        if (resolve(p) && live(p.pb)) deliver(*p.pb->collider, *p.pa->collider, ev);
    }
    std::vector<Pair> kept;
    kept.reserve(now.size());
    for (Pair& p : now) {
        bool began = contains(pairs_, p);
        if (!resolve(p)) continue;
        if (!live(p.pa) || !live(p.pb)) {
            // Stopped during this dispatch: keep a pair that had begun, so that
            // the side still running hears its end next step.
            if (began) kept.push_back(p);
            continue;
        }
        if (!began) {
            Event ev = p.trigger ? Event::Enter : Event::Begin;
            deliver(*p.pa->collider, *p.pb->collider, ev);
            // A side switched off by the first delivery ends the pair unheard:
            // the other side never learnt of its beginning.
            if (!resolve(p) || !live(p.pa) || !live(p.pb)) continue;
            deliver(*p.pb->collider, *p.pa->collider, ev);
        }
        kept.push_back(p);
        if (!p.trigger) continue;
        if (resolve(p) && live(p.pa) && live(p.pb))
            deliver(*p.pa->collider, *p.pb->collider, Event::Stay);
        if (resolve(p) && live(p.pa) && live(p.pb))
            deliver(*p.pb->collider, *p.pa->collider, Event::Stay);
    }
    // Colliders destroyed by a handler of this dispatch take their pairs along.
    std::erase_if(kept, [&](Pair& p) { return !resolve(p); });
    pairs_ = std::move(kept);
    dispatching_ = false;
}

void PhysicsWorld::deliver(Collider& to, Collider& other, Event ev) {
    auto list = std::move(receivers_);
    list.clear();
    // Only a component whose class has a contact hook hears anything (the
    // others' hooks are the empty ones of Component).
    for (auto& c : to.object().components())
        if (ComponentEvents::hears_contacts(*c)) list.emplace_back(c.get(), c->life());
    if (list.empty()) {
        receivers_ = std::move(list);
        return;
    }
    Life other_life = other.life();
    for (auto& [c, life] : list) {
        if (!life->alive || !other_life->alive || !c->active_and_enabled()) continue;
        switch (ev) {
            case Event::Enter:
                ComponentEvents::trigger_enter(*c, other);
                break;
            case Event::Stay:
                ComponentEvents::trigger_stay(*c, other);
                break;
            case Event::Exit:
                ComponentEvents::trigger_exit(*c, other);
                break;
            case Event::Begin:
                ComponentEvents::collision_begin(*c, other);
                break;
            case Event::End:
                ComponentEvents::collision_end(*c, other);
                break;
        }
    }
    receivers_ = std::move(list);
}

// --- queries ---

// The characters' capsules come in a few sizes: each query reuses the shape.
btCapsuleShape& PhysicsWorld::probe_capsule(float radius, float height) {
    for (auto& [r, h, shape] : probe_capsules_)
        if (r == radius && h == height) return *shape;
    if (probe_capsules_.size() >= 8) probe_capsules_.erase(probe_capsules_.begin());
    probe_capsules_.push_back({radius, height, make_capsule(radius, height)});
    return *probe_capsules_.back().shape;
}

namespace {

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const QueryFilter& filter;
    const btCollisionObject* probe;
    std::vector<const PhysicsBody*> found;
    OverlapCallback(const QueryFilter& f, const btCollisionObject* p) : filter(f), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !excluded(proxy, filter);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObject* o =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        if (const PhysicsBody* b = body_of(o)) found.push_back(b);
        return 0;
    }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    const QueryFilter& filter;
    const btCollisionObject* probe;
    const CapsuleProbe& space;
    std::vector<Penetration> found;
    PenetrationCallback(const QueryFilter& f, const btCollisionObject* p, const CapsuleProbe& s)
        : filter(f), probe(p), space(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (excluded(proxy, filter)) return false;
        auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (auto gap = face_gap(space, o)) {
            if (gap->start < 0)
                const_cast<PenetrationCallback*>(this)->add(body_of(&o), gap->normal, gap->start);
            return false;
        }
        return !clear_of(space, o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        float d = cp.getDistance();
        if (d >= 0) return 0;
        bool probe_is_a = w0->getCollisionObject() == probe;
        // The normal is on the second object, pointing towards the first.
        vec3 n = to_glm(cp.m_normalWorldOnB);
        if (!probe_is_a) n = -n;
        add(body_of(probe_is_a ? w1->getCollisionObject() : w0->getCollisionObject()), n, d);
        return 0;
    }
    // The deepest contact with each collider.
    void add(const PhysicsBody* b, vec3 n, float d) {
        if (!b) return;
        for (auto& p : found)
            if (p.collider == b->collider) {
                if (-d > p.depth) p = {b->collider, n, -d};
                return;
            }
        found.push_back({b->collider, n, -d});
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    const QueryFilter& filter;
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !excluded(proxy, filter);
    }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const QueryFilter& filter;
    const CapsuleProbe& space;
    btVector3 dir;
    SweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& f,
                  const CapsuleProbe& s)
        : ClosestConvexResultCallback(from, to), filter(f), space(s), dir(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (excluded(proxy, filter)) return false;
        auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (auto gap = face_gap(space, o)) {
            const_cast<SweepCallback*>(this)->meet(o, *gap);
            return false;
        }
        return !clear_of(space, o);
    }
    // The sweep against a face, as Bullet's convex cast would find it.
    void meet(const btCollisionObject& o, const FaceGap& gap) {
        float closing = -gap.change;
        if (closing <= kSweepClosing) return;
        float fraction = gap.start <= kSweepContact ? 0.0f : gap.start / closing;
        if (fraction > 1 || fraction >= m_closestHitFraction) return;
        vec3 along = space.to - space.from;
        along -= gap.normal * glm::dot(along, gap.normal);
        btVector3 normal = to_bt(gap.normal), point = to_bt(gap.point + along * fraction);
        btCollisionWorld::LocalConvexResult r(&o, nullptr, normal, point, fraction);
        addSingleResult(r, true);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                            r.m_hitNormalLocal;
        // Surfaces that the motion leaves behind do not stop it.
        if (n.dot(dir) >= 0) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
};

}  // namespace

namespace {

// Room around a capsule query for the ones that follow it in the same move:
// a step of a character, its fall and its snap to the ground.
constexpr float kAreaSpare = 0.5f;

struct AreaGather : btBroadphaseAabbCallback {
    const QueryFilter& filter;
    std::vector<btCollisionObject*>& out;
    AreaGather(const QueryFilter& f, std::vector<btCollisionObject*>& o) : filter(f), out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (!excluded(proxy, filter))
            out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

bool box_holds(vec3 lo, vec3 hi, vec3 in_lo, vec3 in_hi) {
    return glm::all(glm::lessThanEqual(lo, in_lo)) && glm::all(glm::lessThanEqual(in_hi, hi));
}

}  // namespace

const std::vector<btCollisionObject*>& PhysicsWorld::shapes_in(vec3 lo, vec3 hi,
                                                               const QueryFilter& filter) {
    QueryArea& a = area_;
    if (!a.valid || a.epoch != epoch_ || a.triggers != filter.triggers ||
        a.dynamic_bodies != filter.dynamic_bodies || a.ignore != filter.ignore ||
        !box_holds(a.lo, a.hi, lo, hi)) {
        a.lo = lo - vec3(kAreaSpare);
        a.hi = hi + vec3(kAreaSpare);
        a.found.clear();
        AreaGather gather(filter, a.found);
        broadphase_->aabbTest(to_bt(a.lo), to_bt(a.hi), gather);
        a.valid = true;
        a.epoch = epoch_;
        a.triggers = filter.triggers;
        a.dynamic_bodies = filter.dynamic_bodies;
        a.ignore = filter.ignore;
    }
    // The test of Bullet's own walk, on the boxes its tree keeps for the shapes.
    const btDbvtVolume box = btDbvtVolume::FromMM(to_bt(lo), to_bt(hi));
    in_box_.clear();
    for (btCollisionObject* o : a.found)
        if (Intersect(static_cast<btDbvtProxy*>(o->getBroadphaseHandle())->leaf->volume, box))
            in_box_.push_back(o);
    return in_box_;
}

std::vector<Collider*> PhysicsWorld::overlap_box(vec3 center, vec3 half_extents,
                                                 QueryFilter filter) {
    sync_moved();
    auto box = make_box(half_extents);
    btCollisionObject probe;
    probe.setCollisionShape(box.get());
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    OverlapCallback cb(filter, &probe);
    world_->contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (auto* b : cb.found) out.push_back(b->collider);
    return out;
}

std::vector<Collider*> PhysicsWorld::box_candidates(vec3 center, vec3 half_extents, QueryFilter filter) {
    sync_moved();
    // The box Bullet's contact test walks its tree with.
    btVector3 lo, hi;
    make_box(half_extents)->getAabb(btTransform(btQuaternion::getIdentity(), to_bt(center)), lo, hi);
    std::vector<const PhysicsBody*> bodies;
    for (btCollisionObject* o : shapes_in(to_glm(lo), to_glm(hi), filter))
        if (const PhysicsBody* b = body_of(o)) bodies.push_back(b);
    std::sort(bodies.begin(), bodies.end(), [](auto* a, auto* b) { return a->id < b->id; });
    bodies.erase(std::unique(bodies.begin(), bodies.end()), bodies.end());
    std::vector<Collider*> out;
    out.reserve(bodies.size());
    for (const PhysicsBody* b : bodies) out.push_back(b->collider);
    return out;
}

bool PhysicsWorld::box_touches(vec3 center, vec3 half_extents, const Collider& c) {
    sync_moved();
    const PhysicsBody* b = c.body_;
    if (!b || !b->body || !b->in_world) return false;
    auto box = make_box(half_extents);
    btCollisionObject probe;
    probe.setCollisionShape(box.get());
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    OverlapCallback cb(QueryFilter{}, &probe);
    world_->contactPairTest(&probe, b->body.get(), cb);
    return !cb.found.empty();
}

std::optional<RayHit> PhysicsWorld::raycast(vec3 from, vec3 to, QueryFilter filter) {
    sync_moved();
    RayCallback cb(to_bt(from), to_bt(to), filter);
    world_->rayTest(to_bt(from), to_bt(to), cb);
    const PhysicsBody* b = cb.hasHit() ? body_of(cb.m_collisionObject) : nullptr;
    if (!b) return std::nullopt;
    return RayHit{b->collider, to_glm(cb.m_hitPointWorld),
                  glm::normalize(to_glm(cb.m_hitNormalWorld)),
                  cb.m_closestHitFraction * glm::length(to - from)};
}

std::optional<SweepHit> PhysicsWorld::sweep_capsule(float radius, float height, vec3 from, vec3 to,
                                                    QueryFilter filter) {
    if (from == to) return std::nullopt;
    sync_moved();
    btCapsuleShape& cap = probe_capsule(radius, height);
    CapsuleProbe space{from, to, cap.getHalfHeight(), cap.getRadius()};
    SweepCallback cb(to_bt(from), to_bt(to), filter, space);
    btTransform a(btQuaternion::getIdentity(), to_bt(from)),
        b(btQuaternion::getIdentity(), to_bt(to));
    // Bullet's own sweep walks the broadphase with a ray widened by the
    // capsule; the box around the whole sweep finds the same shapes (and a
    // few in its corners, which the test then misses) in the same order, for
    // half the cost on a short step.
    btVector3 lo, hi, lo2, hi2;
    upright_capsule_box(cap, from, lo, hi);
    upright_capsule_box(cap, to, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    for (btCollisionObject* o : shapes_in(to_glm(lo), to_glm(hi), filter)) {
        if (cb.m_closestHitFraction == 0) break;  // nothing can come nearer
        if (cb.needsCollision(o->getBroadphaseHandle()))
            btCollisionWorld::objectQuerySingle(&cap, a, b, o, o->getCollisionShape(),
                                                o->getWorldTransform(), cb, 0);
    }
    const PhysicsBody* hit = cb.hasHit() ? body_of(cb.m_hitCollisionObject) : nullptr;
    if (!hit) return std::nullopt;
    vec3 n = to_glm(cb.m_hitNormalWorld);
    float len = glm::length(n);
    n = len > 0 ? n / len : -glm::normalize(to - from);
    return SweepHit{hit->collider, cb.m_closestHitFraction, to_glm(cb.m_hitPointWorld), n};
}

std::vector<Penetration> PhysicsWorld::capsule_penetrations(float radius, float height, vec3 center,
                                                            QueryFilter filter) {
    sync_moved();
    btCapsuleShape& cap = probe_capsule(radius, height);
    btCollisionObject probe;
    probe.setCollisionShape(&cap);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    CapsuleProbe space{center, center, cap.getHalfHeight(), cap.getRadius()};
    PenetrationCallback cb(filter, &probe, space);
    btVector3 lo, hi;
    upright_capsule_box(cap, center, lo, hi);
    for (btCollisionObject* o : shapes_in(to_glm(lo), to_glm(hi), filter))
        if (cb.needsCollision(o->getBroadphaseHandle())) world_->contactPairTest(&probe, o, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto& x, auto& y) {
        return x.collider->creation_id() < y.collider->creation_id();
    });
    return cb.found;
}

}  // namespace zd
