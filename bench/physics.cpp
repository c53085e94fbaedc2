// One physics step of a zoo-like scene: 200 static boxes (a ground and 199
// props on it), 40 trigger volumes with a listening component each, and a
// kinematic player body walking a loop through them. "engine" is our frame
// with its physics step (scene sync, Bullet step, trigger events to
// components); "baseline" is a bare Bullet world doing the same: moving the
// kinematic body, stepping, and reading the trigger pairs off the manifolds.
//
// physics_still: a frame of one physics step in a world of 2,000 colliders
// of which none moved or changed (1,500 boxes, 300 listened triggers, 200
// kinematic capsules), against "baseline", the same frame of a world with
// no colliders at all; "bullet" is a bare Bullet world of the same bodies
// stepping, the part of the cost that is Bullet's own.
//
// physics_sync: the physics world bringing that still world up to date
// (nothing moved, nothing written), against one whole physics step of an
// empty world; bodies at rest should cost it nothing, so well under 1.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

constexpr int kStatics = 200;
constexpr int kTriggers = 40;
constexpr float kStep = 0.02f;

struct Placement {
    zd::vec3 pos, size;
};

// The same layout for both worlds: props on a grid, triggers on a ring that
// the player walks, every fourth trigger standing over a prop.
std::vector<Placement> statics() {
    std::vector<Placement> out{{{0, -0.5f, 0}, {200, 1, 200}}};
    for (int i = 0; out.size() < kStatics; ++i) {
        float x = -60 + static_cast<float>(i % 20) * 6.0f,
              z = -60 + static_cast<float>(i / 20) * 12.0f;
        out.push_back({{x, 1, z}, {1.5f, 2, 1.5f}});
    }
    return out;
}

zd::vec3 ring(float angle) {
    return {30 * std::cos(angle), 1, 30 * std::sin(angle)};
}

std::vector<Placement> triggers() {
    std::vector<Placement> out;
    for (int i = 0; i < kTriggers; ++i) {
        zd::vec3 p = ring(static_cast<float>(i) * 6.2831853f / kTriggers);
        out.push_back({p, {3, 2, 3}});
    }
    return out;
}

zd::vec3 player_at(long step) {
    return ring(static_cast<float>(step) * 0.004f) + zd::vec3(0, -0.1f, 0);
}

// --- our engine ---

class Listener : public zd::Component {
  public:
    long* events = nullptr;

  protected:
    void on_trigger_enter(zd::Collider&) override { ++*events; }
    void on_trigger_stay(zd::Collider&) override { ++*events; }
    void on_trigger_exit(zd::Collider&) override { ++*events; }
};

void BM_engine(benchmark::State& state) {
    zd::World world;
    world.add_service<zd::PhysicsWorld>();
    long events = 0;
    for (auto& s : statics()) {
        zd::Object* o = world.create_object("Prop");
        o->set_position(s.pos);
        o->add_component<zd::BoxCollider>()->size = s.size;
    }
    for (auto& t : triggers()) {
        zd::Object* o = world.create_object("Station");
        o->set_position(t.pos);
        auto* c = o->add_component<zd::BoxCollider>();
        c->size = t.size;
        c->isTrigger = true;
        o->add_component<Listener>()->events = &events;
    }
    zd::Object* player = world.create_object("Player");
    player->set_tag("Player");
    auto* cap = player->add_component<zd::CapsuleCollider>();
    cap->radius = 0.3f;
    cap->height = 1.8f;
    player->add_component<zd::Rigidbody>()->isKinematic = true;
    long step = 0;
    for (int i = 0; i < 10; ++i) world.frame(kStep);  // settle: bodies built
    for (auto _ : state) {
        player->set_position(player_at(++step));
        world.frame(kStep);
    }
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(step + 10));
}
BENCHMARK(BM_engine)->Name("physics_step/engine")->Unit(benchmark::kMicrosecond);

// --- bare Bullet ---

// A Bullet world as a careful Bullet user would keep one: statics sleep,
// moving shapes and triggers stay awake. Groups: 1 static, 2 kinematic,
// 8 trigger; static triggers meet moving bodies only.
struct BareBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    BareBullet() {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
    }
    ~BareBullet() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    btRigidBody* add(btCollisionShape* shape, zd::vec3 pos, int flags, int group, int mask) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        auto b = std::make_unique<btRigidBody>(info);
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), {pos.x, pos.y, pos.z}));
        b->setCollisionFlags(b->getCollisionFlags() | flags);
        world.addRigidBody(b.get(), group, mask);
        if (group != 1) b->forceActivationState(DISABLE_DEACTIVATION);
        bodies.push_back(std::move(b));
        return bodies.back().get();
    }
};

void BM_baseline(benchmark::State& state) {
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    BareBullet bare;
    auto& bw = bare.world;
    for (auto& s : statics()) {
        shapes.push_back(
            std::make_unique<btBoxShape>(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f));
        bare.add(shapes.back().get(), s.pos, btCollisionObject::CF_STATIC_OBJECT, 1, 2);
    }
    for (auto& t : triggers()) {
        shapes.push_back(
            std::make_unique<btBoxShape>(btVector3(t.size.x, t.size.y, t.size.z) * 0.5f));
        bare.add(shapes.back().get(), t.pos,
                 btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE, 8,
                 2);
    }
    shapes.push_back(std::make_unique<btCapsuleShape>(0.3f, 1.2f));
    btRigidBody* player = bare.add(shapes.back().get(), player_at(0) + zd::vec3(0, 0.9f, 0),
                                   btCollisionObject::CF_KINEMATIC_OBJECT, 2, 1 | 2 | 8);
    long events = 0, step = 0;
    auto one_step = [&] {
        zd::vec3 p = player_at(++step) + zd::vec3(0, 0.9f, 0);
        player->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        bw.stepSimulation(kStep, 0, kStep);
        for (int i = 0; i < bare.dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = bare.dispatcher.getManifoldByIndexInternal(i);
            bool trigger = m->getBody0()->hasContactResponse() == false ||
                           m->getBody1()->hasContactResponse() == false;
            bool touching = false;
            for (int j = 0; j < m->getNumContacts() && !touching; ++j)
                touching = m->getContactPoint(j).getDistance() <= 0;
            if (trigger) {
                m->clearManifold();
                if (touching) ++events;
            }
        }
        benchmark::DoNotOptimize(events);
    };
    for (int i = 0; i < 10; ++i) one_step();
    for (auto _ : state) one_step();
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(step));
}
BENCHMARK(BM_baseline)->Name("physics_step/baseline")->Unit(benchmark::kMicrosecond);

// --- nothing moved ---

constexpr int kStillBoxes = 1500, kStillTriggers = 300, kStillCapsules = 200;

zd::vec3 still_spot(int i) {
    return {static_cast<float>(i % 50) * 4.0f - 100, 1, static_cast<float>(i / 50) * 4.0f - 100};
}

void fill_still(zd::World& world, long& events) {
    {
        world.create_object("Ground")->add_component<zd::BoxCollider>()->size = {400, 1, 400};
        for (int i = 0; i < kStillBoxes; ++i) {
            zd::Object* o = world.create_object("Prop");
            o->set_position(still_spot(i));
            o->add_component<zd::BoxCollider>()->size = {1, 2, 1};
        }
        for (int i = 0; i < kStillTriggers; ++i) {
            zd::Object* o = world.create_object("Station");
            o->set_position(still_spot(i) + zd::vec3(2, 0, 2));
            auto* c = o->add_component<zd::BoxCollider>();
            c->size = {1.5f, 2, 1.5f};
            c->isTrigger = true;
            o->add_component<Listener>()->events = &events;
        }
        for (int i = 0; i < kStillCapsules; ++i) {
            zd::Object* o = world.create_object("Keeper");
            o->set_position(still_spot(i * 7) + zd::vec3(2, 0.5f, 0));
            auto* cap = o->add_component<zd::CapsuleCollider>();
            cap->radius = 0.3f;
            cap->height = 1.8f;
            o->add_component<zd::Rigidbody>()->isKinematic = true;
        }
    }
}

void BM_still(benchmark::State& state, bool bodies) {
    zd::World world;
    world.add_service<zd::PhysicsWorld>();
    long events = 0;
    if (bodies) fill_still(world, events);
    for (int i = 0; i < 10; ++i) world.frame(kStep);
    for (auto _ : state) world.frame(kStep);
}
void BM_still_bodies(benchmark::State& state) { BM_still(state, true); }
void BM_still_empty(benchmark::State& state) { BM_still(state, false); }
BENCHMARK(BM_still_empty)->Name("physics_still/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_still_bodies)->Name("physics_still/2000_colliders")->Unit(benchmark::kMicrosecond);

// The physics world's own sync of the still world above, against a whole
// physics step of a world with no colliders: what bodies at rest cost it.
void BM_sync_empty_step(benchmark::State& state) {
    zd::World world;
    auto& physics = world.add_service<zd::PhysicsWorld>();
    for (int i = 0; i < 10; ++i) world.frame(kStep);
    for (auto _ : state) physics.physics_step(world, kStep);
}
void BM_sync_still(benchmark::State& state) {
    zd::World world;
    auto& physics = world.add_service<zd::PhysicsWorld>();
    long events = 0;
    fill_still(world, events);
    for (int i = 0; i < 10; ++i) world.frame(kStep);
    for (auto _ : state) physics.sync();
}
BENCHMARK(BM_sync_empty_step)->Name("physics_sync/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sync_still)->Name("physics_sync/2000_still")->Unit(benchmark::kMicrosecond);

void BM_still_bullet(benchmark::State& state) {
    btBoxShape ground({200, 0.5f, 200}), prop({0.5f, 1, 0.5f}), volume({0.75f, 1, 0.75f});
    btCapsuleShape capsule(0.3f, 1.2f);
    BareBullet bare;
    auto& bw = bare.world;
    bare.add(&ground, {0, 0, 0}, btCollisionObject::CF_STATIC_OBJECT, 1, 2);
    for (int i = 0; i < kStillBoxes; ++i)
        bare.add(&prop, still_spot(i), btCollisionObject::CF_STATIC_OBJECT, 1, 2);
    for (int i = 0; i < kStillTriggers; ++i)
        bare.add(&volume, still_spot(i) + zd::vec3(2, 0, 2),
                 btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE, 8,
                 2);
    for (int i = 0; i < kStillCapsules; ++i)
        bare.add(&capsule, still_spot(i * 7) + zd::vec3(2, 1.4f, 0),
                 btCollisionObject::CF_KINEMATIC_OBJECT, 2, 1 | 2 | 8);
    for (int i = 0; i < 10; ++i) bw.stepSimulation(kStep, 0, kStep);
    for (auto _ : state) bw.stepSimulation(kStep, 0, kStep);
}
BENCHMARK(BM_still_bullet)->Name("physics_still/bullet")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
