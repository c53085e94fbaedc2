// The game itself, headless.
//
//   game/chapter1_frame: one 60 fps frame of the gameplay scene in chapter
//     one, a few seconds in, everything running. "ratio" is its time over
//     kChapterOneFrameBefore: 6.58 us, the same frame measured on the build
//     machine before world transforms were cached and physics synced only
//     what moved (1.76 us after, on that day's content; content added since
//     makes the frame, and so the ratio, larger).
//   game/story_bot: the story bot's whole run from a fresh install (loading
//     included). "ratio" is seconds of play (the game's own clock, menus
//     included) per second on the wall clock; it was about 146 before the
//     bot asked the UI for its buttons.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/session.h"
#include "app/story_bot.h"

namespace {

namespace fs = std::filesystem;
using namespace zd;

// Microseconds; see the comment at the top.
constexpr double kChapterOneFrameBefore = 6.58;

std::string temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zooday-bench-XXXXXX").string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

app::Options headless() {
    app::Options o;
    o.headless = true;
    o.data_dir = temp_dir();
    return o;
}

void chapter1_frame(benchmark::State& state) {
    app::register_all_classes();
    app::Options o = headless();
    o.scene = "Main_Gameplay";
    app::Session session(o);
    if (!session.start()) {
        state.SkipWithError("the gameplay scene does not start");
        return;
    }
    session.store("Level", "1");
    World& world = session.world();
    for (int i = 0; i < 60 * 3; ++i) world.frame(1.0f / 60);
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        world.frame(1.0f / 60);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++frames;
    }
    if (kChapterOneFrameBefore > 0 && frames > 0)
        state.counters["ratio"] = total / static_cast<double>(frames) * 1e6 / kChapterOneFrameBefore;
}
BENCHMARK(chapter1_frame)->Name("game/chapter1_frame")->UseManualTime()->Unit(benchmark::kMicrosecond);

void story_bot(benchmark::State& state) {
    app::register_all_classes();
    double played = 0, real = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        app::Options o = headless();
        app::Session session(o);
        if (!session.start()) {
            state.SkipWithError("the game does not start");
            return;
        }
        std::ostringstream transcript;
        app::StoryBot bot(session, transcript);
        if (bot.run(3600) != 0) {
            state.SkipWithError("the story bot did not reach its goal");
            return;
        }
        played += session.world().time().real;
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (real > 0) state.counters["ratio"] = played / real;
}
BENCHMARK(story_bot)->Name("game/story_bot")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
