// Frames drawn in a real window: four views of the game played to, each
// timed with the renderer leaving out what the camera cannot see and, in the
// same run, with everything drawn ("all_ms"); "ratio" is culled over all.
// A frame is the game's update and the scene drawn, finished and shown;
// "render_ms" is the drawing alone, of which "submit_ms" is the game's thread
// handing over the draws (with Mesa's software rasteriser: the vertices shaded
// and the triangles set up and sorted into tiles), "finish_ms" the wait for
// the pixels (the rasteriser's threads filling the tiles) and "present_ms"
// the swap; "best_ms" is the fastest stretch of frames, the one the rest of a
// shared machine disturbed least; "drawn" and "in_scene" the instances,
// "px_differ" the pixels of one frame that are not the same both ways
// (what fading and the coarse meshes change; culling itself changes none).
// On a shared machine the times include waiting for a core; "idle_ms" (and
// "all_idle_ms") estimates the frame on a machine to itself from the CPU
// time used: the game's thread plus half the rasteriser threads' time.
// The two modes take turns in short stretches so that a change in the
// machine's load falls on both.
//
// Needs a display: scripts/bench.sh runs it under Xvfb with Mesa's software
// rasteriser held to two threads (LP_NUM_THREADS=2), the weak device it
// stands for. Without a display every row is skipped.
#include "engine/window/window.h"

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/draw/scene_draw.h"
#include "app/run/session.h"
#include "app/script/script.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/system/image.h"
#include "engine/window/gl.h"
#include "engine/window/mesh_renderer_gl.h"

namespace {

namespace fs = std::filesystem;
using namespace zd;
using clock_type = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;
constexpr int kStretch = 20;  // frames in one mode before the other's turn

std::string temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zooday-bench-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

struct Display {
    gfx::Window window;
    gfx::GlMeshRenderer renderer;
    bool ok = false;
    std::string error;
};

Display& display() {
    static Display d;
    static bool tried = false;
    if (tried) return d;
    tried = true;
    if (!gfx::display_available())
        d.error = "no display (scripts/bench.sh runs this under Xvfb)";
    else if (!d.window.open("Zoo Day bench", 1280, 720))
        d.error = d.window.error();
    else if (!d.renderer.init())
        d.error = "the renderer cannot start";
    else
        d.ok = true;
    return d;
}

// The game played headless by a script, then placed by hand where needed.
struct View {
    std::unique_ptr<app::Session> session;
    std::string error;
};

View reach(const std::string& script, const std::function<bool(World&)>& place = {}) {
    app::register_all_classes();
    app::Options o;
    o.headless = true;
    o.scene = "Main_Gameplay";
    o.data_dir = temp_dir();
    o.ads = (fs::path(o.data_dir) / "noads.json").string();
    {
        // No ad card over the views.
        FILE* f = std::fopen(o.ads.c_str(), "w");
        if (f) {
            std::fputs("{\"formats\":{\"all\":{\"fill\":0}}}\n", f);
            std::fclose(f);
        }
    }
    View v;
    v.session = std::make_unique<app::Session>(o);
    if (!v.session->start()) {
        v.error = v.session->error();
        v.session.reset();
        return v;
    }
    std::string error;
    auto lines = app::parse_script(script, error);
    if (!lines) {
        v.error = error;
        v.session.reset();
        return v;
    }
    World& world = v.session->world();
    app::ScriptRunner runner(world, *v.session, std::move(*lines), 60);
    while (runner.before_frame()) {
        world.frame(runner.frame_delta(kFrame));
        v.session->after_frame();
    }
    if (!runner.error().empty()) {
        v.error = runner.error();
        v.session.reset();
        return v;
    }
    if (place && !place(world)) {
        v.error = "the view's objects are not there";
        v.session.reset();
    }
    return v;
}

double cpu_seconds(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Mode {
    double frame_s = 0, render_s = 0, submit_s = 0, finish_s = 0, present_s = 0;
    double process_cpu_s = 0, main_cpu_s = 0;
    long frames = 0;
    int drawn = 0, in_scene = 0, calls = 0;
    long triangles = 0;
};

void frame(Display& d, app::Session& session, app::SceneDraw& scene, Mode& m) {
    World& world = session.world();
    gfx::ViewSetup view;
    gfx::SceneLighting light;
    auto t0 = clock_type::now();
    const double p0 = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID),
                 m0 = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    d.window.poll(*world.service<Input>(), *world.service<Screen>());
    world.frame(kFrame);
    session.after_frame();
    auto t1 = clock_type::now();
    scene.prepare(world, d.window.drawable_width(), d.window.drawable_height(), view, light);
    auto ts = clock_type::now();
    m.calls = d.renderer.draw(view, light, scene.list());
    auto tf = clock_type::now();
    glFinish();
    auto tg = clock_type::now();
    d.window.present();
    auto t2 = clock_type::now();
    m.submit_s += std::chrono::duration<double>(tf - ts).count();
    m.finish_s += std::chrono::duration<double>(tg - tf).count();
    m.present_s += std::chrono::duration<double>(t2 - tg).count();
    m.process_cpu_s += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
    m.main_cpu_s += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - m0;
    m.frame_s += std::chrono::duration<double>(t2 - t0).count();
    m.render_s += std::chrono::duration<double>(t2 - t1).count();
    ++m.frames;
    m.drawn = scene.list().drawn();
    m.in_scene = scene.list().in_scene;
    m.triangles = d.renderer.triangles();
}

// With ZOODAY_BENCH_SHOTS set to a folder, each view is written there as
// NAME.png (culled) and NAME_all.png (everything drawn), for looking at what
// the culling leaves out.
void shoot(Display& d, const std::string& name) {
    const char* dir = std::getenv("ZOODAY_BENCH_SHOTS");
    if (!dir || !*dir) return;
    Image img;
    img.rgba = d.window.read_pixels(img.width, img.height);
    std::string error;
    if (!write_png((fs::path(dir) / (name + ".png")).string(), img, &error))
        std::fprintf(stderr, "%s\n", error.c_str());
}

void time_view(benchmark::State& state, View& v, const std::string& name) {
    Display& d = display();
    if (!d.ok) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    if (!v.session) {
        state.SkipWithError(v.error.c_str());
        return;
    }
    app::SceneDraw scene;
    Mode culled, all;
    // Settle: the kept buffer laid out, the driver warm, in both modes.
    for (int i = 0; i < 2 * app::SceneDraw::kSettleFrames; ++i) {
        scene.set_culling(i % 2 == 0);
        Mode scratch;
        frame(d, *v.session, scene, scratch);
    }
    // The same frame both ways (the game stands still in between): the
    // pixels that differ are what culling, fading and the coarse meshes
    // changed on the screen.
    std::vector<std::uint8_t> frames[2];
    for (int i = 0; i < 2; ++i) {
        const bool on = i == 0;
        scene.set_culling(on);
        gfx::ViewSetup view;
        gfx::SceneLighting light;
        scene.prepare(v.session->world(), d.window.drawable_width(), d.window.drawable_height(),
                      view, light);
        d.renderer.draw(view, light, scene.list());
        int w = 0, h = 0;
        frames[i] = d.window.read_pixels(w, h);
        shoot(d, on ? name : name + "_all");
        d.window.present();
    }
    long differ = 0;
    for (std::size_t p = 0; p + 3 < frames[0].size() && p + 3 < frames[1].size(); p += 4) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(frames[0][p + c] - frames[1][p + c]));
        if (most > 8) ++differ;  // more than a rounding's worth
    }
    // The fastest stretch of each mode too: on a loaded machine the one
    // least disturbed by others, the nearest to what the frame costs.
    double best_s = 1e9, all_best_s = 1e9;
    for (auto _ : state) {
        Mode before = culled, all_before = all;
        scene.set_culling(true);
        for (int i = 0; i < kStretch; ++i) frame(d, *v.session, scene, culled);
        scene.set_culling(false);
        for (int i = 0; i < kStretch; ++i) frame(d, *v.session, scene, all);
        const double stretch = (culled.frame_s - before.frame_s) / kStretch;
        best_s = std::min(best_s, stretch);
        all_best_s = std::min(all_best_s, (all.frame_s - all_before.frame_s) / kStretch);
        state.SetIterationTime(stretch);
    }
    auto ms = [](const Mode& m, double s) {
        return m.frames ? 1000.0 * s / static_cast<double>(m.frames) : 0.0;
    };
    const double culled_ms = ms(culled, culled.frame_s), all_ms = ms(all, all.frame_s);
    state.counters["all_ms"] = all_ms;
    state.counters["ratio"] = all_ms > 0 ? culled_ms / all_ms : 0;
    state.counters["fps"] = culled_ms > 0 ? 1000.0 / culled_ms : 0;
    state.counters["best_ms"] = 1000.0 * best_s;
    state.counters["all_best_ms"] = 1000.0 * all_best_s;
    state.counters["all_fps"] = all_ms > 0 ? 1000.0 / all_ms : 0;
    state.counters["render_ms"] = ms(culled, culled.render_s);
    state.counters["submit_ms"] = ms(culled, culled.submit_s);
    state.counters["finish_ms"] = ms(culled, culled.finish_s);
    state.counters["present_ms"] = ms(culled, culled.present_s);
    state.counters["all_submit_ms"] = ms(all, all.submit_s);
    state.counters["all_finish_ms"] = ms(all, all.finish_s);
    state.counters["all_render_ms"] = ms(all, all.render_s);
    // What a machine to itself would take: the game's thread, then the
    // rasteriser's work shared by its two threads (they run while it waits).
    auto idle_ms = [&](const Mode& m) {
        return ms(m, m.main_cpu_s) + ms(m, m.process_cpu_s - m.main_cpu_s) / 2;
    };
    state.counters["cpu_ms"] = ms(culled, culled.process_cpu_s);
    state.counters["idle_ms"] = idle_ms(culled);
    state.counters["all_idle_ms"] = idle_ms(all);
    state.counters["px_differ"] = static_cast<double>(differ);
    state.counters["drawn"] = culled.drawn;
    state.counters["in_scene"] = culled.in_scene;
    state.counters["calls"] = culled.calls;
    state.counters["ktris"] = static_cast<double>(culled.triangles) / 1000.0;
    state.counters["all_ktris"] = static_cast<double>(all.triangles) / 1000.0;
}

// Chapter three: the zoo's gate plaza after the arrival, the camera looking
// south over every pen: the zoo's busiest view (2,641 instances drawn, where
// the child on the cross paths further in sees 1,092 to 2,065).
const char* kPlaza = R"(store Level 3
store Player 1
wait 1
press @EndTimeline.Skip
wait 7.5
)";

// Chapter three: the cheetah's cage view while it eats.
const char* kCage = R"(store Level 3
store Player 1
wait 1
press @EndTimeline.Skip
wait 7.5
enter /Chapter3/Stations/Stags_View
frames 2
press @Visit_Stags.Interact_Function
wait 5.5
press @Visit_Stags.Exit_View_Function
wait 1
press @Ui_Manager.ContinueGame
enter /Chapter3/Stations/Cheetah_View
frames 2
press @Zoo_Task1.Interact_Functions
wait 3.5
)";

// Chapter two: the ride, the bike then put down Zoo Road with the park and
// its wheel on the right and the shops on the left, where the most of the
// city is in view.
const char* kRide = R"(store Level 2
store Player 1
wait 9
)";

// Chapter one: the child chosen, then put in the living room's doorway
// looking in at the sofa, the television and the rug.
const char* kHouse = R"(store Level 1
wait 16
press @Target.Select_Button
wait 19
)";

void BM_Plaza(benchmark::State& state) {
    static View v = reach(kPlaza);
    time_view(state, v, "zoo_plaza");
}

void BM_Cage(benchmark::State& state) {
    static View v = reach(kCage);
    time_view(state, v, "cheetah_cage");
}

void BM_Street(benchmark::State& state) {
    static View v = reach(kRide, [](World& world) {
        Object* bike = world.find("/Chapter2/Ride/Girl_Bike");
        if (!bike || !bike->active_in_hierarchy()) return false;
        bike->set_position({45, 0, -30});
        bike->set_euler({0, 180, 0});
        for (int i = 0; i < 60 * 2; ++i) world.frame(kFrame);
        return true;
    });
    time_view(state, v, "city_street");
}

void BM_LivingRoom(benchmark::State& state) {
    static View v = reach(kHouse, [](World& world) {
        Object* child = world.find_with_tag("Player");
        if (!child) return false;
        child->set_position({1.5f, 0.05f, -2.6f});
        child->set_euler({0, 90, 0});
        for (int i = 0; i < 60; ++i) world.frame(kFrame);
        return true;
    });
    time_view(state, v, "living_room");
}

}  // namespace

BENCHMARK(BM_Plaza)
    ->Name("window/zoo_plaza")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK(BM_Cage)
    ->Name("window/cheetah_cage")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK(BM_Street)
    ->Name("window/city_street")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);
BENCHMARK(BM_LivingRoom)
    ->Name("window/living_room")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12);

BENCHMARK_MAIN();
