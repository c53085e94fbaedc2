/*
 * Steps a session's world at a fixed 1/fps until the script ends or the time limit is met. The
 * script is read and parsed whole before the first frame, so a bad one returns 1 with no frame
 * run. After that the runner is asked before each frame whether to go on, and its error decides
 * between 0 and its own exit code.
 */
#include "app/headless.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

namespace zd::app {

namespace {

bool read_script(const std::string& path, std::string& text) {
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
        return true;
    }
    std::ifstream in(path);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

int run_headless(Session& session) {
    const Options& o = session.options();
    World& world = session.world();
    std::unique_ptr<ScriptRunner> script;
    if (!o.script.empty()) {
        std::string text, error;
        if (!read_script(o.script, text)) {
            std::cerr << "zooday: cannot read the script " << o.script << "\n";
            return 1;
        }
        auto lines = parse_script(text, error);
        if (!lines) {
            std::cerr << "zooday: " << error << "\n";
            return 1;
        }
        script = std::make_unique<ScriptRunner>(world, session, std::move(*lines), o.fps);
    }

    const float dt = 1.0f / static_cast<float>(o.fps);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        if (script && !script->before_frame()) {
            if (!script->error().empty()) {
                std::cerr << "zooday: " << script->error() << "\n";
                return script->exit_code();
            }
            return 0;
        }
        // Half a step absorbs rounding in the summed time: at 60 fps with a limit of 1, frame 59
        // gives 0.983 + 0.008, still short, and frame 60 passes.
        if (o.max_time > 0 && world.time().real + 0.5 * dt >= o.max_time) return 0;
        world.frame(dt);
        if (o.realtime) {
            next += std::chrono::microseconds(static_cast<long>(1e6 / o.fps));
            std::this_thread::sleep_until(next);
        }
    }
}

}  // namespace zd::app
