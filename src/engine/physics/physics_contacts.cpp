// Contacts: after each step, the pairs of colliders touching now (from
// Bullet's manifolds and the dispatcher's list of exact trigger pairs),
// sorted by creation ids, against the pairs whose beginning was delivered;
// then endings, beginnings and stays delivered to the components that hear
// contacts, in the order physics_world.h promises, with handlers free to
// switch off, move or destroy either side as they go.
#include <algorithm>

#include "engine/core/object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

namespace zd {

namespace {

// Solid colliders closer than this count as touching: resting and sliding
// contacts sit a hair apart, and contact events must not flicker.
constexpr float kContactSlop = 0.01f;

}  // namespace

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

}  // namespace zd
