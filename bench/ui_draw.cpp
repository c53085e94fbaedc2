// The UI's CPU half of a frame: the draw list gathered from the canvases and
// the immediate GUI, then painted into the vertex and index lists the window
// uploads (shapes, glyphs from the atlas). GL is not called, so this runs
// without a display. Two views: the main menu once the start-up dialog is
// answered, and the busiest HUD of chapter one's play, found by replaying
// the chapter's e2e scripts and keeping the frame with the most UI to draw.
#include "app/draw/ui_draw.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/run/session.h"
#include "app/script/script.h"
#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/gui.h"

namespace {

namespace fs = std::filesystem;
using namespace zd;

std::string temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zooday-bench-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct View {
    std::unique_ptr<app::Session> session;
    std::size_t items = 0;
    std::string error;
};

std::size_t ui_items(World& world) {
    std::size_t n = ui::collect_draw_list(world).size();
    if (Gui* gui = world.service<Gui>()) n += gui->commands().size();
    return n;
}

// Plays script on scene; stops at frame `stop` (or, with stop < 0, plays it
// all and answers the frame with the most UI items in *best).
View play(const std::string& scene, const std::string& script, long stop, long* best) {
    app::register_all_classes();
    app::Options o;
    o.headless = true;
    o.scene = scene;
    o.data_dir = temp_dir();
    View v;
    v.session = std::make_unique<app::Session>(o);
    if (!v.session->start()) {
        v.error = "the game does not start";
        return v;
    }
    std::string error;
    auto lines = app::parse_script(script, error);
    if (!lines) {
        v.error = error;
        return v;
    }
    World& world = v.session->world();
    app::ScriptRunner runner(world, *v.session, std::move(*lines), 60);
    std::size_t most = 0;
    for (long frame = 0; stop < 0 || frame < stop; ++frame) {
        if (!runner.before_frame()) {
            if (!runner.error().empty())
                std::fprintf(stderr, "bench: %s\n", runner.error().c_str());
            break;
        }
        world.frame(runner.frame_delta(1.0f / 60));
        v.session->after_frame();
        if (best) {
            std::size_t n = ui_items(world);
            if (n > most) most = n, *best = frame + 1;
        }
    }
    v.items = ui_items(world);
    return v;
}

View& menu() {
    static View v =
        play("", "wait 8.6\npress /RatingDialog/Modal/Panel/Later\nwait 1.5\n", -1, nullptr);
    return v;
}

View& hud() {
    static View v = [] {
        std::string script = "store Level 1\n";
        for (const char* part : {"ch1_start", "ch1_boy", "ch1_mom", "ch1_inform", "ch1_clothes",
                                 "ch1_breakfast", "ch1_bike"}) {
            std::istringstream in(read(fs::path(E2E_SCRIPTS) / (std::string(part) + ".zds")));
            for (std::string line; std::getline(in, line);)
                if (line != "quit") script += line + "\n";
        }
        long best = 0;
        play("Main_Gameplay", script, -1, &best);
        return play("Main_Gameplay", script, best, nullptr);
    }();
    return v;
}

void paint_frames(benchmark::State& state, View& v) {
    if (!v.session) {
        state.SkipWithError(v.error.c_str());
        return;
    }
    World& world = v.session->world();
    app::UiPainter painter;
    std::size_t vertices = 0;
    for (auto _ : state) {
        painter.paint(world, 1280, 720);
        vertices = painter.canvas().vertices().size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["items"] = static_cast<double>(v.items);
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["draw_calls"] = static_cast<double>(painter.canvas().commands().size());
}

void BM_UiFrame_Menu(benchmark::State& state) {
    paint_frames(state, menu());
}
void BM_UiFrame_BusiestHud(benchmark::State& state) {
    paint_frames(state, hud());
}
BENCHMARK(BM_UiFrame_Menu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrame_BusiestHud)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
