#include "engine/physics/bullet_glue.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/physics_shapes.h"

namespace zd {

namespace {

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

}  // namespace

std::unique_ptr<btOverlappingPairCache> make_pair_cache() { return std::make_unique<PairCache>(); }

std::unique_ptr<btOverlapFilterCallback> make_pair_filter() {
    return std::make_unique<PhysicsPairFilter>();
}

void PhysicsDispatcher::near(btBroadphasePair& pair, btCollisionDispatcher& d,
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

void PhysicsDynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!o->isActive()) continue;
        if (o->isStaticOrKinematicObject() && o->getUserIndex2() == step_stamp) continue;
        updateSingleAabb(o);
    }
}

void PhysicsDynamicsWorld::saveKinematicState(btScalar dt) {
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

int PhysicsDynamicsWorld::stepSimulation(btScalar dt, int max_steps, btScalar fixed_dt) {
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

}  // namespace zd
