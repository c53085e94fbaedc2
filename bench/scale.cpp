// The engine at zoo scale. Each row is one 60 fps frame (50 Hz physics) of a
// world of N things, for N = 250 .. 2,000; "ratio" is its cost over the same
// row at half the N, so a design that grows linearly shows about 2. A
// frame's time is the CPU time of the thread that runs it (on a machine
// shared with other builds the waits for a core would swamp the growth);
// "wall_ms" is the time on the clock.
//
//   walkers/N: N kinematic capsules (r 0.4, h 1.8) on a 400 x 400 m ground,
//     each moved every physics step with the motor's move_and_slide towards a
//     random target at 1.5 m/s, among N/4 box triggers that count enters and
//     exits. Before the transform cache this cost 11 ms a frame at 250, 45 ms
//     at 500 and 150-250 ms at 1,000 (four times per doubling). The same 300
//     frames at each N grow 2.1, 2.4 and 2.5 times per doubling; what grows
//     faster than N is Bullet's walk of its trees for each walker's query
//     area (under callgrind, 1 MB last-level cache, 1,000 -> 2,000: 2.34x
//     the instructions and 3.8x the cache misses; its pair search on a refit
//     2.36x), the rest of the frame about 2.0-2.1x. The ground is fixed, so
//     the crowd doubles in density as well as in number.
//
//   zoo/N: N animals walking random paths on a walking mesh of 300 x 300 m
//     (NavAgent, an Animator, a kinematic capsule each), N/4 feeding
//     triggers, and N keepers whose timed routines schedule delayed calls.
//     zoo_load/N and zoo_teardown/N: building that world and destroying it.
//     Teardown grew about 3x per doubling while each body's leaving Bullet
//     walked every pair and searched the list of moving bodies (5.9, 12.5,
//     29.6, 82M instructions at 250-2,000); now 5.5, 10.9, 22.0, 44.6M, twice
//     per doubling (the times, freeing memory spread over the heap, grow a
//     little faster).
//
// The scheduler's rows are not frames:
//   stop_sequence/N, cancel_call/N: starting and stopping one sequence (or
//     scheduling and cancelling one delayed call) while N other components
//     each have one going; "ratio" is over the same at N = 1, so 1 means
//     the cost does not depend on what else runs (it used to grow with N).
//   teardown/N: one frame, then the whole world destroyed, of N components
//     each with a sequence and a delayed call; "ratio" is the cost per
//     component over that at 10,000, so 1 is linear. It used to take 0.11 s
//     at 10,000, 0.41 s at 20,000 and 1.21 s at 40,000.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/register.h"
#include "engine/controllers/kinematic_motor.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/register.h"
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

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times frames and reports ms per frame and the growth over half the N. A
// frame runs on one thread: its time is that thread's CPU time, which leaves
// out the waits for a core on a shared machine ("wall_ms" has them in).
template <class Frame>
void time_frames(benchmark::State& state, const std::string& row, Frame&& frame) {
    using clock = std::chrono::steady_clock;
    double total = 0, wall = 0;
    long frames = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        const double c0 = thread_seconds();
        frame();
        double s = thread_seconds() - c0;
        wall += std::chrono::duration<double>(clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++frames;
    }
    const long n = state.range(0);
    const double per_frame = frames ? total / static_cast<double>(frames) : 0;
    state.counters["wall_ms"] = frames ? 1000.0 * wall / static_cast<double>(frames) : 0;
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

// --- the scheduler ---

class Busy : public zd::Component {
  public:
    int fired = 0;
    zd::Sequence idle() {
        for (;;) co_await zd::wait(1e6f);
    }
    void Later() { ++fired; }
    static void describe(zd::ClassBuilder<Busy>& c) { c.op("Later", &Busy::Later); }
};

void register_scale_classes() {
    static bool done = [] {
        zd::Registry::global().add<Busy>("BenchScaleBusy");
        return true;
    }();
    (void)done;
}

std::vector<Busy*> busy_world(zd::World& w, long n, bool sequences, bool calls) {
    register_scale_classes();
    std::vector<Busy*> out;
    out.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        auto* b = w.create_object("Busy")->add_component<Busy>();
        if (sequences) b->start_sequence(b->idle());
        if (calls) b->invoke("Later", 1e6f);
        out.push_back(b);
    }
    return out;
}

// Times one action at a time; every 256 the world runs a frame (untimed) to
// free what was stopped.
template <class Act>
void time_actions(benchmark::State& state, zd::World& w, const std::string& row, Act&& act) {
    using clock = std::chrono::steady_clock;
    double total = 0;
    long n_actions = 0;
    for (auto _ : state) {
        auto t0 = clock::now();
        act();
        double s = std::chrono::duration<double>(clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        if (++n_actions % 256 == 0) w.frame(kFrame);
    }
    const long n = state.range(0);
    const double each = n_actions ? total / static_cast<double>(n_actions) : 0;
    auto& mine = timings()[row];
    mine[n] = each;
    if (auto first = mine.find(1); first != mine.end() && first->second > 0 && n != 1)
        state.counters["ratio"] = each / first->second;
}

void stop_sequence(benchmark::State& state) {
    zd::World w;
    auto hosts = busy_world(w, state.range(0), true, false);
    w.frame(kFrame);
    Busy* one = hosts[hosts.size() / 2];
    time_actions(state, w, "stop_sequence", [&] {
        one->start_sequence(one->idle());
        one->stop_sequences();
    });
}

void cancel_call(benchmark::State& state) {
    zd::World w;
    auto hosts = busy_world(w, state.range(0), false, true);
    w.frame(kFrame);
    Busy* one = hosts[hosts.size() / 2];
    time_actions(state, w, "cancel_call", [&] {
        one->invoke("Later", 5);
        one->cancel_invoke("Later");
    });
}

void teardown(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    const long n = state.range(0);
    double total = 0;
    long runs = 0;
    for (auto _ : state) {
        auto w = std::make_unique<zd::World>();
        busy_world(*w, n, true, true);
        auto t0 = clock::now();
        w->frame(kFrame);
        w.reset();
        double s = std::chrono::duration<double>(clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++runs;
    }
    const double per = runs ? total / static_cast<double>(runs) / static_cast<double>(n) : 0;
    auto& mine = timings()["teardown"];
    mine[n] = per;
    if (auto first = mine.find(10000); first != mine.end() && first->second > 0 && n != 10000)
        state.counters["ratio"] = per / first->second;
}

// --- a zoo-sized world ---

// A walk cycle: the body bobs and the head nods while walking.
const char* kWalkAnimator = R"({
  "kind": "animator",
  "parameters": [{"name": "IsWalking", "type": "bool"}],
  "default": "Idle",
  "states": [
    {"name": "Idle", "clip": {"length": 2, "loop": true, "tracks": [
      {"path": "Head", "property": "rotation", "keys": [[0, [0, -8, 0]], [1, [0, 8, 0]], [2, [0, -8, 0]]]}]}},
    {"name": "Walk", "clip": {"length": 0.6, "loop": true, "tracks": [
      {"path": "Body", "property": "position.y", "keys": [[0, 0.5], [0.3, 0.55], [0.6, 0.5]]},
      {"path": "Head", "property": "rotation", "keys": [[0, [-5, 0, 0]], [0.3, [5, 0, 0]], [0.6, [-5, 0, 0]]]}]}}
  ],
  "transitions": [
    {"from": "Idle", "to": "Walk", "when": [{"param": "IsWalking", "is": true}]},
    {"from": "Walk", "to": "Idle", "when": [{"param": "IsWalking", "is": false}]}
  ]
})";

constexpr float kZooHalf = 140.0f;

zd::NavGeometry zoo_ground() {
    zd::NavGeometry g;
    g.add_box(zd::mat4(1), {2 * kZooHalf + 20, 1, 2 * kZooHalf + 20}, {0, -0.5f, 0});
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5; ++k)
            g.add_obstacle(zd::mat4(1), {30, 3, 30}, {-120 + i * 60.0f, 1.5f, -120 + k * 60.0f});
    return g;
}

// Walks to one random spot after another and says so to its animator.
class Wanderer : public zd::Component {
  public:
    std::mt19937* rng = nullptr;
    zd::NavAgent* agent = nullptr;
    zd::Animator* animator = nullptr;
    bool walking = false;

  protected:
    void on_frame() override {
        if (!agent->has_path() || agent->remaining_distance() < 0.5f) {
            std::uniform_real_distribution<float> d(-kZooHalf, kZooHalf);
            agent->set_destination({d(*rng), 0, d(*rng)});
        }
        bool now = glm::length(agent->velocity()) > 0.1f;
        if (now != walking) animator->set_bool("IsWalking", walking = now);
    }
};

// A keeper's round: now and then it rests, feeds and calls itself back.
class Routine : public zd::Component {
  public:
    float period = 1;
    int feeds = 0;
    zd::Sequence rounds() {
        for (;;) {
            co_await zd::wait(period);
            invoke("Feed", period * 0.5f);
        }
    }
    void Feed() { ++feeds; }
    static void describe(zd::ClassBuilder<Routine>& c) { c.op("Feed", &Routine::Feed); }
};

struct Zoo {
    std::unique_ptr<zd::World> world;
    long events = 0;
};

std::shared_ptr<zd::AnimatorController> walk_controller() {
    static auto ctl = [] {
        std::string error;
        auto c = zd::AnimatorController::from_json(nlohmann::json::parse(kWalkAnimator), &error);
        if (!c) std::abort();
        return c;
    }();
    return ctl;
}

// N animals walking the paths, each a kinematic body, among N/4 trigger
// volumes, with N keepers' routines.
std::unique_ptr<Zoo> build_zoo(long n, std::mt19937& rng) {
    static bool registered = [] {
        zd::register_nav(zd::Registry::global());
        zd::register_anim(zd::Registry::global());
        zd::Registry::global().add<Routine>("BenchScaleRoutine");
        return true;
    }();
    (void)registered;
    auto zoo = std::make_unique<Zoo>();
    zoo->world = std::make_unique<zd::World>();
    zd::World& w = *zoo->world;
    w.add_service<zd::PhysicsWorld>();
    auto& mesh = w.add_service<zd::NavMesh>();
    static const auto cache = std::filesystem::temp_directory_path() / "zd_bench_scale_navcache";
    if (!mesh.build(zoo_ground(), {}, cache)) std::abort();
    std::uniform_real_distribution<float> spot(-kZooHalf, kZooHalf);
    zd::Object* ground = w.create_object("Ground");
    ground->set_position({0, -0.5f, 0});
    ground->add_component<zd::BoxCollider>()->size = {2 * kZooHalf + 20, 1, 2 * kZooHalf + 20};
    for (long i = 0; i < n / 4; ++i) {
        zd::Object* t = w.create_object("Feeder");
        t->set_position({spot(rng), 1, spot(rng)});
        auto* c = t->add_component<zd::BoxCollider>();
        c->size = {4, 2, 4};
        c->isTrigger = true;
        t->add_component<Counter>()->events = &zoo->events;
    }
    for (long i = 0; i < n; ++i) {
        zd::Object* a = w.create_object("Animal");
        zd::Object* body = w.create_object("Body", a);
        w.create_object("Head", body)->set_local_position({0, 0.5f, 0.6f});
        auto* agent = a->add_component<zd::NavAgent>();
        agent->speed = 1.5f;
        agent->warp({spot(rng), 0, spot(rng)});
        auto* anim = a->add_component<zd::Animator>();
        anim->controller = walk_controller();
        auto* cap = a->add_component<zd::CapsuleCollider>();
        cap->radius = 0.4f;
        cap->height = 1.8f;
        cap->center = {0, 0.9f, 0};
        auto* rb = a->add_component<zd::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* wander = a->add_component<Wanderer>();
        wander->rng = &rng;
        wander->agent = agent;
        wander->animator = anim;
        auto* routine = w.create_object("Keeper", a)->add_component<Routine>();
        routine->period = 0.5f + static_cast<float>(i % 7) * 0.25f;
        routine->start_sequence(routine->rounds());
    }
    return zoo;
}

void zoo_frame(benchmark::State& state) {
    std::mt19937 rng(17);
    auto zoo = build_zoo(state.range(0), rng);
    for (int i = 0; i < 30; ++i) zoo->world->frame(kFrame);
    time_frames(state, "zoo", [&] { zoo->world->frame(kFrame); });
}

// Each run builds a zoo (timed for "load"), plays two frames and destroys it
// (timed for "teardown").
void zoo_life(benchmark::State& state, bool load) {
    using clock = std::chrono::steady_clock;
    const long n = state.range(0);
    double total = 0;
    long runs = 0;
    for (auto _ : state) {
        std::mt19937 rng(17);
        auto t0 = clock::now();
        auto zoo = build_zoo(n, rng);
        auto t1 = clock::now();
        zoo->world->frame(kFrame);
        zoo->world->frame(kFrame);
        auto t2 = clock::now();
        zoo.reset();
        auto t3 = clock::now();
        double s = std::chrono::duration<double>(load ? t1 - t0 : t3 - t2).count();
        state.SetIterationTime(s);
        total += s;
        ++runs;
    }
    const double each = runs ? total / static_cast<double>(runs) : 0;
    auto& mine = timings()[load ? "zoo_load" : "zoo_teardown"];
    mine[n] = each;
    if (auto half = mine.find(n / 2); half != mine.end() && half->second > 0)
        state.counters["ratio"] = each / half->second;
}
void zoo_load(benchmark::State& state) { zoo_life(state, true); }
void zoo_teardown(benchmark::State& state) { zoo_life(state, false); }

}  // namespace

BENCHMARK(stop_sequence)->Name("scale/stop_sequence")->Arg(1)->Arg(1000)->Arg(100000)->UseManualTime();
BENCHMARK(cancel_call)->Name("scale/cancel_call")->Arg(1)->Arg(1000)->Arg(100000)->UseManualTime();
BENCHMARK(teardown)
    ->Name("scale/teardown")
    ->Arg(10000)
    ->Arg(40000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same frames at every N: walkers heading for random points gather
// towards the middle as they go, so a world timed for longer is a denser one.
BENCHMARK(walkers)
    ->Name("scale/walkers")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);


BENCHMARK(zoo_frame)
    ->Name("scale/zoo")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(zoo_load)
    ->Name("scale/zoo_load")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(zoo_teardown)
    ->Name("scale/zoo_teardown")
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

BENCHMARK_MAIN();
