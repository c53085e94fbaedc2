// The game itself, headless.
//
//   game/chapter1_frame: one 60 fps frame of the gameplay scene in chapter
//     one, a few seconds in, everything running. "ratio" is its time over
//     kChapterOneFrameBefore: 70 us, the same frame measured on the build
//     machine when work on the frame's cost began: before the city's balloons
//     fell asleep at the gate's beam (28 us after), held poses stopped
//     writing transforms, the door finder stopped asking its box and the
//     camera every frame, components came from pools by size and the
//     physics world stopped walking what did not move (13.5-14 us on a busy
//     machine after). On older content, before world transforms were cached,
//     it was 6.58 us, and 1.76 us after.
//   game/story_bot: the story bot's whole run from a fresh install through
//     the four chapters back to the menu (loading included), in a child
//     process. "ratio" is seconds of play (the game's own clock, menus
//     included) per second on the wall clock; it was about 146 on chapter one
//     before the bot asked the UI for its buttons. "game_s" is the play's
//     length, "peak_MiB" the child's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/run/session.h"
#include "app/bot/story_bot.h"

namespace {

namespace fs = std::filesystem;
using namespace zd;

// Microseconds; see the comment at the top.
constexpr double kChapterOneFrameBefore = 70;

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

// One whole run of the bot in a child process, so its peak memory is its
// own (the parent has run other benchmarks). The child writes the seconds
// of play it reached down the pipe; false when it did not reach its goal.
struct BotRun {
    double played = 0;    // the game's own clock at the end
    double wall = 0;      // seconds on the wall clock, loading included
    double peak_mib = 0;  // the child's peak resident memory
};
bool run_bot_in_child(BotRun& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        app::Options o = headless();
        app::Session session(o);
        double played = -1;
        if (session.start()) {
            std::ostringstream transcript;
            app::StoryBot bot(session, transcript);
            if (bot.run(3600) == 0) played = session.world().time().real;
        }
        ssize_t n = write(fds[1], &played, sizeof played);
        _exit(n == sizeof played ? 0 : 1);
    }
    close(fds[1]);
    double played = -1;
    ssize_t n = read(fds[0], &played, sizeof played);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (n != sizeof played || played < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    out.played = played;
    out.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return true;
}

void story_bot(benchmark::State& state) {
    app::register_all_classes();
    double played = 0, real = 0, peak = 0;
    for (auto _ : state) {
        BotRun run;
        if (!run_bot_in_child(run)) {
            state.SkipWithError("the story bot did not reach its goal");
            return;
        }
        played += run.played;
        real += run.wall;
        peak = std::max(peak, run.peak_mib);
        state.SetIterationTime(run.wall);
    }
    if (real > 0) state.counters["ratio"] = played / real;
    state.counters["game_s"] = played / static_cast<double>(state.iterations());
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(story_bot)->Name("game/story_bot")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
