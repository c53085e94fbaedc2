// Loading the largest scene of content/ beside parsing its JSON alone, as a
// ratio: what the loader adds on top of the parse. "cold" is the first load
// (parse, prefabs, assets, checks, objects); "again" is a later load of the
// same scene, which must not parse or check anything again. The "ratio"
// counter is load time over parse time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run/session.h"
#include "engine/core/world.h"
#include "engine/scene/scene_builder.h"
#include "engine/scene/scene_compiler.h"

namespace {

namespace fs = std::filesystem;

// ZD_CONTENT_DIR wins whenever it is set. Otherwise the path is worked out from this source file:
// /x/bench/scene_load.cpp goes up to /x and gives /x/content.
fs::path content_dir() {
    if (const char* env = std::getenv("ZD_CONTENT_DIR")) return env;
    return fs::path(__FILE__).parent_path().parent_path() / "content";
}

// Every class of the engine and the game, as the game registers them.
void setup() { zd::app::register_all_classes(); }

// An empty name means that no scene compiled, and the load benchmarks test for it before they use
// the rest. The label goes into the results and also lists the larger scenes that were passed
// over.
struct Largest {
    std::string name;  // scene name
    std::string text;
    std::string label;
};

// The largest scene that loads.
const Largest& largest_scene() {
    // The search runs on the first call only. The benchmarks make that call before their loops, so
    // its cost stays out of the timings.
    static Largest l = [] {
        setup();
        std::vector<std::pair<std::uintmax_t, fs::path>> files;
        std::error_code ec;
        // With the error code, a missing directory gives an empty loop instead of an exception,
        // and the name then stays empty.
        for (auto& e : fs::directory_iterator(content_dir() / "scenes", ec))
            if (e.path().extension() == ".json") files.emplace_back(e.file_size(ec), e.path());
        // Sorting through reverse iterators puts the largest first: sizes 10, 30, 20 become 30,
        // 20, 10.
        std::sort(files.rbegin(), files.rend());
        Largest best;
        std::string skipped;
        for (auto& [size, path] : files) {
            // Each candidate gets its own store, assets and compiler, so nothing left by a scene
            // that failed reaches the next one.
            zd::ContentStore store(content_dir());
            zd::AssetDatabase assets(store);
            zd::SceneCompiler compiler(store, assets);
            zd::ContentErrors errors;
            if (!compiler.scene(path.stem().string(), errors)) {
                skipped += (skipped.empty() ? "" : ", ") + path.stem().string();
                continue;
            }
            best.name = path.stem().string();
            std::ifstream in(path);
            std::ostringstream ss;
            ss << in.rdbuf();
            best.text = ss.str();
            break;
        }
        best.label = best.name + (skipped.empty() ? "" : " (larger, not loadable here: " + skipped + ")");
        return best;
    }();
    return l;
}

// Seconds one parse of the scene's JSON takes, measured once.
double parse_seconds() {
    // The mean of 50 parses, kept so that the cold and repeated loads are divided by the same
    // figure.
    static double s = [] {
        const std::string& text = largest_scene().text;
        const int n = 50;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(nlohmann::json::parse(text));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
    }();
    return s;
}

void report_ratio(benchmark::State& state, double seconds, std::int64_t iterations) {
    // For example, 0.2 s over 100 iterations is 2 ms a load; with a parse of 0.5 ms the ratio is
    // 4.
    state.counters["ratio"] = iterations ? seconds / static_cast<double>(iterations) / parse_seconds() : 0;
    state.SetLabel(largest_scene().label);
}

void BM_ParseJsonOnly(benchmark::State& state) {
    const std::string& text = largest_scene().text;
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(largest_scene().label);
}
BENCHMARK(BM_ParseJsonOnly)->Name("scene_load/baseline")->Unit(benchmark::kMicrosecond);

void BM_LoadSceneCold(benchmark::State& state) {
    setup();
    // Stopping here also keeps report_ratio from parsing an empty text, on which the JSON library
    // throws.
    if (largest_scene().name.empty()) return state.SkipWithError("no scene in content/scenes");
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // These are built inside the loop so that no iteration finds what an earlier one loaded.
        // Only the loader starts afresh: the search has already read the scene's file, so the
        // system may still hold it in memory.
        zd::ContentStore store(content_dir());
        zd::AssetDatabase assets(store);
        zd::SceneCompiler compiler(store, assets);
        zd::ContentErrors errors;
        auto plan = compiler.scene(largest_scene().name, errors);
        if (!plan) return state.SkipWithError(zd::join_errors(errors).c_str());
        zd::World world;
        benchmark::DoNotOptimize(zd::instantiate_plan(world, plan));
        // The ratio's clock stops here. The locals are destroyed after timing resumes, so that
        // cost is in the library's time but not in the ratio.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        world.destroy_scene_objects();
        state.ResumeTiming();
    }
    report_ratio(state, total, state.iterations());
}
BENCHMARK(BM_LoadSceneCold)->Name("scene_load/cold")->Unit(benchmark::kMicrosecond);

void BM_LoadSceneAgain(benchmark::State& state) {
    setup();
    if (largest_scene().name.empty()) return state.SkipWithError("no scene in content/scenes");
    zd::ContentStore store(content_dir());
    zd::AssetDatabase assets(store);
    zd::SceneCompiler compiler(store, assets);
    zd::ContentErrors errors;
    // This untimed first load fills the store, assets and compiler, which outlive the loop and
    // serve every timed load.
    if (!compiler.scene(largest_scene().name, errors)) return state.SkipWithError(zd::join_errors(errors).c_str());
    zd::World world;
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto plan = compiler.scene(largest_scene().name, errors);
        benchmark::DoNotOptimize(zd::instantiate_plan(world, plan));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        // The world is shared by all iterations, so it has to be emptied each time or the objects
        // would pile up.
        world.destroy_scene_objects();
        state.ResumeTiming();
    }
    report_ratio(state, total, state.iterations());
}
BENCHMARK(BM_LoadSceneAgain)->Name("scene_load/again")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
