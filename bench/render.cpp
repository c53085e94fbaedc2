// One rendered frame of the busiest view beside an empty frame: the CPU half
// of drawing (the scene's models checked for changes, culled, and packed into
// the runs of instances the renderer draws), which is what grows with the
// zoo. GL itself is not called, so this runs without a display; the
// draw_calls counter is the number of instanced calls that frame would make,
// instances those drawn and in_scene all the scene shows.
//
// The busiest view is found, not named: every scene of the build (and the
// gameplay scene at each chapter) is played for a few seconds headless and the
// one whose camera sees the most model parts is measured.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/draw/scene_draw.h"
#include "app/run/session.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/window/instance_batch.h"

namespace {

namespace fs = std::filesystem;
using namespace zd;

struct Frame {
    app::SceneDraw scene;
    gfx::ViewSetup view;
    gfx::SceneLighting light;

    void submit(const World& world) { scene.prepare(world, 1280, 720, view, light); }
};

std::string temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zooday-bench-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

struct View {
    std::unique_ptr<app::Session> session;
    std::string label;
    std::size_t instances = 0;
};

// The scene after a few seconds of play, with "Level" stored first when level > 0.
View play(const std::string& scene, int level) {
    app::Options o;
    o.headless = true;
    o.scene = scene;
    o.data_dir = temp_dir();
    View v;
    v.session = std::make_unique<app::Session>(o);
    if (!v.session->start()) return {};
    if (level > 0) v.session->store("Level", std::to_string(level));
    World& world = v.session->world();
    for (int i = 0; i < 60 * 4; ++i) world.frame(1.0f / 60);
    Frame f;
    f.submit(world);
    v.instances = static_cast<std::size_t>(f.scene.list().in_scene);
    v.label = level > 0 ? scene + " (chapter " + std::to_string(level) + ")" : scene;
    return v;
}

View& busiest() {
    static View best = [] {
        app::register_all_classes();
        std::vector<std::string> scenes;
        {
            app::Options o;
            o.headless = true;
            o.data_dir = temp_dir();
            app::Session probe(o);
            if (probe.start()) scenes = probe.world().service<SceneManager>()->build_scenes();
        }
        View top;
        for (const std::string& s : scenes)
            for (int level :
                 s == "Main_Gameplay" ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{0}) {
                View v = play(s, level);
                if (v.session && (!top.session || v.instances > top.instances)) top = std::move(v);
            }
        return top;
    }();
    return best;
}

void report(benchmark::State& state, const Frame& f, const World& world) {
    state.counters["draw_calls"] = static_cast<double>(f.scene.list().runs.size());
    state.counters["instances"] = static_cast<double>(f.scene.list().drawn());
    state.counters["in_scene"] = static_cast<double>(f.scene.list().in_scene);
    state.counters["objects"] = static_cast<double>(world.object_count());
}

// A camera and nothing to see: what a frame costs before any model.
void BM_Render_Baseline(benchmark::State& state) {
    app::register_all_classes();
    World world;
    world.create_object("Camera")->add_component<Camera>();
    world.frame(1.0f / 60);
    Frame f;
    for (auto _ : state) {
        f.submit(world);
        benchmark::DoNotOptimize(f.scene.list().runs.data());
    }
    report(state, f, world);
}
BENCHMARK(BM_Render_Baseline)->Name("render/baseline");

void BM_Render_Busiest(benchmark::State& state) {
    View& v = busiest();
    if (!v.session) {
        state.SkipWithError("no scene of the content starts");
        return;
    }
    World& world = v.session->world();
    Frame f;
    for (auto _ : state) {
        f.submit(world);
        benchmark::DoNotOptimize(f.scene.list().runs.data());
    }
    state.SetLabel(v.label);
    report(state, f, world);
}
BENCHMARK(BM_Render_Busiest)->Name("render/busiest");

}  // namespace

BENCHMARK_MAIN();
