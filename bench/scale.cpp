// The engine at zoo scale. Each row is one 60 fps frame (50 Hz physics) of a
// world of N things, for N = 250 .. 2,000; "ratio" is its cost over the same
// row at half the N, so a design that grows linearly shows about 2.
//
//   walkers/N: N kinematic capsules (r 0.4, h 1.8) on a 400 x 400 m ground,
//     each moved every physics step with the motor's move_and_slide towards a
//     random target at 1.5 m/s, among N/4 box triggers that count enters and
//     exits. Before the transform cache this cost 11 ms a frame at 250, 45 ms
//     at 500 and 150-250 ms at 1,000 (four times per doubling).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>

#include "engine/controllers/kinematic_motor.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using zd::vec3;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kHalfGround = 200.0f;

// The per-frame time of each row by N, for the growth ratio of the next one.
std::map<std::string, std::map<long, double>>& timings() {
    static std::map<std::string, std::map<long, double>> t;
    return t;
}

// Times frames and reports ms per frame and the growth over half the N.
template <class Frame>
void time_frames(benchmark::State& state, const std::string& row, Frame&& frame) {
    using clock = std::chrono::steady_clock;
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        frame();
        double s = std::chrono::duration<double>(clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++frames;
    }
    const long n = state.range(0);
    const double per_frame = frames ? total / static_cast<double>(frames) : 0;
    auto& mine = timings()[row];
    mine[n] = per_frame;
    if (auto half = mine.find(n / 2); half != mine.end() && half->second > 0)
        state.counters["ratio"] = per_frame / half->second;
}

class Counter : public zd::Component {
  public:
    long* events = nullptr;

  protected:
    void on_trigger_enter(zd::Collider&) override { ++*events; }
    void on_trigger_exit(zd::Collider&) override { ++*events; }
};

class Walker : public zd::Component {
  public:
    zd::PhysicsWorld* physics = nullptr;
    std::mt19937* rng = nullptr;
    zd::MotorShape shape{0.4f, 1.8f, {0, 0.9f, 0}};
    vec3 target{0};

    void pick() {
        std::uniform_real_distribution<float> d(-kHalfGround + 5, kHalfGround - 5);
        target = {d(*rng), 0, d(*rng)};
    }

  protected:
    void on_physics_step() override {
        vec3 to = target - object().position();
        to.y = 0;
        float dist = glm::length(to);
        if (dist < 0.5f) {
            pick();
            return;
        }
        vec3 step = to / dist * 1.5f * zd::Time::kPhysicsStep;
        step.y = -0.05f;
        zd::move_and_slide(*physics, object(), shape, step, 0.3f);
    }
};

void walkers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    zd::World world;
    auto& physics = world.add_service<zd::PhysicsWorld>();
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> spot(-kHalfGround + 5, kHalfGround - 5);
    long events = 0;
    zd::Object* ground = world.create_object("Ground");
    ground->set_position({0, -0.5f, 0});
    ground->add_component<zd::BoxCollider>()->size = {2 * kHalfGround, 1, 2 * kHalfGround};
    for (int i = 0; i < n / 4; ++i) {
        zd::Object* t = world.create_object("Trigger");
        t->set_position({spot(rng), 1, spot(rng)});
        auto* c = t->add_component<zd::BoxCollider>();
        c->size = {4, 2, 4};
        c->isTrigger = true;
        t->add_component<Counter>()->events = &events;
    }
    for (int i = 0; i < n; ++i) {
        zd::Object* o = world.create_object("Walker");
        o->set_position({spot(rng), 0, spot(rng)});
        auto* w = o->add_component<Walker>();
        w->physics = &physics;
        w->rng = &rng;
        zd::make_kinematic_body(*o, w->shape);
        w->pick();
    }
    for (int i = 0; i < 30; ++i) world.frame(kFrame);  // bodies built, walkers under way
    time_frames(state, "walkers", [&] { world.frame(kFrame); });
    state.counters["events/frame"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations() + 30));
}

}  // namespace

BENCHMARK(walkers)
    ->Name("scale/walkers")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
