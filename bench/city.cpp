// The city on the way to the zoo. "city_frame": one whole frame (crowds on
// their walking mesh, walkers on their routes, the big wheel, the balloons,
// the flip-book, the rider and the CPU half of drawing) of the ride's busiest
// view, down Zoo Road past the park, against a frame of a world with only a
// camera. "ride_physics": one physics step of the ride (the moving bike among
// the street edges, crowd areas, parked cars and floating balloons) against
// the same step of a physics world holding nothing but a ground.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/draw/scene_draw.h"
#include "app/run/session.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/window/instance_batch.h"

namespace {

namespace fs = std::filesystem;
using namespace zd;

constexpr float kFrame = 1.0f / 60;
constexpr float kStep = 0.02f;
// Down Zoo Road, the park and its wheel on the right, the shops on the left.
constexpr vec3 kViewFrom{45, 0, -30};

struct Draw {
    app::SceneDraw scene;
    gfx::ViewSetup view;
    gfx::SceneLighting light;
    void submit(const World& world) { scene.prepare(world, 1280, 720, view, light); }
};

std::string temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zooday-bench-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Chapter two past its opening, the girl's bike on Zoo Road facing south.
struct Ride {
    std::unique_ptr<app::Session> session;
    Object* bike = nullptr;
};

Ride& ride() {
    static Ride r = [] {
        app::register_all_classes();
        app::Options o;
        o.headless = true;
        o.scene = "Main_Gameplay";
        o.data_dir = temp_dir();
        Ride out;
        out.session = std::make_unique<app::Session>(o);
        if (!out.session->start()) return Ride{};
        out.session->store("Level", "2");
        out.session->store("Player", "1");
        World& world = out.session->world();
        for (int i = 0; i < 60 * 9; ++i) world.frame(kFrame);
        out.bike = world.find("/Chapter2/Ride/Girl_Bike");
        if (!out.bike || !out.bike->active_in_hierarchy()) return Ride{};
        out.bike->set_position(kViewFrom);
        out.bike->set_euler({0, 180, 0});
        for (int i = 0; i < 60 * 2; ++i) world.frame(kFrame);
        return out;
    }();
    return r;
}

void counters(benchmark::State& state, const Draw& d, const World& world) {
    state.counters["draw_calls"] = static_cast<double>(d.scene.list().runs.size());
    state.counters["instances"] = static_cast<double>(d.scene.list().drawn());
    state.counters["objects"] = static_cast<double>(world.object_count());
}

void BM_CityFrame_Baseline(benchmark::State& state) {
    app::register_all_classes();
    World world;
    world.create_object("Camera")->add_component<Camera>();
    Draw d;
    for (auto _ : state) {
        world.frame(kFrame);
        d.submit(world);
        benchmark::DoNotOptimize(d.scene.list().runs.data());
    }
    counters(state, d, world);
}
BENCHMARK(BM_CityFrame_Baseline)->Name("city_frame/baseline")->Unit(benchmark::kMicrosecond);

void BM_CityFrame_Busiest(benchmark::State& state) {
    Ride& r = ride();
    if (!r.bike) {
        state.SkipWithError("chapter two's ride does not start");
        return;
    }
    World& world = r.session->world();
    Draw d;
    for (auto _ : state) {
        // The rider stays put so every iteration sees the same view.
        r.bike->set_position(kViewFrom);
        world.frame(kFrame);
        d.submit(world);
        benchmark::DoNotOptimize(d.scene.list().runs.data());
    }
    counters(state, d, world);
}
BENCHMARK(BM_CityFrame_Busiest)->Name("city_frame/busiest")->Unit(benchmark::kMicrosecond);

void BM_RidePhysics_Baseline(benchmark::State& state) {
    World world;
    auto& physics = world.add_service<PhysicsWorld>();
    Object* ground = world.create_object("Ground");
    ground->set_position({0, -0.5f, 0});
    ground->add_component<BoxCollider>()->size = {240, 1, 240};
    world.frame(kStep);
    for (auto _ : state) physics.physics_step(world, kStep);
}
BENCHMARK(BM_RidePhysics_Baseline)->Name("ride_physics/baseline")->Unit(benchmark::kMicrosecond);

void BM_RidePhysics_Ride(benchmark::State& state) {
    Ride& r = ride();
    if (!r.bike) {
        state.SkipWithError("chapter two's ride does not start");
        return;
    }
    World& world = r.session->world();
    auto* physics = world.service<PhysicsWorld>();
    // Rolling south at full speed, back to the start every 20 m.
    vec3 at = kViewFrom;
    for (auto _ : state) {
        at.z -= 8 * kStep;
        if (at.z < kViewFrom.z - 20) at = kViewFrom;
        r.bike->set_position(at);
        physics->physics_step(world, kStep);
    }
}
BENCHMARK(BM_RidePhysics_Ride)->Name("ride_physics/ride")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
