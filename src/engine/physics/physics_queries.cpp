// Queries: boxes, rays, capsule sweeps and penetrations against the
// mirror, brought up to date first for what moved or switched. A capsule
// query looks only at the shapes around it, gathered once from Bullet's
// broadphase for the several queries of one character's move; shapes out of
// its reach are skipped and box faces answered exactly (physics_shapes.h),
// the rest go to Bullet's own routines. Answers as Bullet's would be.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_shapes.h"
#include "engine/physics/physics_world.h"

namespace zd {

namespace {

// A null body counts as excluded, so a Bullet object without a PhysicsBody behind it never reaches
// a result. An ignored object takes its whole subtree with it: ignoring a character also skips
// colliders on its child objects.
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
    // The group can stand in for role and trigger because a body whose role or trigger flag
    // changes is taken out of the world and inserted again with its new group. A change that
    // skipped the re-insertion would make this test answer for the old role.
    if (!f.triggers && (group & (kStaticTrigger | kKinematicTrigger | kDynamicTrigger))) return true;
    if (!f.dynamic_bodies && (group & (kDynamicSolid | kDynamicTrigger))) return true;
    // What passes by group still needs the full test, since the ignored object can be told only
    // from the body.
    return excluded(body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject)), f);
}

}  // namespace

// The characters' capsules come in a few sizes: each query reuses the shape.
btCapsuleShape& PhysicsWorld::probe_capsule(float radius, float height) {
    // Sizes are compared exactly, so a radius that differs in its last bit gets a capsule of its
    // own.
    for (auto& [r, h, shape] : probe_capsules_)
        if (r == radius && h == height) return *shape;
    // Eight sizes are kept and a ninth pushes out the one added first; a hit does not renew a
    // size's place. The returned reference is therefore good for the current query, not for
    // keeping across later calls with other sizes.
    if (probe_capsules_.size() >= 8) probe_capsules_.erase(probe_capsules_.begin());
    probe_capsules_.push_back({radius, height, make_capsule(radius, height)});
    return *probe_capsules_.back().shape;
}

namespace {

// Gathers the bodies that a probe shape touches. A body appears once per contact point, so a
// caller that wants a list of colliders has to remove duplicates.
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
        // Bullet also reports points that are still a small distance apart. A distance of exactly
        // 0 counts as touching here, whereas PenetrationCallback leaves it out.
        if (cp.getDistance() > 0) return 0;
        // Bullet may put the probe on either side of the pair, so the other object is picked by
        // comparison.
        const btCollisionObject* o =
            w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
        if (const PhysicsBody* b = body_of(o)) found.push_back(b);
        return 0;
    }
};

// Collects how deep a capsule sits in the shapes around it. Results come in by two ways that both
// end in add(): box faces are answered inside needsCollision, and the remaining shapes go through
// Bullet's contact points.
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
        // A face answer is complete in itself, so the result is false even when an overlap was
        // recorded; true would make Bullet test the same shape again. The cast is needed because
        // Bullet declares needsCollision const while the answer has to be stored.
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
        // Whichever side the probe is on, the stored normal points from the collider towards the
        // capsule, which is the direction that pushes it out.
        if (!probe_is_a) n = -n;
        add(body_of(probe_is_a ? w1->getCollisionObject() : w0->getCollisionObject()), n, d);
        return 0;
    }
    // The deepest contact with each collider.
    void add(const PhysicsBody* b, vec3 n, float d) {
        if (!b) return;
        for (auto& p : found)
            if (p.collider == b->collider) {
                // Distances are negative in an overlap and depths positive. Contacts at -0.02 and
                // -0.05 with one collider leave a single entry of depth 0.05, with the normal of
                // that deeper contact.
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

// Keeps the nearest hit of a moving capsule. Face answers and Bullet's casts share
// m_closestHitFraction, so a hit found one way also limits what the other can still report.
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
            // As with penetrations, the face is settled here and Bullet's cast is skipped for this
            // shape, whether or not meet() found a hit.
            const_cast<SweepCallback*>(this)->meet(o, *gap);
            return false;
        }
        return !clear_of(space, o);
    }
    // The sweep against a face, as Bullet's convex cast would find it.
    void meet(const btCollisionObject& o, const FaceGap& gap) {
        // The gap's change over the whole sweep is negative when the capsule approaches. A capsule
        // that moves away from the face, along it, or towards it by no more than kSweepClosing is
        // not stopped.
        float closing = -gap.change;
        if (closing <= kSweepClosing) return;
        // With a gap of 0.2 that shrinks by 0.5 over the sweep, the face is met at fraction 0.4. A
        // capsule already within kSweepContact is stopped at 0.
        float fraction = gap.start <= kSweepContact ? 0.0f : gap.start / closing;
        // Above 1 the sweep ends before the face. At an equal fraction the hit found earlier
        // stays.
        if (fraction > 1 || fraction >= m_closestHitFraction) return;
        vec3 along = space.to - space.from;
        // Leaves only the part of the motion that runs along the face, so the contact point slides
        // with the capsule. A sweep of (1, -1, 0) onto a face with normal (0, 1, 0) gives (1, 0,
        // 0), and at fraction 0.4 the point has moved 0.4 along x.
        along -= gap.normal * glm::dot(along, gap.normal);
        btVector3 normal = to_bt(gap.normal), point = to_bt(gap.point + along * fraction);
        btCollisionWorld::LocalConvexResult r(&o, nullptr, normal, point, fraction);
        addSingleResult(r, true);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        // A local normal needs only the object's rotation to reach world space. The test below
        // compares it with dir, which is in world space.
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                            r.m_hitNormalLocal;
        // Surfaces that the motion leaves behind do not stop it.
        if (n.dot(dir) >= 0) return 1;
        // The base class stores the hit and lowers m_closestHitFraction, which later shapes then
        // have to beat.
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }
};

}  // namespace

namespace {

// Room around a capsule query for the ones that follow it in the same move:
// a step of a character, its fall and its snap to the ground.
constexpr float kAreaSpare = 0.5f;

// Filters while walking the broadphase, so the gathered list holds for one filter only; shapes_in
// compares the filter's fields before it uses the list again.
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

// Bounds are inclusive: a box that shares a side with the outer one is still held.
bool box_holds(vec3 lo, vec3 hi, vec3 in_lo, vec3 in_hi) {
    return glm::all(glm::lessThanEqual(lo, in_lo)) && glm::all(glm::lessThanEqual(in_hi, hi));
}

}  // namespace

// Returns the shapes whose broadphase boxes meet lo..hi, from a wider area that is kept between
// calls. Callers sync first, as syncing a body raises epoch_ and so drops an outdated area. The
// returned list is a shared member that the next call overwrites: use it up before asking again.
const std::vector<btCollisionObject*>& PhysicsWorld::shapes_in(vec3 lo, vec3 hi,
                                                               const QueryFilter& filter) {
    QueryArea& a = area_;
    if (!a.valid || a.epoch != epoch_ || a.triggers != filter.triggers ||
        a.dynamic_bodies != filter.dynamic_bodies || a.ignore != filter.ignore ||
        !box_holds(a.lo, a.hi, lo, hi)) {
        // The spare room lets nearby queries reuse the list. A query for 0 to 1 on an axis gathers
        // -0.5 to 1.5, so one for 0.4 to 1.4 is served from it, while 0.6 to 1.6 gathers afresh.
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
    // The wide area also holds shapes outside this query's box, so the list is narrowed again on
    // each call. It keeps the order of the broadphase walk.
    in_box_.clear();
    for (btCollisionObject* o : a.found)
        if (Intersect(static_cast<btDbvtProxy*>(o->getBroadphaseHandle())->leaf->volume, box))
            in_box_.push_back(o);
    return in_box_;
}

std::vector<Collider*> PhysicsWorld::overlap_box(vec3 center, vec3 half_extents,
                                                 QueryFilter filter) {
    // Handles bodies already queued; unlike sync(), it does not look for watched fields written
    // since.
    sync_moved();
    auto box = make_box(half_extents);
    btCollisionObject probe;
    probe.setCollisionShape(box.get());
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    OverlapCallback cb(filter, &probe);
    world_->contactTest(&probe, cb);
    // Sorting by id brings a body's repeated entries together, which unique needs, and makes the
    // result independent of the order in which Bullet reports contacts.
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (auto* b : cb.found) out.push_back(b->collider);
    return out;
}

// The coarse counterpart of overlap_box: it compares bounding boxes alone, so a returned collider
// may not touch the box. box_touches gives the exact answer for one of them.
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
    // Checked after the sync, which can build the Bullet body, insert it or take it out. A
    // collider that is not in the world touches nothing.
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
    // Bullet gives the hit as a fraction of the ray; the last value turns it into a distance, so
    // fraction 0.25 of a ray 10 long is 2.5.
    return RayHit{b->collider, to_glm(cb.m_hitPointWorld),
                  glm::normalize(to_glm(cb.m_hitNormalWorld)),
                  cb.m_closestHitFraction * glm::length(to - from)};
}

std::optional<SweepHit> PhysicsWorld::sweep_capsule(float radius, float height, vec3 from, vec3 to,
                                                    QueryFilter filter) {
    // Without motion there is no direction to judge surfaces by, and the fallback normal further
    // down would divide by zero.
    if (from == to) return std::nullopt;
    sync_moved();
    btCapsuleShape& cap = probe_capsule(radius, height);
    // The sizes come from the Bullet capsule rather than from the arguments, so face tests and
    // Bullet's casts work on the same shape.
    CapsuleProbe space{from, to, cap.getHalfHeight(), cap.getRadius()};
    SweepCallback cb(to_bt(from), to_bt(to), filter, space);
    btTransform a(btQuaternion::getIdentity(), to_bt(from)),
        b(btQuaternion::getIdentity(), to_bt(to));
    // Bullet's own sweep walks the broadphase with a ray widened by the
    // capsule; the box around the whole sweep finds the same shapes (and a
    // few in its corners, which the test then misses) in the same order, for
    // half the cost on a short step.
    btVector3 lo, hi, lo2, hi2;
    // The capsule stays upright and moves in a straight line, so the box around its two end poses
    // covers the whole sweep.
    upright_capsule_box(cap, from, lo, hi);
    upright_capsule_box(cap, to, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    for (btCollisionObject* o : shapes_in(to_glm(lo), to_glm(hi), filter)) {
        if (cb.m_closestHitFraction == 0) break;  // nothing can come nearer
        // This call may itself record a face hit in cb; objectQuerySingle runs for the shapes it
        // leaves to Bullet.
        if (cb.needsCollision(o->getBroadphaseHandle()))
            btCollisionWorld::objectQuerySingle(&cap, a, b, o, o->getCollisionShape(),
                                                o->getWorldTransform(), cb, 0);
    }
    const PhysicsBody* hit = cb.hasHit() ? body_of(cb.m_hitCollisionObject) : nullptr;
    if (!hit) return std::nullopt;
    vec3 n = to_glm(cb.m_hitNormalWorld);
    float len = glm::length(n);
    // A hit without a usable normal gets one straight against the motion, so the caller still
    // receives a unit vector.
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
    // Start and end are the same point, so a face's gap is simply its distance at this pose,
    // negative when the capsule is inside.
    CapsuleProbe space{center, center, cap.getHalfHeight(), cap.getRadius()};
    PenetrationCallback cb(filter, &probe, space);
    btVector3 lo, hi;
    upright_capsule_box(cap, center, lo, hi);
    for (btCollisionObject* o : shapes_in(to_glm(lo), to_glm(hi), filter))
        if (cb.needsCollision(o->getBroadphaseHandle())) world_->contactPairTest(&probe, o, cb);
    // Shapes come in broadphase order; creation ids give a stable one. They are unique and add()
    // keeps one entry per collider, so no two entries tie.
    std::sort(cb.found.begin(), cb.found.end(), [](auto& x, auto& y) {
        return x.collider->creation_id() < y.collider->creation_id();
    });
    return cb.found;
}

}  // namespace zd
