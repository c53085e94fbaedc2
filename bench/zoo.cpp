// The zoo's wandering animals, per 60 fps frame of game logic (no drawing).
//
//   zoo_frame/baseline: a frame of an empty world.
//   zoo_frame/wandering: a frame of the gameplay scene in chapter three, its
//     busiest view: every animal of every pen wandering on its walking mesh.
//   zoo_bake/walkway: the chapter-three zoo's walking mesh baked from its
//     surfaces (what a changed zoo costs on its first start, before the
//     bake is cached); "pens", "triangles" and "obstacles" say what it was baked from.
//   random_motion/baseline: a frame of 100 idle objects on a 40 x 40 m pen.
//   random_motion/100_animals: the same 100 as wandering animals (agent,
//     animator with idle/walk/eat, RandomMotion), all on that one mesh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/run/session.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_surface.h"
#include "game/world/RandomMotion.h"

namespace {

namespace fs = std::filesystem;
using namespace zd;
constexpr float kFrame = 1.0f / 60.0f;

std::string temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zooday-bench-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

void BM_EmptyFrame(benchmark::State& state) {
    World world;
    for (auto _ : state) world.frame(kFrame);
}
BENCHMARK(BM_EmptyFrame)->Name("zoo_frame/baseline");

// The gameplay scene in chapter three, played for the given seconds; null
// (the benchmark skipped) when it does not start.
std::unique_ptr<app::Session> chapter_three(benchmark::State& state, int seconds) {
    app::register_all_classes();
    app::Options o;
    o.headless = true;
    o.scene = "Main_Gameplay";
    o.data_dir = temp_dir();
    auto session = std::make_unique<app::Session>(o);
    if (!session->start()) {
        state.SkipWithError("the gameplay scene does not start");
        return nullptr;
    }
    session->store("Level", "3");
    session->store("Player", "1");
    for (int i = 0; i < 60 * seconds; ++i) session->world().frame(kFrame);
    return session;
}

void BM_ZooWandering(benchmark::State& state) {
    // Past the arrival, with every animal on its way.
    auto session = chapter_three(state, 20);
    if (!session) return;
    World& world = session->world();
    int animals = 0;
    world.for_each_object([&](Object& obj) {
        if (obj.active_in_hierarchy() && obj.get_component<game::RandomMotion>()) ++animals;
    });
    for (auto _ : state) world.frame(kFrame);
    state.counters["animals"] = animals;
    state.counters["objects"] = static_cast<double>(world.object_count());
}
BENCHMARK(BM_ZooWandering)->Name("zoo_frame/wandering")->Unit(benchmark::kMicrosecond);

void BM_ZooBake(benchmark::State& state) {
    auto session = chapter_three(state, 2);
    if (!session) return;
    World& world = session->world();
    const NavMesh* mesh = world.service<NavMesh>();
    const NavGeometry g = collect_nav_geometry(world);
    if (!mesh || g.empty()) {
        state.SkipWithError("no walking ground in chapter three");
        return;
    }
    int pens = 0;
    world.for_each_object([&](Object& obj) {
        if (obj.active_in_hierarchy() && obj.name() == "Animals" && obj.parent() &&
            obj.parent()->parent() && obj.parent()->parent()->name() == "Enclosures")
            ++pens;
    });
    for (auto _ : state) {
        auto data = bake_nav_data(g, mesh->settings());
        if (data.empty()) state.SkipWithError("the bake failed");
        benchmark::DoNotOptimize(data.data());
        state.counters["bytes"] = static_cast<double>(data.size());
    }
    state.counters["pens"] = pens;
    state.counters["triangles"] = g.triangle_count();
    state.counters["obstacles"] = static_cast<double>(g.obstacles.size());
}
BENCHMARK(BM_ZooBake)->Name("zoo_bake/walkway")->Unit(benchmark::kMillisecond);

std::shared_ptr<AnimatorController> animal_controller() {
    nlohmann::json j = {
        {"kind", "animator"},
        {"parameters",
         {{{"name", "IsWalking"}, {"type", "bool"}}, {{"name", "IsEating"}, {"type", "bool"}}}},
        {"default", "Idle"},
        {"states",
         {{{"name", "Idle"}, {"clip", {{"length", 2.0}, {"loop", true}}}},
          {{"name", "Walk"}, {"clip", {{"length", 0.8}, {"loop", true}}}},
          {{"name", "Eat"}, {"clip", {{"length", 1.2}, {"loop", true}}}}}},
        {"transitions",
         {{{"any", true}, {"to", "Eat"}, {"when", {{{"param", "IsEating"}, {"is", true}}}}},
          {{"from", "Eat"}, {"to", "Idle"}, {"when", {{{"param", "IsEating"}, {"is", false}}}}},
          {{"from", "Idle"}, {"to", "Walk"}, {"when", {{{"param", "IsWalking"}, {"is", true}}}}},
          {{"from", "Walk"},
           {"to", "Idle"},
           {"when", {{{"param", "IsWalking"}, {"is", false}}}}}}}};
    std::string error;
    return AnimatorController::from_json(j, &error);
}

// 100 objects on one pen's mesh, wandering or not.
void pen_of_100(benchmark::State& state, bool wandering) {
    app::register_all_classes();
    World world;
    NavGeometry g;
    g.add_box(mat4(1), {40, 0.4f, 40}, {0, -0.2f, 0});
    if (!world.add_service<NavMesh>().build(g)) {
        state.SkipWithError("no walking mesh");
        return;
    }
    auto controller = animal_controller();
    for (int i = 0; i < 100; ++i) {
        Object* o = world.create_object("Animal_" + std::to_string(i));
        o->set_position({-18.0f + 3.6f * static_cast<float>(i % 10), 0,
                         -18.0f + 3.6f * static_cast<float>(i / 10)});
        if (!wandering) continue;
        o->add_component<NavAgent>()->speed = 1.5f;
        o->add_component<Animator>()->controller = controller;
        auto* m = o->add_component<game::RandomMotion>();
        m->minTimeToKeepSameBehaviour = 2;
        m->MaxTimeToKeepSameBehaviour = 5;
    }
    for (int i = 0; i < 60 * 5; ++i) world.frame(kFrame);
    for (auto _ : state) world.frame(kFrame);
}
void BM_PenIdle(benchmark::State& state) {
    pen_of_100(state, false);
}
void BM_PenWandering(benchmark::State& state) {
    pen_of_100(state, true);
}
BENCHMARK(BM_PenIdle)->Name("random_motion/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PenWandering)->Name("random_motion/100_animals")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
